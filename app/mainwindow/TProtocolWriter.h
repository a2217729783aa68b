#pragma once

#include "platform/files/TAppendFile.h"
#include "platform/time/RegionalFormats.h"

#include <filesystem>
#include <functional>
#include <string>

// Appends event lines to the protocol file beside the executable:
//
//   <count> TAB <event word> TAB <long time> [TAB <day>. <short date>] CR LF
//
// the date field only for words that begin with a capital "S" ("START",
// "STOP"). The file is opened and closed for every line, so other programs
// may read it in between. Writing is best effort: a line that cannot be
// written is lost without a message. A line is written whole or not at all
// (a full disk leaves no broken line), and only into a regular file: a pipe
// or a device put in the file's place is left alone, without waiting.
class TProtocolWriter {
public:
    // The executable's path with its extension replaced by ".txt" (".txt"
    // appended when it has none).
    static std::filesystem::path ProtocolFileNameFor(const std::filesystem::path& executable);

    // The clock and formats default to the process-wide ones, looked up at
    // each call.
    explicit TProtocolWriter(std::filesystem::path fileName, IClock* clock = nullptr,
                             IRegionalFormats* formats = nullptr);

    const std::filesystem::path& ProtocolFileName() const { return fileName_; }
    // Whether the protocol file exists (yet) as a regular file.
    bool ProtocolExists() const;

    // Appends one line; true when it was written completely. When the file
    // could be opened, the panel date follows the date of the line.
    bool WriteProtocol(const std::string& counterCaption, const std::string& eventWord);

    // The date panel's text, "ddd. c" of the current date ("Fri. 11.12.2026").
    std::string CurrentPanelDate() const;
    // The text the date panel shows: the date of the last line written (empty
    // before the first).
    const std::string& PanelDate() const { return panelDate_; }
    // Raised with the new text whenever a line changes the panel date.
    std::function<void(const std::string& text)> OnPanelDateChange;

    // Test seam: a layer between the lines and the system's write (none when
    // empty).
    void SetWriteLayer(TWriteLayer layer) { writeLayer_ = std::move(layer); }

private:
    IClock& TheClock() const { return clock_ ? *clock_ : Clock(); }
    IRegionalFormats& TheFormats() const { return formats_ ? *formats_ : RegionalFormats(); }

    std::filesystem::path fileName_;
    IClock* clock_;
    IRegionalFormats* formats_;
    std::string panelDate_;
    TWriteLayer writeLayer_;
};
