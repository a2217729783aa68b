#pragma once

#include "record/RecordSource.h"
#include "record/TShiftPlan.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <cstdint>
#include <vector>

// The totals of one shift.
struct TShiftTotals {
    QString Name; // "06:00-14:00"
    std::int64_t BeginUtcMs = 0;
    std::int64_t EndUtcMs = 0;
    std::int64_t Pieces = 0;
    std::int64_t RunningMs = 0;
    std::int64_t StoppageMs = 0;
    double RatePerHour = 0; // pieces per hour of running time
};

// A stretch of time, [BeginUtcMs, EndUtcMs).
struct TTimeSpan {
    std::int64_t BeginUtcMs = 0;
    std::int64_t EndUtcMs = 0;
    bool operator==(const TTimeSpan&) const = default;
};

// One day of the record, as the history window shows it: the shifts that
// begin on that day, whole, also the one that runs past midnight into the
// next day, and over the same span the pieces of every quarter of an hour,
// the running count, the stoppages and the losses of the port. So the bars
// add up to the shifts' pieces, and a moment belongs to exactly one day: the
// day of the last shift start before it.
struct TDayHistory {
    static constexpr std::int64_t QuarterMs = std::int64_t{15} * 60000;

    // nowUtcMs ends the stoppage that still goes on.
    static TDayHistory Build(IRecordSource& source, const QDate& day, const QTimeZone& zone, const TShiftPlan& plan,
                             std::int64_t nowUtcMs);
    // The day whose shifts hold the moment `utcMs`.
    static QDate DayAt(std::int64_t utcMs, const QTimeZone& zone, const TShiftPlan& plan);

    QDate Day;
    // The span of the day's shifts: from the first start on Day to the end
    // of the last shift, the first start of the next day.
    std::int64_t BeginUtcMs = 0;
    std::int64_t EndUtcMs = 0;
    // The next day's local midnight: the span's hours from there on are the
    // next day's, worked by the shift that crosses midnight.
    std::int64_t NextDayUtcMs = 0;
    // Quarter k covers [FirstQuarterUtcMs + k * QuarterMs, + QuarterMs), on
    // the local clock's quarter hours; the first and the last quarter may
    // reach outside the span, whose minutes alone they count.
    std::int64_t FirstQuarterUtcMs = 0;
    std::vector<std::int64_t> QuarterPieces;
    std::vector<std::int64_t> RunningCount; // at the end of each quarter
    std::int64_t Pieces = 0;                // in the span: the shifts' pieces together
    // Clipped to the span, in time order.
    std::vector<TTimeSpan> StoppageSpans;
    // Likewise the times a run went on with its port lost.
    std::vector<TTimeSpan> LossSpans;
    std::vector<TShiftTotals> Shifts;
};
