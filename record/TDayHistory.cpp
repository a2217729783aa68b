#include "record/TDayHistory.h"

#include <QtCore/QDateTime>

#include <algorithm>

namespace {

constexpr std::int64_t kDayMs = 86400000;
constexpr std::int64_t kMinuteMs = 60000;
// Wider than any offset of a time zone from UTC.
constexpr std::int64_t kSlackMs = 15 * 3600000LL;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

std::int64_t LocalStartUtcMs(const QDate& day, int minuteOfDay, const QTimeZone& zone)
{
    return QDateTime(day, QTime(minuteOfDay / 60, minuteOfDay % 60), zone).toMSecsSinceEpoch();
}

} // namespace

TDayHistory TDayHistory::Build(IRecordSource& source, const QDate& day, const QTimeZone& zone, const TShiftPlan& plan,
                               std::int64_t nowUtcMs)
{
    TDayHistory h;
    h.Day = day;
    const std::int64_t dayNumber = QDate(1970, 1, 1).daysTo(day);
    const std::int64_t fromMs = LocalStartUtcMs(day, 0, zone) - kSlackMs;
    const std::int64_t toMs = LocalStartUtcMs(day.addDays(2), 0, zone) + kSlackMs;
    const std::vector<TMinuteRecord> minutes = source.Minutes(FloorDiv(fromMs, kMinuteMs), FloorDiv(toMs, kMinuteMs));
    const std::vector<TStoppageRecord> stoppages = source.Stoppages(fromMs, toMs);

    // The bars: by the local time each minute had.
    for (const TMinuteRecord& m : minutes) {
        const std::int64_t localMinute = m.UtcMinute + m.OffsetSeconds / 60;
        if (FloorDiv(localMinute, 1440) != dayNumber)
            continue;
        const auto quarter = static_cast<std::size_t>((localMinute - dayNumber * 1440) / 15);
        h.QuarterPieces[quarter] += m.Pieces;
        h.Pieces += m.Pieces;
    }
    std::int64_t sum = 0;
    for (int q = 0; q < Quarters; ++q)
        h.RunningCount[static_cast<std::size_t>(q)] = sum += h.QuarterPieces[static_cast<std::size_t>(q)];

    const auto spans = [&](const std::vector<TStoppageRecord>& records, std::vector<std::pair<double, double>>& out) {
        for (const TStoppageRecord& s : records) {
            const std::int64_t end = s.EndUtcMs == TStoppageRecord::Open ? std::max(nowUtcMs, s.BeginUtcMs) : s.EndUtcMs;
            const double offsetMs = static_cast<double>(s.OffsetSeconds) * 1000.0;
            const double dayStartLocalMs = static_cast<double>(dayNumber * kDayMs);
            const double b = (static_cast<double>(s.BeginUtcMs) + offsetMs - dayStartLocalMs) / kMinuteMs;
            const double e = (static_cast<double>(end) + offsetMs - dayStartLocalMs) / kMinuteMs;
            const double cb = std::max(b, 0.0);
            const double ce = std::min(e, 1440.0);
            if (ce > cb)
                out.emplace_back(cb, ce);
        }
    };
    spans(stoppages, h.StoppageSpans);
    spans(source.Losses(fromMs, toMs), h.LossSpans);

    // The shifts: by true time, so a day with a change of daylight-saving
    // time has a shift an hour shorter or longer.
    const std::vector<int>& starts = plan.Starts();
    for (std::size_t k = 0; k < starts.size(); ++k) {
        TShiftTotals t;
        t.Name = plan.Name(k);
        t.BeginUtcMs = LocalStartUtcMs(day, starts[k], zone);
        t.EndUtcMs = k + 1 < starts.size() ? LocalStartUtcMs(day, starts[k + 1], zone)
                                           : LocalStartUtcMs(day.addDays(1), starts[0], zone);
        for (const TMinuteRecord& m : minutes) {
            const std::int64_t at = m.UtcMinute * kMinuteMs;
            if (at >= t.BeginUtcMs && at < t.EndUtcMs) {
                t.Pieces += m.Pieces;
                t.RunningMs += m.RunningMs;
            }
        }
        for (const TStoppageRecord& s : stoppages) {
            const std::int64_t end = s.EndUtcMs == TStoppageRecord::Open ? std::max(nowUtcMs, s.BeginUtcMs) : s.EndUtcMs;
            const std::int64_t overlap = std::min(end, t.EndUtcMs) - std::max(s.BeginUtcMs, t.BeginUtcMs);
            if (overlap > 0)
                t.StoppageMs += overlap;
        }
        if (t.RunningMs > 0)
            t.RatePerHour = static_cast<double>(t.Pieces) * 3600000.0 / static_cast<double>(t.RunningMs);
        h.Shifts.push_back(t);
    }
    return h;
}
