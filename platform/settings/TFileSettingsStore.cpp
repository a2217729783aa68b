/*
 * Implements the settings store as one text file per key, keeping the open key's values in memory
 * between OpenKey and CloseKey. OpenKey reads the file, either whole or line by line through
 * OpenLarge when it is too big, and passes each line to TakeLine. TakeLine stores the line through
 * Put into entries_, kept in file order, and index_, which maps the case-folded name to the
 * entry's position. Reads and writes need an open key and touch only this memory. CloseKey writes
 * the entries back in one atomic replacement when dirty_ is set and the file was read whole, then
 * clears all state, whether or not the write succeeded.
 */
#include "platform/settings/TFileSettingsStore.h"

#include "platform/files/SmallFile.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>

namespace {

// Only spaces and tabs count as blanks; TakeLine cuts off the carriage return of a CRLF line
// before any trimming.
constexpr const char* Blanks = " \t";

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(Blanks) - first + 1);
}

// Only A..Z are folded, and bytes of UTF-8 sequences pass unchanged, so names that differ in the
// case of non-ASCII letters stay distinct.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names are compared without regard to ASCII case: this is the name all
// spellings share.
std::string FoldedName(std::string_view name)
{
    // Example: "Port" and "PORT" both fold to "port", so they find the same entry.
    std::string folded(name);
    for (char& c : folded)
        c = LowerAscii(c);
    return folded;
}

// Refuses empty names and names with blanks around them (" a" trims to a shorter size). It also
// refuses '=' and line breaks, and a leading '#' or ';', since the line written for such a name
// would read back as a comment; name[0] is safe because the trimmed name is not empty.
bool ValidName(std::string_view name)
{
    return !Trim(name).empty() && Trim(name).size() == name.size() &&
           name.find_first_of("=\r\n") == std::string::npos && name[0] != '#' && name[0] != ';';
}

// Example: a value holding a real line feed becomes "a\nb", while a value holding a backslash and
// an 'n' becomes "a\\nb", so Unescape can tell the two apart.
std::string Escape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the end of the text, next is '\0', so a trailing backslash is kept as itself.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // Only the three pairs are decoded: "\\n" gives a backslash and 'n', and "\t" stays two
        // characters.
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
    text = Trim(text);
    std::int64_t v = 0;
    // Parsing into 64 bits lets 2147483648..4294967295 through; from_chars takes a leading '-' but
    // not '+', and text beyond 64 bits fails with an error code.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX))
        return std::nullopt;
    // Example: "4294967295" becomes the bit pattern 0xFFFFFFFF, which reads as -1, and
    // "2147483648" reads as INT32_MIN.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// The system's text for an error number.
std::string ErrorText(int error)
{
    // Uses the errno numbering, as passed up by the file helpers.
    return std::generic_category().message(error);
}

// A temporary file younger than this may belong to a write going on in
// another instance of the program; an older one was left by a write that
// never finished.
constexpr std::chrono::seconds StaleAfter{60};

} // namespace

TFileSettingsStore::TFileSettingsStore(std::filesystem::path folder)
    : folder_(std::move(folder))
{
}

TFileSettingsStore::~TFileSettingsStore()
{
    CloseKey();
}

std::filesystem::path TFileSettingsStore::FileOfKey(const std::string& key) const
{
    // Either slash separates parts: "\Software\count" gives "count.conf". A key ending in a slash
    // gives an empty path, and "." or ".." are refused so the file stays inside folder_.
    const auto slash = key.find_last_of("\\/");
    const std::string base = slash == std::string::npos ? key : key.substr(slash + 1);
    if (folder_.empty() || base.empty() || base == "." || base == "..")
        return {};
    return folder_ / (base + ".conf");
}

bool TFileSettingsStore::OpenKey(const std::string& key, bool canCreate)
{
    // The previous key is flushed first, and its problem is then cleared, so Problem speaks only
    // of this open.
    CloseKey();
    problem_.clear();
    const std::filesystem::path file = FileOfKey(key);
    if (file.empty())
        return false;
    if (!canCreate)
        RemoveStaleTemporaries(file, StaleAfter);

    const TSmallFileRead read = ReadSmallFile(file, MaxFileSize);
    switch (read.Status) {
    case TSmallFileStatus::Missing:
        if (!canCreate)
            return false;
        // No lines to read; setting file_ is what makes the key count as open.
        file_ = file;
        dirty_ = true; // the key exists from now on, even if nothing is written
        return true;
    case TSmallFileStatus::NotRegular:
        problem_ = file.string() + " is not a regular file";
        return false;
    case TSmallFileStatus::Unreadable:
        problem_ = file.string() + ": " + ErrorText(read.Error);
        return false;
    case TSmallFileStatus::TooLarge:
        return OpenLarge(file);
    case TSmallFileStatus::Ok:
        break;
    }
    file_ = file;
    std::string_view rest = WithoutByteOrderMark(read.Content);
    // The number of line feeds plus one bounds the number of lines, and so the number of entries:
    // "a=1\nb=2\n" reserves 3.
    const auto lines = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1;
    entries_.reserve(lines);
    index_.reserve(lines);
    while (!rest.empty()) {
        const auto eol = rest.find('\n');
        TakeLine(rest.substr(0, eol), false);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    }
    // Each line read went through Put, which set dirty_; resetting it keeps an unchanged key from
    // being rewritten on close.
    dirty_ = false;
    return true;
}

bool TFileSettingsStore::OpenLarge(const std::filesystem::path& file)
{
    file_ = file;
    // Set before anything is read, so CloseKey never replaces this file, whatever the reads and
    // writes do to dirty_.
    partial_ = true;
    std::string line;
    bool skipping = false; // the rest of a line too long to keep
    bool first = true;
    auto take = [&](std::string_view piece) {
        if (first) {
            piece = WithoutByteOrderMark(piece);
            first = false;
        }
        while (!piece.empty()) {
            const auto eol = piece.find('\n');
            const std::string_view part = piece.substr(0, eol);
            // Checked before appending, so a kept line never exceeds MaxLineBytes; the rest of a
            // longer line is dropped up to its line feed.
            if (!skipping && line.size() + part.size() > MaxLineBytes) {
                skipping = true;
                line.clear();
            }
            if (!skipping)
                line.append(part);
            if (eol == std::string_view::npos)
                return;
            if (!skipping)
                TakeLine(line, true);
            // After each line feed the state starts afresh, so the line after a skipped one is
            // taken normally.
            line.clear();
            skipping = false;
            piece.remove_prefix(eol + 1);
        }
    };
    int error = 0;
    const TSmallFileStatus status = ReadFileInPieces(file, take, &error);
    if (status != TSmallFileStatus::Ok) {
        // Gone or changed into something else meanwhile.
        CloseKey();
        problem_ = file.string() + ": " + ErrorText(error != 0 ? error : EIO);
        return false;
    }
    // The last line has no line feed after it, so it is still in line.
    if (!skipping)
        TakeLine(line, true);
    // MaxFileSize / 1024 / 1024 is 1, so the message says "larger than 1 MiB".
    problem_ = file.string() + " is larger than " + std::to_string(MaxFileSize / 1024 / 1024) +
               " MiB and cannot be read whole";
    dirty_ = false;
    return true;
}

void TFileSettingsStore::TakeLine(std::string_view line, bool bounded)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // The name ends at the first '=', so a value may itself contain '='; a line without '=' or
    // with an invalid name (such as one starting with '#') is dropped.
    const auto eq = line.find('=');
    const std::string_view name = Trim(line.substr(0, eq == std::string_view::npos ? 0 : eq));
    if (eq == std::string_view::npos || !ValidName(name))
        return;
    // Once the kept lines pass MaxFileSize bytes, only new names are skipped; names already kept
    // are still updated, so the last line of a name still counts.
    if (bounded && keptBytes_ + line.size() > MaxFileSize && Find(std::string(name)) == nullptr)
        return;
    keptBytes_ += line.size();
    Put(std::string(name), Unescape(line.substr(eq + 1)), false);
}

TFileSettingsStore::TEntry* TFileSettingsStore::Find(const std::string& name)
{
    const auto found = index_.find(FoldedName(name));
    // The pointer stays valid only until entries_ grows on the next new name.
    return found == index_.end() ? nullptr : &entries_[found->second];
}

void TFileSettingsStore::Put(const std::string& name, std::string value, bool written)
{
    // A new folded name gets the next position; a known one keeps the spelling first seen and
    // takes the new value. Example: the file has "Port=1" and WriteString("PORT","2") is called,
    // giving Name "Port", Value "2", Written true.
    const auto [place, added] = index_.try_emplace(FoldedName(name), entries_.size());
    if (added) {
        entries_.push_back({name, std::move(value), written});
    } else {
        TEntry& entry = entries_[place->second];
        entry.Value = std::move(value);
        // Written is sticky: a later read of the same name does not clear it.
        entry.Written = entry.Written || written;
    }
    dirty_ = true;
}

TSettingRead<std::int32_t> TFileSettingsStore::ReadInteger(const std::string& name)
{
    const TEntry* entry = file_.empty() ? nullptr : Find(name);
    if (entry == nullptr)
        return {};
    const auto value = ParseInteger(entry->Value);
    // A value that does not parse is WrongType with 0; with no key open, or no such name, the
    // result is Missing.
    if (!value)
        return {TSettingStatus::WrongType, 0};
    return {TSettingStatus::Ok, *value};
}

TSettingRead<std::string> TFileSettingsStore::ReadString(const std::string& name)
{
    const TEntry* entry = file_.empty() ? nullptr : Find(name);
    if (entry == nullptr)
        return {};
    return {TSettingStatus::Ok, entry->Value};
}

bool TFileSettingsStore::WriteInteger(const std::string& name, std::int32_t value)
{
    // Stored in decimal with a '-' for negatives, which ParseInteger reads back.
    return WriteString(name, std::to_string(value));
}

bool TFileSettingsStore::WriteString(const std::string& name, const std::string& value)
{
    // Any bytes are accepted as a value, since Escape makes them safe when the file is written.
    if (file_.empty() || !ValidName(name))
        return false;
    Put(name, value, true);
    return true;
}

bool TFileSettingsStore::CloseKey()
{
    bool ok = true;
    // A partly read file that was changed is left as it is, and the close reports failure.
    if (!file_.empty() && dirty_ && partial_) {
        ok = false; // problem_ says why: the file is kept as it is
    } else if (!file_.empty() && dirty_) {
        std::string content;
        std::size_t kept = 0;
        for (const TEntry& entry : entries_) {
            std::string line = entry.Name + "=" + Escape(entry.Value) + "\n";
            if (!entry.Written) {
                // Each kept line is counted with its line feed. The check skips rather than stops,
                // so after one large unwritten value, later smaller ones may still fit; written
                // entries are always kept.
                if (kept + line.size() > MaxKeptBytes)
                    continue;
                kept += line.size();
            }
            content += line;
        }
        std::error_code ec;
        // A failure here is not checked, since the atomic write that follows reports any real
        // failure.
        std::filesystem::create_directories(folder_, ec);
        int error = 0;
        ok = WriteFileAtomically(file_, content, fault_ ? &*fault_ : nullptr, &error);
        if (!ok)
            problem_ = file_.string() + ": " + ErrorText(error);
    }
    // The store is closed after every outcome; writes that failed to reach the file are dropped.
    file_.clear();
    entries_.clear();
    index_.clear();
    keptBytes_ = 0;
    dirty_ = false;
    partial_ = false;
    return ok;
}
