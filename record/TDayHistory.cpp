/*
 * Builds one day's history for display. The day runs from the plan's first shift start on that
 * date to the same start on the next date, in the given zone. Build queries the source once for
 * minutes, stoppages and losses. From them it derives quarter bars aligned to local boundaries,
 * their running totals, stoppage and loss spans clipped to the day, and per-shift totals. A
 * stoppage that is still open counts up to nowUtcMs. DayAt maps an instant to the day it belongs
 * to.
 */
#include "record/TDayHistory.h"

#include <QtCore/QDateTime>

#include <algorithm>

namespace {

constexpr std::int64_t kMinuteMs = 60000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

std::int64_t LocalStartUtcMs(const QDate& day, int minuteOfDay, const QTimeZone& zone)
{
    return QDateTime(day, QTime(minuteOfDay / 60, minuteOfDay % 60), zone).toMSecsSinceEpoch();
}

// The first shift's start; a plan without shifts has the calendar day.
int FirstStart(const TShiftPlan& plan)
{
    // Starts are minutes of the day (LocalStartUtcMs splits them into hours and minutes); a plan
    // with no starts begins at midnight.
    return plan.Starts().empty() ? 0 : plan.Starts().front();
}

std::int64_t StoppageEnd(const TStoppageRecord& s, std::int64_t nowUtcMs)
{
    // An open stoppage lasts until now, but never ends before it began, so a clock that is behind
    // gives a length of zero instead of a negative one.
    return s.EndUtcMs == TStoppageRecord::Open ? std::max(nowUtcMs, s.BeginUtcMs) : s.EndUtcMs;
}

} // namespace

QDate TDayHistory::DayAt(std::int64_t utcMs, const QTimeZone& zone, const TShiftPlan& plan)
{
    const QDate date = QDateTime::fromMSecsSinceEpoch(utcMs, zone).date();
    // Instants before the first start on their calendar date belong to the previous day: with a
    // first start of 360 (06:00), 03:00 on the 5th falls on the 4th.
    return utcMs < LocalStartUtcMs(date, FirstStart(plan), zone) ? date.addDays(-1) : date;
}

TDayHistory TDayHistory::Build(IRecordSource& source, const QDate& day, const QTimeZone& zone, const TShiftPlan& plan,
                               std::int64_t nowUtcMs)
{
    TDayHistory h;
    h.Day = day;
    const std::vector<int>& starts = plan.Starts();
    h.BeginUtcMs = LocalStartUtcMs(day, FirstStart(plan), zone);
    h.EndUtcMs = LocalStartUtcMs(day.addDays(1), FirstStart(plan), zone);
    // Local midnight after the day; this differs from EndUtcMs whenever the first start is not 0.
    h.NextDayUtcMs = LocalStartUtcMs(day.addDays(1), 0, zone);
    const std::int64_t beginLocalMs = h.BeginUtcMs +
                                      zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(h.BeginUtcMs)) * 1000LL;
    // Moves back to the last local multiple of QuarterMs at or before the beginning, using the
    // offset in force then. With quarter-hour bars, a beginning at local 06:10 puts the first bar
    // at 06:00.
    h.FirstQuarterUtcMs = h.BeginUtcMs - (beginLocalMs - FloorDiv(beginLocalMs, QuarterMs) * QuarterMs);
    const auto quarters = static_cast<std::size_t>(
        FloorDiv(h.EndUtcMs - h.FirstQuarterUtcMs + QuarterMs - 1, QuarterMs));
    h.QuarterPieces.assign(quarters, 0);

    const std::vector<TMinuteRecord> minutes = source.Minutes(FloorDiv(h.BeginUtcMs, kMinuteMs),
                                                              FloorDiv(h.EndUtcMs + kMinuteMs - 1, kMinuteMs));
    const std::vector<TStoppageRecord> stoppages = source.Stoppages(h.BeginUtcMs, h.EndUtcMs);

    // The bars, by true time: a day with a change of daylight-saving time
    // has four quarters fewer or more.
    for (const TMinuteRecord& m : minutes) {
        const std::int64_t at = m.UtcMinute * kMinuteMs;
        // The query is rounded outward, so minutes outside the day are dropped here.
        if (at < h.BeginUtcMs || at >= h.EndUtcMs)
            continue;
        // Indexed by elapsed UTC time, so bars stay evenly spaced across a daylight-saving change.
        h.QuarterPieces[static_cast<std::size_t>((at - h.FirstQuarterUtcMs) / QuarterMs)] += m.Pieces;
        h.Pieces += m.Pieces;
    }
    h.RunningCount.resize(quarters);
    std::int64_t sum = 0;
    for (std::size_t q = 0; q < quarters; ++q)
        h.RunningCount[q] = sum += h.QuarterPieces[q];

    const auto clipped = [&](const std::vector<TStoppageRecord>& records, std::vector<TTimeSpan>& spans) {
        for (const TStoppageRecord& s : records) {
            const std::int64_t b = std::max(s.BeginUtcMs, h.BeginUtcMs);
            const std::int64_t e = std::min(StoppageEnd(s, nowUtcMs), h.EndUtcMs);
            // Spans that lie entirely outside the day clip to zero or negative length and are
            // dropped.
            if (e > b)
                spans.push_back({b, e});
        }
    };
    clipped(stoppages, h.StoppageSpans);
    clipped(source.Losses(h.BeginUtcMs, h.EndUtcMs), h.LossSpans);

    // The shifts: by true time as well, so a day with a change of
    // daylight-saving time has a shift an hour shorter or longer.
    for (std::size_t k = 0; k < starts.size(); ++k) {
        TShiftTotals t;
        t.Name = plan.Name(k);
        t.BeginUtcMs = LocalStartUtcMs(day, starts[k], zone);
        // The last shift runs up to the day's end, which is the first start on the next date.
        t.EndUtcMs = k + 1 < starts.size() ? LocalStartUtcMs(day, starts[k + 1], zone) : h.EndUtcMs;
        for (const TMinuteRecord& m : minutes) {
            const std::int64_t at = m.UtcMinute * kMinuteMs;
            // Minutes are assigned to a shift by the instant they begin.
            if (at >= t.BeginUtcMs && at < t.EndUtcMs) {
                t.Pieces += m.Pieces;
                t.RunningMs += m.RunningMs;
            }
        }
        for (const TStoppageRecord& s : stoppages) {
            const std::int64_t overlap = std::min(StoppageEnd(s, nowUtcMs), t.EndUtcMs) -
                                         std::max(s.BeginUtcMs, t.BeginUtcMs);
            if (overlap > 0)
                t.StoppageMs += overlap;
        }
        // The rate is left unset when there is no running time. Example: 120 pieces over 1 800 000
        // ms gives 240 per hour.
        if (t.RunningMs > 0)
            t.RatePerHour = static_cast<double>(t.Pieces) * 3600000.0 / static_cast<double>(t.RunningMs);
        h.Shifts.push_back(t);
    }
    return h;
}
