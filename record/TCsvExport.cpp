/*
 * Writes recorded minutes as CSV. Write and WriteSpan each turn their range into a UTC-minute
 * query that is widened or rounded outward, plus a keep filter that applies the exact test.
 * WriteRows runs the query, skips empty minutes, formats the rows and writes them out in chunks.
 * LocalTime builds the timestamp with integer arithmetic and QDate.
 */
#include "record/TCsvExport.h"

#include <QtCore/QIODevice>

#include <cstdio>
#include <limits>

namespace {

// Fifteen hours. Widening the query by this much fetches every minute whose local date falls in
// range even when its UTC minute lies outside that day.
constexpr std::int64_t kSlackMinutes = std::int64_t{15} * 60; // wider than any zone's offset

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    // Floor division, which rounds toward minus infinity: FloorDiv(-1, 1440) is -1, where -1 /
    // 1440 is 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

std::string TCsvExport::Field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        // Quotes are doubled, so a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string TCsvExport::LocalTime(std::int64_t utcMinute, std::int32_t offsetSeconds)
{
    // Worked example: utcMinute 0 with offset -3600 gives localSeconds -3600, days -1 and
    // secondOfDay 82800, so the result is 1969-12-31T23:00:00-01:00.
    const std::int64_t localSeconds = utcMinute * 60 + offsetSeconds;
    const std::int64_t days = FloorDiv(localSeconds, 86400);
    const std::int64_t secondOfDay = localSeconds - days * 86400;
    const QDate date = QDate(1970, 1, 1).addDays(days);
    // The sign is printed separately from the magnitude: -5400 gives "-01:30" (5400 / 3600 = 1 and
    // 90 % 60 = 30).
    const int off = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", date.year(), date.month(), date.day(),
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60), offsetSeconds < 0 ? '-' : '+', off / 3600, off / 60 % 60);
    return text;
}

std::int64_t TCsvExport::Write(IRecordSource& source, const std::optional<QDate>& from, const std::optional<QDate>& to,
                               QIODevice& out)
{
    const QDate epoch(1970, 1, 1);
    // Local days, inclusive; the query takes the UTC minutes around them.
    const std::int64_t firstDay = from ? epoch.daysTo(*from) : std::numeric_limits<std::int32_t>::min();
    const std::int64_t lastDay = to ? epoch.daysTo(*to) : std::numeric_limits<std::int32_t>::max();
    const std::int64_t fromMinute = from ? firstDay * 1440 - kSlackMinutes : std::numeric_limits<std::int64_t>::min();
    const std::int64_t toMinute = to ? (lastDay + 1) * 1440 + kSlackMinutes : std::numeric_limits<std::int64_t>::max();

    return WriteRows(
        source, fromMinute, toMinute,
        [&](const TMinuteRecord& m) {
            // The minute's local day: UtcMinute 1430 with offset +3600 gives 1490, which is day 1.
            const std::int64_t day = FloorDiv(m.UtcMinute + m.OffsetSeconds / 60, 1440);
            return day >= firstDay && day <= lastDay;
        },
        out);
}

std::int64_t TCsvExport::WriteSpan(IRecordSource& source, std::int64_t fromUtcMs, std::int64_t toUtcMs, QIODevice& out)
{
    constexpr std::int64_t minuteMs = 60000;
    return WriteRows(
        source, FloorDiv(fromUtcMs, minuteMs), FloorDiv(toUtcMs + minuteMs - 1, minuteMs),
        [&](const TMinuteRecord& m) {
            const std::int64_t at = m.UtcMinute * minuteMs;
            return at >= fromUtcMs && at < toUtcMs;
        },
        out);
}

std::int64_t TCsvExport::WriteRows(IRecordSource& source, std::int64_t fromMinute, std::int64_t toMinute,
                                   const std::function<bool(const TMinuteRecord&)>& keep, QIODevice& out)
{
    std::string text = std::string(Header) + "\r\n";
    std::int64_t rows = 0;
    for (const TMinuteRecord& m : source.Minutes(fromMinute, toMinute)) {
        // Minutes with neither pieces nor running time get no row.
        if ((m.Pieces == 0 && m.RunningMs == 0) || !keep(m))
            continue;
        text += Field(LocalTime(m.UtcMinute, m.OffsetSeconds));
        text += ',';
        text += std::to_string(m.Pieces);
        text += ',';
        // Milliseconds are rounded to seconds, half up for non-negative values: 1499 gives 1 and
        // 1500 gives 2.
        text += std::to_string((m.RunningMs + 500) / 1000);
        text += "\r\n";
        ++rows;
        // The buffer is flushed once it passes 64 KiB. A short write returns -1, and chunks
        // written before it stay written.
        if (text.size() > (1 << 16)) {
            if (out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
                return -1;
            text.clear();
        }
    }
    if (out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        return -1;
    // The count excludes the header; an empty source still writes the header and returns 0.
    return rows;
}
