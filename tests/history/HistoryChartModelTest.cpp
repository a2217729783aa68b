/*
 * Tests the chart scale and the history chart model, building each model from a day's history in a
 * memory source. All times are local to one zone and read against a three-shift plan starting at
 * 06:00. The checks cover round scale steps, the running count line ending at the present, the
 * hour ticks across clock changes and midnight, and stoppage and loss shades clipped to the day's
 * span.
 */
#include "history/THistoryChartModel.h"
#include "tests/record/MemorySource.h"

#include <gtest/gtest.h>

namespace {

// Every time in these cases is read in this zone, so the spans and ticks follow its
// daylight-saving changes.
const QTimeZone kBerlin("Europe/Berlin");
// Dereferenced without a check: Parse must succeed for this text.
const TShiftPlan kPlan = *TShiftPlan::Parse(QStringLiteral("06:00,14:00,22:00"));

// Turns a local wall-clock time on day into ms since the epoch.
std::int64_t Ms(const QDate& day, int h, int mi)
{
    return QDateTime(day, QTime(h, mi), kBerlin).toMSecsSinceEpoch();
}

} // namespace

TEST(ChartScaleTest, RoundStepsWithRoomAboveTheHighestValue)
{
    struct TCase {
        std::int64_t most;
        TChartScale scale;
    };
    // For example: 180 gives step 50 and Max 200, 999 gives step 200 and Max 1200, and 0 still
    // gets a Max of 10.
    for (const TCase& c : {TCase{0, {10, 2}}, TCase{1, {2, 1}}, TCase{5, {6, 1}}, TCase{10, {12, 2}},
                           TCase{180, {200, 50}}, TCase{999, {1200, 200}}, TCase{123456, {140000, 20000}}}) {
        SCOPED_TRACE(c.most);
        const TChartScale s = TChartScale::For(c.most);
        EXPECT_EQ(s, c.scale);
        EXPECT_GT(s.Max, c.most);
        EXPECT_EQ(s.Max % s.Step, 0);
    }
    // The largest int64 must not overflow into a negative Max.
    const TChartScale huge = TChartScale::For(std::numeric_limits<std::int64_t>::max());
    EXPECT_GT(huge.Max, 0) << "no wrap-around";
}

// The running count ends at the present: on today's chart at the moment of
// the clock, on a past day at the span's end; a day to come has none.
TEST(HistoryChartModelTest, TheRunningCountEndsAtThePresent)
{
    const QDate day(2026, 12, 11);
    TMemorySource s;
    s.Add(QDateTime(day, QTime(8, 0), kBerlin), 10);
    s.Add(QDateTime(day, QTime(14, 5), kBerlin), 7);
    struct TCase {
        std::int64_t now;
        std::int64_t lastMs;
        std::int64_t lastCount;
    };
    // At 14:07 the line ends at now with 10 + 7 = 17; at 08:00:30 it ends at now with 10; three
    // days later it ends at the span end, 06:00 the next day, with 17.
    for (const TCase& c :
         {TCase{Ms(day, 14, 7), Ms(day, 14, 7), 17}, TCase{Ms(day, 8, 0) + 30000, Ms(day, 8, 0) + 30000, 10},
          TCase{Ms(day.addDays(3), 9, 0), Ms(day.addDays(1), 6, 0), 17}}) {
        const TDayHistory h = TDayHistory::Build(s, day, kBerlin, kPlan, c.now);
        const THistoryChartModel m(h, kBerlin, c.now);
        ASSERT_FALSE(m.CountLine().empty());
        // The line starts at the span's 06:00 start with a count of zero.
        EXPECT_EQ(m.CountLine().front(), (TCountPoint{Ms(day, 6, 0), 0}));
        EXPECT_EQ(m.CountLine().back(), (TCountPoint{c.lastMs, c.lastCount}));
        // Times rise strictly, so no two points share an instant.
        for (std::size_t k = 1; k < m.CountLine().size(); ++k)
            EXPECT_LT(m.CountLine()[k - 1].UtcMs, m.CountLine()[k].UtcMs);
    }
    // At 05:00 the span has not begun, so there is no line.
    EXPECT_TRUE(THistoryChartModel(TDayHistory::Build(s, day, kBerlin, kPlan, Ms(day, 5, 0)), kBerlin, Ms(day, 5, 0))
                    .CountLine()
                    .empty());
}

// The hour ticks follow the local clock in true time; the night shift's
// hours after midnight are the next day's.
TEST(HistoryChartModelTest, HourTicksAndTheNextDaysHours)
{
    struct TCase {
        const char* plan;
        QDate day;
        std::size_t ticks;
        bool nextDayHours;
        const char* missing; // an hour the clock skips that day
    };
    // 06:00 to 06:00 includes both ends for 25 ticks; a span from midnight to midnight has no
    // next-day hours, so NextDayUtcMs equals the end; a 06:30 start leaves 24 whole hours; the
    // span over the spring clock change skips 02:00 and has 24.
    for (const TCase& c : {TCase{"06:00,14:00,22:00", QDate(2026, 12, 11), 25, true, nullptr},
                           TCase{"00:00,12:00", QDate(2026, 12, 11), 25, false, nullptr},
                           TCase{"06:30", QDate(2026, 12, 11), 24, true, nullptr},
                           TCase{"06:00,14:00,22:00", QDate(2026, 3, 28), 24, true, "02:00"}}) {
        SCOPED_TRACE(c.plan);
        const TShiftPlan plan = *TShiftPlan::Parse(QString::fromLatin1(c.plan));
        TMemorySource s;
        // An empty source with now at 0 lets only the plan and the zone shape the ticks.
        const TDayHistory h = TDayHistory::Build(s, c.day, kBerlin, plan, 0);
        const THistoryChartModel m(h, kBerlin, 0);
        EXPECT_EQ(m.HourTicks().size(), c.ticks);
        EXPECT_EQ(m.HasNextDayHours(), c.nextDayHours);
        EXPECT_EQ(m.NextDayUtcMs(), c.nextDayHours ? Ms(c.day.addDays(1), 0, 0) : m.EndUtcMs());
        EXPECT_EQ(m.NextDay(), c.day.addDays(1));
        for (const THourTick& t : m.HourTicks()) {
            EXPECT_GE(t.UtcMs, m.BeginUtcMs());
            EXPECT_LE(t.UtcMs, m.EndUtcMs());
            EXPECT_EQ(t.Label, QDateTime::fromMSecsSinceEpoch(t.UtcMs, kBerlin).toString(QStringLiteral("HH:00")));
            if (c.missing) {
                EXPECT_NE(t.Label, QString::fromLatin1(c.missing));
            }
        }
    }
}

// Shades of every kind, clipped to the span; stoppages and losses of the
// port come with the day.
TEST(HistoryChartModelTest, ShadesOfEachKindClippedToTheSpan)
{
    const QDate day(2026, 12, 11);
    TMemorySource s;
    // A stoppage from 05:00 to 06:30 is clipped to 06:00; a loss from 01:00 to 02:00, before the
    // span, is dropped; the next day's loss from 05:00 to 07:00 is cut at 06:00. Stoppages are
    // listed before losses.
    s.stoppages.push_back({Ms(day, 5, 0), Ms(day, 6, 30), 3600});
    s.stoppages.push_back({Ms(day.addDays(1), 0, 0), Ms(day.addDays(1), 0, 10), 3600});
    s.losses.push_back({Ms(day, 1, 0), Ms(day, 2, 0), 3600});
    s.losses.push_back({Ms(day, 12, 0), Ms(day, 12, 5), 3600});
    s.losses.push_back({Ms(day.addDays(1), 5, 0), Ms(day.addDays(1), 7, 0), 3600});
    THistoryChartModel m(TDayHistory::Build(s, day, kBerlin, kPlan, 0), kBerlin, 0);
    EXPECT_EQ(m.Shades(), (std::vector<TShade>{
                              {TShadeKind::Stoppage, {Ms(day, 6, 0), Ms(day, 6, 30)}},
                              {TShadeKind::Stoppage, {Ms(day.addDays(1), 0, 0), Ms(day.addDays(1), 0, 10)}},
                              {TShadeKind::Loss, {Ms(day, 12, 0), Ms(day, 12, 5)}},
                              {TShadeKind::Loss, {Ms(day.addDays(1), 5, 0), Ms(day.addDays(1), 6, 0)}},
                          }));
}
