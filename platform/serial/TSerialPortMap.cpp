/*
 * Keeps the table of device paths for ports COM1..COM16 and lets a user's text file override
 * single entries. The constructor fills the default paths. Apply splits the text into lines, turns
 * each "COMn=/path" into a SetPath call, and collects a capped list of messages about the lines it
 * skipped. FromFile and ForCurrentUser find and read the file and hand its content to Apply on a
 * fresh default table. Ports are numbered from 1 while paths_ is indexed from 0, so Path and
 * SetPath accept only 1..kPortCount and subtract one; SetPath does nothing for any other number.
 */
#include "platform/serial/TSerialPortMap.h"

#include "platform/files/SmallFile.h"
#include "platform/files/UserConfigFolder.h"

namespace {
// An empty string that lives as long as the program, so Path can return a reference even for a
// port out of range.
const std::string kNoPath;

// Strips spaces, tabs and carriage returns, so lines of a file with CRLF endings still match; an
// all-blank line gives an empty view.
std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}
} // namespace

TSerialPortMap::TSerialPortMap()
{
    // paths_[i] holds port i+1: COM5 is paths_[4], /dev/ttyUSB0, and COM11 is paths_[10],
    // /dev/ttyACM0.
    for (int i = 0; i < 4; ++i)
        paths_[i] = "/dev/ttyS" + std::to_string(i);
    for (int i = 0; i < 6; ++i) {
        paths_[4 + i] = "/dev/ttyUSB" + std::to_string(i);
        paths_[10 + i] = "/dev/ttyACM" + std::to_string(i);
    }
}

const std::string& TSerialPortMap::Path(int port) const
{
    return port >= 1 && port <= kPortCount ? paths_[port - 1] : kNoPath;
}

void TSerialPortMap::SetPath(int port, std::string path)
{
    if (port >= 1 && port <= kPortCount)
        paths_[port - 1] = std::move(path);
}

int TSerialPortMap::PortNumber(std::string_view name)
{
    // Only "COM" in capitals followed by one or two characters gets past this check: "COM12" goes
    // on, while "com3", "COM" and "COM123" give 0, and the loop below gives 0 for "COM1a".
    if (name.size() < 4 || name.size() > 5 || name.substr(0, 3) != "COM")
        return 0;
    int n = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    // A leading zero is refused, so "COM01" and "COM0" give 0, as does "COM17", past kPortCount.
    if (name[3] == '0' || n < 1 || n > kPortCount)
        return 0;
    return n;
}

std::vector<std::string> TSerialPortMap::Apply(std::string_view text)
{
    std::vector<std::string> messages;
    // lineNo counts every line, blank and comment lines too, so a message names the line as an
    // editor numbers it.
    int lineNo = 0;
    int ignored = 0;
    text = WithoutByteOrderMark(text);
    while (!text.empty()) {
        const auto eol = text.find('\n');
        const std::string_view raw = text.substr(0, eol);
        // A last line without a line feed is still taken; after a final line feed the text is
        // empty, and the loop ends without counting an extra line.
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        ++lineNo;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        const auto eq = line.find('=');
        // Without '=' the port is 0, so the line is reported like one for an unknown port.
        const int port = eq == std::string_view::npos ? 0 : PortNumber(Trim(line.substr(0, eq)));
        const std::string_view path = eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(eq + 1));
        if (port == 0 || path.empty() || path.front() != '/') {
            // A line for a port without a usable path: the user meant that
            // port, so it is absent rather than quietly its default device.
            if (port != 0)
                SetPath(port, {});
            // With 5 bad lines, the first 3 get a message each, and the summary after the loop
            // says "2 more lines ignored"; the quoted line is cut to 80 characters.
            if (++ignored <= MaxLineMessages)
                messages.push_back("line " + std::to_string(lineNo) +
                                   " ignored (want COM1..COM16=/absolute/path): " + std::string(line.substr(0, 80)) +
                                   (port != 0 ? "; COM" + std::to_string(port) + " is left out" : ""));
            continue;
        }
        // A later line for the same port overwrites an earlier one, so the last one counts.
        SetPath(port, std::string(path));
    }
    if (ignored > MaxLineMessages)
        messages.push_back(std::to_string(ignored - MaxLineMessages) + " more lines ignored");
    return messages;
}

std::filesystem::path TSerialPortMap::UserConfigPath()
{
    const std::filesystem::path folder = UserConfigFolder();
    // An unknown folder gives an empty path, which ForCurrentUser takes as "no file".
    return folder.empty() ? folder : folder / "piececount-ports.conf";
}

TSerialPortMap TSerialPortMap::FromFile(const std::filesystem::path& file, std::vector<std::string>* messages)
{
    TSerialPortMap map;
    const TSmallFileRead read = ReadSmallFile(file, MaxFileSize);
    std::vector<std::string> found;
    switch (read.Status) {
    case TSmallFileStatus::Missing:
        return map; // no file: the default table
    case TSmallFileStatus::NotRegular:
        found.push_back("ignored: not a regular file");
        break;
    case TSmallFileStatus::TooLarge:
        found.push_back("ignored: larger than " + std::to_string(MaxFileSize) + " bytes");
        break;
    case TSmallFileStatus::Unreadable:
        found.push_back("ignored: cannot be read");
        break;
    case TSmallFileStatus::Ok:
        // Good lines are applied even when other lines are ignored.
        found = map.Apply(read.Content);
        break;
    }
    // Without a messages vector the findings are dropped; the table is returned either way.
    if (messages)
        for (std::string& m : found)
            messages->push_back(file.string() + ": " + m);
    return map;
}

TSerialPortMap TSerialPortMap::ForCurrentUser(std::vector<std::string>* messages)
{
    const std::filesystem::path file = UserConfigPath();
    // An empty path gives the default table and no messages.
    return file.empty() ? TSerialPortMap() : FromFile(file, messages);
}
