/*
 * Maps the port numbers COM1..COM16 to POSIX device paths. The constructor fills in the default
 * table, Apply overrides single entries from the lines of a user file, and ForCurrentUser reads
 * that file from UserConfigPath and applies it. PortNumber, Path and SetPath all accept only
 * numbers 1..kPortCount; other numbers are ignored or give an empty path.
 */
#include "platform/SerialPortMap.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
// A static empty string lets Path return a reference for out-of-range ports.
const std::string kNoPath;

std::string_view Trim(std::string_view s)
{
    // '\r' is stripped too, so files with CRLF line ends parse the same.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}
} // namespace

TSerialPortMap::TSerialPortMap()
{
    for (int i = 0; i < 4; ++i)
        paths_[i] = "/dev/ttyS" + std::to_string(i);
    // COM5..COM10 are paths_[4..9] and COM11..COM16 are paths_[10..15]; for example, COM11 is
    // paths_[10], which is /dev/ttyACM0.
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
    // The name must be "COM", matched case-sensitively, followed by one or two characters.
    if (name.size() < 4 || name.size() > 5 || name.substr(0, 3) != "COM")
        return 0;
    int n = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    // A leading zero ("COM01"), "COM0" and anything above 16 such as "COM17" all give 0.
    if (name[3] == '0' || n < 1 || n > kPortCount)
        return 0;
    return n;
}

std::vector<std::string> TSerialPortMap::Apply(std::string_view text)
{
    std::vector<std::string> messages;
    int lineNo = 0;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        const std::string_view raw = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        ++lineNo;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        const auto eq = line.find('=');
        const int port = eq == std::string_view::npos ? 0 : PortNumber(Trim(line.substr(0, eq)));
        const std::string_view path = eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(eq + 1));
        // A rejected line produces a message with its 1-based number and trimmed text, and the
        // lines around it still apply. When a port appears more than once, the last line wins.
        if (port == 0 || path.empty() || path.front() != '/') {
            messages.push_back("line " + std::to_string(lineNo) + " ignored (want COM1..COM16=/absolute/path): " +
                               std::string(line));
            continue;
        }
        SetPath(port, std::string(path));
    }
    return messages;
}

std::string TSerialPortMap::UserConfigPath(const char* xdgConfigHome, const char* home)
{
    std::string dir;
    // XDG_CONFIG_HOME is used only when it is absolute. An empty or missing HOME then gives an
    // empty path, and only the default table is used.
    if (xdgConfigHome && *xdgConfigHome == '/')
        dir = xdgConfigHome;
    else if (home && *home)
        dir = std::string(home) + "/.config";
    else
        return {};
    return dir + "/piececount-ports.conf";
}

TSerialPortMap TSerialPortMap::ForCurrentUser(std::vector<std::string>* messages)
{
    TSerialPortMap map;
    const std::string path = UserConfigPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (path.empty())
        return map;
    std::ifstream in(path);
    // An unreadable file is treated the same as a missing one, without any message.
    if (!in)
        return map; // no file: the default table
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> found = map.Apply(text.str());
    if (messages)
        for (std::string& m : found)
            messages->push_back(path + ": " + m);
    return map;
}
