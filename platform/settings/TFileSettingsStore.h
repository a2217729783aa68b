#pragma once

#include "platform/files/AtomicFile.h"
#include "platform/settings/SettingsStore.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Settings kept in plain text files, one file per key: the key's last part
// ("count" of "\Software\count") names the file "count.conf" in the folder
// given. The file holds one "Name=value" line per value:
//  - names are compared without regard to ASCII case; they hold no "=" and no
//    line break; blanks around a name are ignored;
//  - integers are written in decimal; on reading, blanks around the number are
//    ignored, and 2147483648..4294967295 stand for the negative numbers of the
//    same 32 bits;
//  - texts are written as they are, except that a backslash is written "\\",
//    a line feed "\n" and a carriage return "\r"; on reading, a backslash
//    followed by anything else stands for itself;
//  - lines without "=", blank lines and lines starting with "#" or ";" are
//    skipped; of several lines with the same name the last one counts;
//  - a UTF-8 byte-order mark at the start of the file is skipped.
// A value that is not a decimal 32-bit integer reads as WrongType for
// ReadInteger; every value is a text for ReadString.
//
// Writes collect in memory; CloseKey (or the destructor) replaces the whole
// file at once (WriteFileAtomically), creating the folder if needed, so a crash
// leaves the old file or the new one, never a mixture. A file reached through
// a symbolic link is written in the link's target, with the file's mode kept.
// Values of the file that were not written since the key was opened are
// written back as they were, but only up to MaxKeptBytes of them: a file
// grown by hand or by another program shrinks back to what is in use.
//
// A file that cannot be read whole is never written over. One that cannot be
// read at all does not open (Problem says why). One larger than MaxFileSize
// opens with the values that its lines give, read line by line whatever its
// size (the last of a name counts, as ever; lines longer than MaxLineBytes,
// and new names past MaxFileSize bytes of values, are skipped), but
// CloseKey does not replace it: writes to it fail, and Problem says so.
//
// Opening a key without creating it (as the program does once, at start-up)
// removes the temporary files that interrupted writes left beside its file.
class TFileSettingsStore final : public ISettingsStore {
public:
    explicit TFileSettingsStore(std::filesystem::path folder);
    ~TFileSettingsStore() override;
    TFileSettingsStore(const TFileSettingsStore&) = delete;
    TFileSettingsStore& operator=(const TFileSettingsStore&) = delete;

    bool OpenKey(const std::string& key, bool canCreate) override;
    TSettingRead<std::int32_t> ReadInteger(const std::string& name) override;
    TSettingRead<std::string> ReadString(const std::string& name) override;
    bool WriteInteger(const std::string& name, std::int32_t value) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    bool CloseKey() override;
    // The path of the key's file.
    std::string Where(const std::string& key) const override { return FileOfKey(key).string(); }

    // The file that holds `key`; empty if the key names no usable file.
    std::filesystem::path FileOfKey(const std::string& key) const;

    std::string Problem() const override { return problem_; }

    // Test seam: makes the next writes of the file fail as described.
    void SetWriteFault(std::optional<TAtomicWriteFault> fault) { fault_ = fault; }

    // Files larger than this are not read whole and never written over.
    static constexpr std::uintmax_t MaxFileSize = std::uintmax_t{1024} * 1024;
    // In such a file, longer lines are skipped.
    static constexpr std::size_t MaxLineBytes = std::size_t{64} * 1024;
    // The most bytes of lines kept of values that were read but not written.
    static constexpr std::size_t MaxKeptBytes = std::size_t{64} * 1024;

private:
    struct TEntry {
        std::string Name;
        std::string Value;
        bool Written = false; // since the key was opened
    };
    TEntry* Find(const std::string& name);
    void Put(const std::string& name, std::string value, bool written);
    // Takes one line of the file; with `bounded`, a new name is skipped once
    // the values kept reach MaxFileSize bytes.
    void TakeLine(std::string_view line, bool bounded);
    // Opens a file too large to be read whole.
    bool OpenLarge(const std::filesystem::path& file);

    std::filesystem::path folder_;
    std::filesystem::path file_;                         // empty while no key is open
    std::vector<TEntry> entries_;                        // in the order of the file
    std::unordered_map<std::string, std::size_t> index_; // lower-case name -> entry
    std::size_t keptBytes_ = 0;                          // of names and values
    bool dirty_ = false;
    bool partial_ = false; // the file was not read whole: never written over
    std::string problem_;
    std::optional<TAtomicWriteFault> fault_;
};
