#include "record/TDayHistory.h"
#include "tests/record/MemorySource.h"

#include <gtest/gtest.h>

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime Local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), kBerlin);
}

// Every minute from `from` (inclusive) to `to` (exclusive) runs and has a piece.
[[maybe_unused]] void Fill(TMemorySource& s, const QDateTime& from, const QDateTime& to)
{
    for (std::int64_t ms = from.toMSecsSinceEpoch(); ms < to.toMSecsSinceEpoch(); ms += 60000)
        s.minutes.push_back({ms / 60000, kBerlin.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms)), 1, 60000});
}

const TShiftPlan kPlan = TShiftPlan::ParseOrDefault(QStringLiteral("06:00,14:00,22:00"));

std::int64_t Ms(const QDateTime& t)
{
    return t.toMSecsSinceEpoch();
}

} // namespace

// The night shift of a day runs into the next morning; the bars and the
// shifts cover the same span: from the first shift's start to the next
// day's.
TEST(DayHistoryTest, TheNightShiftCrossesMidnight)
{
    TMemorySource s;
    s.Add(Local(2026, 12, 11, 5, 59), 4); // the previous day's night shift
    s.Add(Local(2026, 12, 11, 6, 0), 3);
    s.Add(Local(2026, 12, 11, 13, 59), 2);
    s.Add(Local(2026, 12, 11, 23, 30), 5);
    s.Add(Local(2026, 12, 12, 1, 30), 6);
    s.Add(Local(2026, 12, 12, 6, 0), 100); // the next day's morning shift
    s.stoppages.push_back({Ms(Local(2026, 12, 11, 23, 40)), Ms(Local(2026, 12, 12, 0, 20)), 3600});

    const TDayHistory h = TDayHistory::Build(s, QDate(2026, 12, 11), kBerlin, kPlan, 0);
    ASSERT_EQ(h.Shifts.size(), 3u);
    EXPECT_EQ(h.Shifts[0].Name, QStringLiteral("06:00-14:00"));
    EXPECT_EQ(h.Shifts[0].Pieces, 5);
    EXPECT_EQ(h.Shifts[1].Pieces, 0);
    EXPECT_EQ(h.Shifts[2].Name, QStringLiteral("22:00-06:00"));
    EXPECT_EQ(h.Shifts[2].Pieces, 11);
    EXPECT_EQ(h.Shifts[2].RunningMs, 120000);
    EXPECT_EQ(h.Shifts[2].StoppageMs, 40 * 60000);
    EXPECT_DOUBLE_EQ(h.Shifts[2].RatePerHour, 11 * 30.0);

    // The bars from 06:00 to 06:00 the next morning: what the shifts hold.
    EXPECT_EQ(h.BeginUtcMs, Ms(Local(2026, 12, 11, 6, 0)));
    EXPECT_EQ(h.EndUtcMs, Ms(Local(2026, 12, 12, 6, 0)));
    EXPECT_EQ(h.NextDayUtcMs, Ms(Local(2026, 12, 12, 0, 0)));
    EXPECT_EQ(h.FirstQuarterUtcMs, h.BeginUtcMs);
    ASSERT_EQ(h.QuarterPieces.size(), 96u);
    EXPECT_EQ(h.Pieces, 3 + 2 + 5 + 6);
    EXPECT_EQ(h.QuarterPieces[0], 3);
    EXPECT_EQ(h.QuarterPieces[8 * 4 - 1], 2);
    EXPECT_EQ(h.QuarterPieces[17 * 4 + 2], 5);
    EXPECT_EQ(h.QuarterPieces[19 * 4 + 2], 6);
    EXPECT_EQ(h.RunningCount[95], 16);
    EXPECT_EQ(h.RunningCount[17 * 4 + 2], 10);
    // The stoppage across midnight is whole.
    EXPECT_EQ(h.StoppageSpans,
              (std::vector<TTimeSpan>{{Ms(Local(2026, 12, 11, 23, 40)), Ms(Local(2026, 12, 12, 0, 20))}}));
}

// Whatever the plan and the day, also across a change of daylight-saving
// time: the bars add up to the shifts, every minute lies in the span of
// exactly one day, the day DayAt names for it, and the span is cut into
// the quarter hours of the local clock.
TEST(DayHistoryTest, BarsAndShiftsCoverTheSameSpanAndTheDaysTileTime)
{
    struct TCase {
        const char* plan;
        QDate first;
        std::int64_t spanHours; // of the first day
    };
    for (const TCase& c :
         {TCase{"06:00,14:00,22:00", QDate(2026, 12, 10), 24}, TCase{"00:00,08:00,16:00", QDate(2026, 12, 10), 24},
          TCase{"07:10,19:10", QDate(2026, 3, 28), 23}, TCase{"22:30", QDate(2026, 10, 24), 25}}) {
        SCOPED_TRACE(c.plan);
        const TShiftPlan plan = *TShiftPlan::Parse(QString::fromLatin1(c.plan));
        TMemorySource s;
        const QDateTime from(c.first, QTime(0, 0), kBerlin);
        const QDateTime to(c.first.addDays(4), QTime(0, 0), kBerlin);
        Fill(s, from, to);

        std::int64_t seen = 0;
        const QDate firstDay = TDayHistory::DayAt(Ms(from), kBerlin, plan);
        for (QDate day = firstDay; day <= c.first.addDays(3); day = day.addDays(1)) {
            SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
            const TDayHistory h = TDayHistory::Build(s, day, kBerlin, plan, 0);
            std::int64_t bars = 0;
            for (std::int64_t v : h.QuarterPieces)
                bars += v;
            std::int64_t shifts = 0;
            for (const TShiftTotals& t : h.Shifts)
                shifts += t.Pieces;
            EXPECT_EQ(bars, h.Pieces);
            EXPECT_EQ(shifts, h.Pieces);
            EXPECT_EQ(h.RunningCount.back(), h.Pieces);
            EXPECT_EQ(h.Shifts.front().BeginUtcMs, h.BeginUtcMs);
            EXPECT_EQ(h.Shifts.back().EndUtcMs, h.EndUtcMs);
            EXPECT_EQ(TDayHistory::DayAt(h.BeginUtcMs, kBerlin, plan), day);
            EXPECT_EQ(TDayHistory::DayAt(h.EndUtcMs - 1, kBerlin, plan), day);
            EXPECT_EQ(TDayHistory::DayAt(h.EndUtcMs, kBerlin, plan), day.addDays(1));
            EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(h.FirstQuarterUtcMs, kBerlin).time().minute() % 15, 0);
            EXPECT_LE(h.FirstQuarterUtcMs, h.BeginUtcMs);
            EXPECT_GT(h.FirstQuarterUtcMs + TDayHistory::QuarterMs, h.BeginUtcMs);
            EXPECT_GE(h.FirstQuarterUtcMs + static_cast<std::int64_t>(h.QuarterPieces.size()) * TDayHistory::QuarterMs,
                      h.EndUtcMs);
            if (day == c.first) {
                EXPECT_EQ(h.EndUtcMs - h.BeginUtcMs, c.spanHours * 3600000);
            }
            seen += h.Pieces;
        }
        // From the first day's span to the last's: every minute once.
        const std::int64_t last = TDayHistory::Build(s, c.first.addDays(3), kBerlin, plan, 0).EndUtcMs;
        const std::int64_t begin = TDayHistory::Build(s, firstDay, kBerlin, plan, 0).BeginUtcMs;
        EXPECT_EQ(seen, (std::min(last, Ms(to)) - std::max(begin, Ms(from))) / 60000);
    }
}

// Across a change of daylight-saving time the night shift is an hour
// shorter (spring) or longer (autumn), and no minute is lost or merged.
TEST(DayHistoryTest, ShiftsAcrossADaylightSavingChange)
{
    struct TCase {
        QDate day;
        std::int64_t nightMinutes;
    };
    for (const TCase& c : {TCase{QDate(2026, 3, 28), 7 * 60}, TCase{QDate(2026, 10, 24), 9 * 60}}) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        TMemorySource s;
        // Every minute of the night, in true time.
        const QDateTime from = QDateTime(c.day, QTime(22, 0), kBerlin);
        const QDateTime to = QDateTime(c.day.addDays(1), QTime(6, 0), kBerlin);
        for (std::int64_t ms = from.toMSecsSinceEpoch(); ms < to.toMSecsSinceEpoch(); ms += 60000)
            s.Add(QDateTime::fromMSecsSinceEpoch(ms, kBerlin), 1);
        const TDayHistory h = TDayHistory::Build(s, c.day, kBerlin, kPlan, 0);
        EXPECT_EQ(h.Shifts[2].Pieces, c.nightMinutes);
        EXPECT_EQ(h.Shifts[2].RunningMs, c.nightMinutes * 60000);
        EXPECT_DOUBLE_EQ(h.Shifts[2].RatePerHour, 60.0);
        // The whole night is on the day it began, in quarters of true time.
        EXPECT_EQ(h.Pieces, c.nightMinutes);
        EXPECT_EQ(static_cast<std::int64_t>(h.QuarterPieces.size()), (16 * 60 + c.nightMinutes) / 15);
        EXPECT_EQ(TDayHistory::Build(s, c.day.addDays(1), kBerlin, kPlan, 0).Pieces, 0);
    }
}

TEST(DayHistoryTest, AnOpenStoppageLastsUntilNow)
{
    TMemorySource s;
    const std::int64_t begin = Local(2026, 12, 11, 10, 0).toMSecsSinceEpoch();
    s.stoppages.push_back({begin, TStoppageRecord::Open, 3600});
    const TDayHistory h = TDayHistory::Build(s, QDate(2026, 12, 11), kBerlin, kPlan, begin + 15 * 60000);
    EXPECT_EQ(h.StoppageSpans, (std::vector<TTimeSpan>{{begin, begin + 15 * 60000}}));
    EXPECT_EQ(h.Shifts[0].StoppageMs, 15 * 60000);
}

// The times the port was lost have spans of their own, clipped to the day's
// shifts like the stoppages; one that goes on lasts until now.
TEST(DayHistoryTest, LossesHaveSpansOfTheirOwn)
{
    TMemorySource s;
    const std::int64_t begin = Local(2026, 12, 11, 10, 0).toMSecsSinceEpoch();
    const std::int64_t night = Local(2026, 12, 11, 23, 50).toMSecsSinceEpoch();
    const std::int64_t morning = Local(2026, 12, 12, 5, 30).toMSecsSinceEpoch();
    s.losses.push_back(
        {Local(2026, 12, 11, 5, 0).toMSecsSinceEpoch(), begin - 3600000, 3600}); // begun before the first shift
    s.losses.push_back({begin, TLossRecord::Open, 3600});
    s.losses.push_back({night, night + 40 * 60000, 3600});
    s.losses.push_back({morning, Local(2026, 12, 12, 6, 30).toMSecsSinceEpoch(), 3600});
    const TDayHistory h = TDayHistory::Build(s, QDate(2026, 12, 11), kBerlin, kPlan, begin + 15 * 60000);
    EXPECT_EQ(h.LossSpans, (std::vector<TTimeSpan>{{h.BeginUtcMs, begin - 3600000},
                                                   {begin, begin + 15 * 60000},
                                                   {night, night + 40 * 60000},
                                                   {morning, h.EndUtcMs}}));
    EXPECT_TRUE(h.StoppageSpans.empty());
}

TEST(ShiftPlanTest, ParsesStartsAndRejectsMalformedOnes)
{
    EXPECT_EQ(TShiftPlan::Parse(QStringLiteral(" 22:00, 6:00,14:00,06:00"))->Starts(),
              (std::vector<int>{360, 840, 1320}));
    for (const char* bad : {"", "6", "24:00", "06:60", "06:00;14:00", "x:00", "06:0"})
        EXPECT_FALSE(TShiftPlan::Parse(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(TShiftPlan::ParseOrDefault(QStringLiteral("nonsense")).Starts(), (std::vector<int>{360, 840, 1320}));
    EXPECT_EQ(TShiftPlan::ParseOrDefault(QStringLiteral("07:30")).Name(0), QStringLiteral("07:30-07:30"));

    // Whether the text was read, or the default stands in for it.
    for (const char* bad : {"06:00;14:00", ""}) {
        const TShiftPlan plan = TShiftPlan::ParseOrDefault(QString::fromLatin1(bad));
        EXPECT_FALSE(plan.ReadWhole()) << bad;
        EXPECT_EQ(plan.Unread(), QString::fromLatin1(bad));
    }
    EXPECT_TRUE(TShiftPlan::ParseOrDefault(QStringLiteral("06:00,18:00")).ReadWhole());
    EXPECT_TRUE(TShiftPlan::ParseOrDefault(QString()).ReadWhole()) << "no value at all is the default";
}
