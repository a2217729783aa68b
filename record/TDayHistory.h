#pragma once

#include "record/RecordSource.h"
#include "record/TShiftPlan.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <array>
#include <cstdint>
#include <vector>

// The totals of one shift.
struct TShiftTotals {
    QString Name;              // "06:00-14:00"
    std::int64_t BeginUtcMs = 0;
    std::int64_t EndUtcMs = 0;
    std::int64_t Pieces = 0;
    std::int64_t RunningMs = 0;
    std::int64_t StoppageMs = 0;
    double RatePerHour = 0;    // pieces per hour of running time
};

// One local day of the record, as the history window shows it: the pieces
// of every quarter of an hour of local time, the running count through the
// day, the stoppages, the losses of the port and the totals of the shifts
// that begin on that day.
struct TDayHistory {
    static constexpr int Quarters = 96;

    // nowUtcMs ends the stoppage that still goes on.
    static TDayHistory Build(IRecordSource& source, const QDate& day, const QTimeZone& zone, const TShiftPlan& plan,
                             std::int64_t nowUtcMs);

    QDate Day;
    std::array<std::int64_t, Quarters> QuarterPieces{};
    std::array<std::int64_t, Quarters> RunningCount{}; // at the end of each quarter
    std::int64_t Pieces = 0;
    // Local minutes after midnight, [begin, end), clipped to the day.
    std::vector<std::pair<double, double>> StoppageSpans;
    // Likewise the times the port was lost.
    std::vector<std::pair<double, double>> LossSpans;
    std::vector<TShiftTotals> Shifts;
};
