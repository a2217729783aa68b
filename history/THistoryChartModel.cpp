/*
 * Turns a day's history into what the chart paints, all at construction. It takes the bar scale
 * from the largest quarter and the count line from the running counts at quarter ends, stopping at
 * the present. It finds the hour ticks by stepping through the span a quarter at a time and adds
 * the shades clipped to the span. TChartScale::For maps a highest value to an axis top and a step.
 * AddShades can also be called after construction to add further kinds.
 */
#include "history/THistoryChartModel.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <limits>

TChartScale TChartScale::For(std::int64_t most, int ticks)
{
    // Zero or negative values keep the default scale of 0 to 10 in steps of 2.
    if (most <= 0)
        return {};
    // Far beyond any count, and the arithmetic below stays in range.
    most = std::min(most, std::numeric_limits<std::int64_t>::max() / 4);
    // A little room above the highest value.
    const std::int64_t top = most + std::max<std::int64_t>(1, most / 20);
    // Rounded up, so that `ticks` steps of `rough` reach `top`. For example, most 37 gives top 38
    // and rough (38 + 7) / 8 = 5, so the loop picks step 5 and Max becomes 40.
    const std::int64_t rough = std::max<std::int64_t>(1, (top + ticks - 1) / ticks);
    std::int64_t step = 1;
    for (std::int64_t power = 1;; power *= 10) {
        if (power >= rough) {
            step = power;
            break;
        }
        if (2 * power >= rough) {
            step = 2 * power;
            break;
        }
        if (5 * power >= rough) {
            step = 5 * power;
            break;
        }
    }
    // Max is `top` rounded up to a multiple of the step, so the axis ends on a tick.
    return {(top + step - 1) / step * step, step};
}

THistoryChartModel::THistoryChartModel(const TDayHistory& day, const QTimeZone& zone, std::int64_t nowUtcMs)
    : beginUtcMs_(day.BeginUtcMs)
    , endUtcMs_(day.EndUtcMs)
    , nextDayUtcMs_(std::min(day.NextDayUtcMs, day.EndUtcMs))
    , nextDay_(day.Day.addDays(1))
    , firstQuarterUtcMs_(day.FirstQuarterUtcMs)
    , quarterPieces_(day.QuarterPieces)
{
    std::int64_t most = 0;
    for (std::int64_t v : quarterPieces_)
        most = std::max(most, v);
    piecesScale_ = TChartScale::For(most);

    // The running count, at the end of every quarter until the present.
    std::int64_t count = 0;
    // A span that begins at or after the present gets no line. Otherwise the line starts at zero
    // at the span's beginning.
    if (nowUtcMs > beginUtcMs_) {
        countLine_.push_back({beginUtcMs_, 0});
        for (std::size_t q = 0; q < day.RunningCount.size(); ++q) {
            count = day.RunningCount[q];
            // Clipped to the span's end, since the last quarter may reach past it.
            const std::int64_t end = std::min(
                firstQuarterUtcMs_ + static_cast<std::int64_t>(q + 1) * TDayHistory::QuarterMs, endUtcMs_);
            // The quarter holding the present ends the line at the present, with that quarter's
            // count, so the line does not run ahead of the clock.
            if (end >= nowUtcMs) {
                countLine_.push_back({nowUtcMs, count});
                break;
            }
            countLine_.push_back({end, count});
        }
    }
    countScale_ = TChartScale::For(day.Pieces);

    // The full hours of the local clock, in true time: a day with a change
    // of daylight-saving time skips or repeats one.
    for (std::int64_t t = firstQuarterUtcMs_; t <= endUtcMs_; t += TDayHistory::QuarterMs) {
        // firstQuarterUtcMs_ may lie before the span, and those quarters are skipped.
        if (t < beginUtcMs_)
            continue;
        const QTime local = QDateTime::fromMSecsSinceEpoch(t, zone).time();
        if (local.minute() == 0)
            hourTicks_.push_back({t, local.hour(), local.toString(QStringLiteral("HH:mm"))});
    }

    AddShades(TShadeKind::Stoppage, day.StoppageSpans);
    AddShades(TShadeKind::Loss, day.LossSpans);
}

void THistoryChartModel::AddShades(TShadeKind kind, const std::vector<TTimeSpan>& spans)
{
    for (const TTimeSpan& s : spans) {
        // Spans that are empty or lie wholly outside the chart's span are dropped once clipped.
        const TTimeSpan clipped{std::max(s.BeginUtcMs, beginUtcMs_), std::min(s.EndUtcMs, endUtcMs_)};
        if (clipped.EndUtcMs > clipped.BeginUtcMs)
            shades_.push_back({kind, clipped});
    }
}
