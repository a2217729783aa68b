#pragma once

// What the history chart shows, apart from the widget that paints it: the
// span of a day's shifts on a time axis, the pieces of every quarter of an
// hour as bars, the running count as a line that ends at the present, the
// stretches to shade (stoppages, and whatever else the record marks), the
// next day's hours that the night shift reaches into, the hour ticks and
// the scales of both value axes.

#include "record/TDayHistory.h"

#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <cstdint>
#include <vector>

// What a shaded stretch of the chart stands for; each kind has a look of
// its own.
enum class TShadeKind {
    Stoppage, // a run went on without pieces
    Loss,     // the port was lost
};

struct TShade {
    TShadeKind Kind = TShadeKind::Stoppage;
    TTimeSpan Span;
    bool operator==(const TShade&) const = default;
};

// A value axis from 0 to Max in steps of Step (1, 2 or 5 times a power of ten).
struct TChartScale {
    std::int64_t Max = 10;
    std::int64_t Step = 2;
    bool operator==(const TChartScale&) const = default;
    // The scale for values up to `most`, with at most `ticks` steps.
    static TChartScale For(std::int64_t most, int ticks = 8);
};

// A full hour of the local clock within the span.
struct THourTick {
    std::int64_t UtcMs = 0;
    int Hour = 0;  // 0..23, local
    QString Label; // "06:00"
};

// A point of the running count.
struct TCountPoint {
    std::int64_t UtcMs = 0;
    std::int64_t Count = 0;
    bool operator==(const TCountPoint&) const = default;
};

class THistoryChartModel {
public:
    THistoryChartModel() = default;
    // The chart of `day` as seen at `nowUtcMs`, with its stoppages shaded.
    THistoryChartModel(const TDayHistory& day, const QTimeZone& zone, std::int64_t nowUtcMs);

    // Shades `spans` as `kind`, clipped to the span.
    void AddShades(TShadeKind kind, const std::vector<TTimeSpan>& spans);

    std::int64_t BeginUtcMs() const { return beginUtcMs_; }
    std::int64_t EndUtcMs() const { return endUtcMs_; }
    // Where the next day's hours begin; EndUtcMs() when the span has none.
    std::int64_t NextDayUtcMs() const { return nextDayUtcMs_; }
    bool HasNextDayHours() const { return nextDayUtcMs_ < endUtcMs_; }
    // The next day's date, for the caption of its hours.
    const QDate& NextDay() const { return nextDay_; }

    // Bar k covers [FirstQuarterUtcMs() + k * QuarterMs, + QuarterMs).
    std::int64_t FirstQuarterUtcMs() const { return firstQuarterUtcMs_; }
    const std::vector<std::int64_t>& QuarterPieces() const { return quarterPieces_; }
    // From the span's beginning to its end, or to the present when that
    // lies within the span; empty for a day still to come.
    const std::vector<TCountPoint>& CountLine() const { return countLine_; }
    const std::vector<TShade>& Shades() const { return shades_; }
    const std::vector<THourTick>& HourTicks() const { return hourTicks_; }
    const TChartScale& PiecesScale() const { return piecesScale_; }
    const TChartScale& CountScale() const { return countScale_; }

private:
    std::int64_t beginUtcMs_ = 0;
    std::int64_t endUtcMs_ = TDayHistory::QuarterMs;
    std::int64_t nextDayUtcMs_ = TDayHistory::QuarterMs;
    QDate nextDay_;
    std::int64_t firstQuarterUtcMs_ = 0;
    std::vector<std::int64_t> quarterPieces_;
    std::vector<TCountPoint> countLine_;
    std::vector<TShade> shades_;
    std::vector<THourTick> hourTicks_;
    TChartScale piecesScale_;
    TChartScale countScale_;
};
