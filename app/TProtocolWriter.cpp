/*
 * Appends one tab-separated line per event to a text protocol named like the executable, with
 * times from the injected clock and regional formats. Each write opens and closes the file, so
 * nothing stays open between events, and any failure, exceptions included, comes back as false. A
 * write whose date differs from the one remembered reports the new date through OnPanelDateChange
 * before the line is written.
 */
#include "app/TProtocolWriter.h"

#include <fstream>
#include <system_error>

// "/opt/app/count" becomes "/opt/app/count.txt", and "count.exe" becomes "count.txt".
std::filesystem::path TProtocolWriter::ProtocolFileNameFor(const std::filesystem::path& executable)
{
    std::filesystem::path name = executable;
    name.replace_extension(".txt");
    return name;
}

TProtocolWriter::TProtocolWriter(std::filesystem::path fileName, IClock* clock, IRegionalFormats* formats)
    : fileName_(std::move(fileName)), clock_(clock), formats_(formats)
{
}

bool TProtocolWriter::ProtocolExists() const
{
    // The error_code overload gives false for a path that cannot be checked instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(fileName_, ec);
}

std::string TProtocolWriter::CurrentPanelDate() const
{
    return DayAndShortDate(TheFormats(), TheClock().Now());
}

bool TProtocolWriter::WriteProtocol(const std::string& counterCaption, const std::string& eventWord)
{
    try {
        // Binary keeps the "\r\n" ending as written on every platform; append puts each line after
        // the earlier ones.
        std::ofstream out(fileName_, std::ios::binary | std::ios::app);
        if (!out.is_open())
            return false;

        IRegionalFormats& formats = TheFormats();
        const LocalDateTime now = TheClock().Now();
        const std::string date = DayAndShortDate(formats, now);
        if (date != panelDate_) {
            panelDate_ = date;
            if (OnPanelDateChange)
                OnPanelDateChange(panelDate_);
        }

        std::string line = counterCaption + '\t' + eventWord + '\t' + formats.LongTime(now);
        // An event word beginning with 'S' gets the date as a fourth field; every other word gets
        // caption, word and time only.
        if (!eventWord.empty() && eventWord[0] == 'S')
            line += '\t' + date;
        line += "\r\n";

        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        out.close();
        // close flushes, so a failed write or flush both show in fail() afterwards.
        return !out.fail();
    } catch (...) {
        // Best effort: the protocol never stops the operation that writes it.
        return false;
    }
}
