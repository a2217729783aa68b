#include "app/mainwindow/TProtocolWriter.h"

#include "platform/files/TAppendFile.h"

#include <system_error>

std::filesystem::path TProtocolWriter::ProtocolFileNameFor(const std::filesystem::path& executable)
{
    std::filesystem::path name = executable;
    name.replace_extension(".txt");
    return name;
}

TProtocolWriter::TProtocolWriter(std::filesystem::path fileName, IClock* clock, IRegionalFormats* formats)
    : fileName_(std::move(fileName))
    , clock_(clock)
    , formats_(formats)
{
}

bool TProtocolWriter::ProtocolExists() const
{
    // Only a file counts: a folder or a device in its place is no protocol.
    std::error_code ec;
    return std::filesystem::is_regular_file(fileName_, ec);
}

std::string TProtocolWriter::CurrentPanelDate() const
{
    return DayAndShortDate(TheFormats(), TheClock().Now());
}

bool TProtocolWriter::WriteProtocol(const std::string& counterCaption, const std::string& eventWord)
{
    std::string date;
    bool written = false;
    try {
        TAppendFile out(fileName_, writeLayer_);
        if (!out.IsOpen())
            return false;

        IRegionalFormats& formats = TheFormats();
        const TLocalDateTime now = TheClock().Now();
        date = DayAndShortDate(formats, now);
        std::string line = counterCaption + '\t' + eventWord + '\t' + formats.LongTime(now);
        if (!eventWord.empty() && eventWord[0] == 'S')
            line += '\t' + date;
        line += "\r\n";

        written = out.Append(line);
        written = out.Close() && written;
    } catch (...) {
        // Best effort: the protocol never stops the operation that writes it.
        return false;
    }
    // The file could be opened: the date panel follows the date of this line.
    if (date != panelDate_) {
        panelDate_ = date;
        if (OnPanelDateChange)
            OnPanelDateChange(panelDate_);
    }
    return written;
}
