/*
 * Keeps one key at a time as name=value entries read from "<base>.conf" in a folder, and writes
 * them back atomically on close. OpenKey loads the file, or with canCreate starts an empty key,
 * and fills entries_ through Put. Put and the Write methods change only the in-memory entries and
 * mark them dirty. CloseKey, which also runs at the start of each OpenKey and in the destructor,
 * turns the entries back into text with escaped values and replaces the file through
 * WriteFileAtomically. Names match without regard to ASCII case, and reads while no key is open
 * return an empty result.
 */
#include "platform/FileSettingsStore.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace {

// Only space and tab count as blanks; a trailing '\r' on a line is removed separately by OpenKey.
constexpr const char* Blanks = " \t";

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    // Example: "  ab \t" gives first 2 and last 3, so substr(2, 2) is "ab".
    return s.substr(first, s.find_last_not_of(Blanks) - first + 1);
}

char LowerAscii(char c)
{
    // Only ASCII letters fold, so bytes of other encodings must match exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    // Sizes must match first; then each position is compared folded, so "Port" equals "PORT".
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool ValidName(const std::string& name)
{
    // A valid name is non-empty, has no outer blanks, holds no '=', CR or LF and does not start
    // with '#' or ';'. OpenKey would otherwise read it back as a comment, split it at the '=' or
    // break it across lines. Checking the trimmed name for emptiness first keeps name[0] in range.
    return !Trim(name).empty() && Trim(name).size() == name.size()
           && name.find_first_of("=\r\n") == std::string::npos && name[0] != '#' && name[0] != ';';
}

std::string Escape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    // The backslash is doubled as well, so a value that already holds a backslash followed by n
    // reads back as those two characters and not as a line break.
    for (const char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // Only the three known pairs decode. A backslash before any other character, or at the
        // very end, is kept as it is, so the backslash-backslash-n produced by Escape gives back a
        // backslash and an n.
        if (text[i] == '\\' && (next == '\\' || next == 'n' || next == 'r')) {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A decimal 32-bit integer, signed or as its unsigned bit pattern.
std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    // Parsing into 64 bits lets out-of-range values be detected. Accepted values run from
    // -2147483648 to 4294967295, and those above INT32_MAX keep their bit pattern: "4294967295"
    // reads as -1 and "2147483648" as INT32_MIN. A leading '+' or any trailing text is rejected.
    text = Trim(text);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX))
        return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Reads the whole file; nullopt if it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file)
{
    // Binary mode hands CR bytes to the parser unchanged; OpenKey strips one from each line.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    // Only bad() counts as a failure, so an empty file yields an empty string.
    if (in.bad())
        return std::nullopt;
    return std::move(content).str();
}

} // namespace

TFileSettingsStore::TFileSettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

TFileSettingsStore::~TFileSettingsStore()
{
    // Pending changes are saved on destruction, but the result of that write is dropped.
    CloseKey();
}

std::filesystem::path TFileSettingsStore::ConfigFolder(const char* xdgConfigHome, const char* home)
{
    // XDG_CONFIG_HOME counts only when absolute; otherwise HOME/.config is used. With neither, the
    // empty result makes FileOfKey return an empty path, so every OpenKey fails.
    if (xdgConfigHome != nullptr && std::filesystem::path(xdgConfigHome).is_absolute())
        return xdgConfigHome;
    if (home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".config";
    return {};
}

std::filesystem::path TFileSettingsStore::FileOfKey(const std::string& key) const
{
    // Only the part after the last slash or backslash is used, so Software\Foo\Bar maps to
    // folder_/"Bar.conf". A key that ends in a separator, or whose last part is "." or "..", gives
    // no file.
    const auto slash = key.find_last_of("\\/");
    const std::string base = slash == std::string::npos ? key : key.substr(slash + 1);
    if (folder_.empty() || base.empty() || base == "." || base == "..")
        return {};
    return folder_ / (base + ".conf");
}

bool TFileSettingsStore::OpenKey(const std::string& key, bool canCreate)
{
    // The previous key is saved before the new one opens; the result of that save is dropped.
    CloseKey();
    const std::filesystem::path file = FileOfKey(key);
    if (file.empty())
        return false;

    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        if (!canCreate)
            return false;
        file_ = file;
        dirty_ = true; // the key exists from now on, even if nothing is written
        return true;
    }
    if (!std::filesystem::is_regular_file(status))
        return false;

    const auto size = std::filesystem::file_size(file, ec);
    std::optional<std::string> content;
    // When the size cannot be read or exceeds MaxFileSize, content stays empty. A later write then
    // replaces that file with only the entries set after opening.
    if (!ec && size <= MaxFileSize) {
        content = ReadFile(file);
        if (!content)
            return false;
    }
    // An oversized file opens like an empty one: all of its values are missing.
    file_ = file;
    std::string_view rest = content ? std::string_view(*content) : std::string_view();
    // Each line is split at LF and loses one trailing CR. The name is trimmed, while the value
    // after the first '=' is kept untrimmed and then unescaped. For example, "  Port = 3\r" gives
    // name "Port" and value " 3", which ParseInteger still reads as 3.
    while (!rest.empty()) {
        const auto eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto eq = line.find('=');
        // A line with no '=' yields an empty name and is skipped.
        const std::string_view name = Trim(line.substr(0, eq == std::string_view::npos ? 0 : eq));
        if (eq == std::string_view::npos || name.empty() || name[0] == '#' || name[0] == ';')
            continue;
        // If a name appears twice, the later value replaces the earlier one in the earlier
        // position. Names that fail ValidName are dropped without notice.
        Put(std::string(name), Unescape(line.substr(eq + 1)));
    }
    // Put set dirty_ while loading; clearing it here means a key that is only read is not
    // rewritten on close.
    dirty_ = false;
    return true;
}

TFileSettingsStore::TEntry* TFileSettingsStore::Find(const std::string& name)
{
    // The search is linear and returns the first case-insensitive match; Put keeps names unique,
    // so at most one entry matches.
    for (auto& entry : entries_)
        if (SameName(entry.first, name))
            return &entry;
    return nullptr;
}

bool TFileSettingsStore::Put(const std::string& name, std::string value)
{
    // Replacing a value keeps the stored spelling and position of the name, so writing "port" over
    // "Port" leaves "Port".
    if (file_.empty() || !ValidName(name))
        return false;
    if (TEntry* entry = Find(name))
        entry->second = std::move(value);
    else
        entries_.emplace_back(name, std::move(value));
    // The key is marked dirty even when the new value equals the old one.
    dirty_ = true;
    return true;
}

TSettingRead<std::int32_t> TFileSettingsStore::ReadInteger(const std::string& name)
{
    const TEntry* entry = file_.empty() ? nullptr : Find(name);
    if (entry == nullptr)
        return {};
    // A value that is present but not numeric reads as WrongType with 0, which differs from a
    // missing one.
    const auto value = ParseInteger(entry->second);
    if (!value)
        return {TSettingStatus::WrongType, 0};
    return {TSettingStatus::Ok, *value};
}

TSettingRead<std::string> TFileSettingsStore::ReadString(const std::string& name)
{
    const TEntry* entry = file_.empty() ? nullptr : Find(name);
    if (entry == nullptr)
        return {};
    return {TSettingStatus::Ok, entry->second};
}

bool TFileSettingsStore::WriteInteger(const std::string& name, std::int32_t value)
{
    return Put(name, std::to_string(value));
}

bool TFileSettingsStore::WriteString(const std::string& name, const std::string& value)
{
    return Put(name, value);
}

bool TFileSettingsStore::CloseKey()
{
    bool ok = true;
    // With no key open or nothing changed, nothing is written and the result stays true.
    if (!file_.empty() && dirty_) {
        std::string content;
        for (const auto& [name, value] : entries_)
            content += name + "=" + Escape(value) + "\n";
        std::error_code ec;
        // An error here is ignored; WriteFileAtomically then fails if the folder is still missing.
        std::filesystem::create_directories(folder_, ec);
        ok = WriteFileAtomically(file_, content, fault_ ? &*fault_ : nullptr);
    }
    // The key is closed and its entries discarded even when the write failed.
    file_.clear();
    entries_.clear();
    dirty_ = false;
    return ok;
}
