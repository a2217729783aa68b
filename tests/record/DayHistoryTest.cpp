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
    for (QDateTime t = from; t < to; t = t.addSecs(60))
        s.Add(t, 1);
}

const TShiftPlan kPlan = TShiftPlan::ParseOrDefault(QStringLiteral("06:00,14:00,22:00"));

} // namespace

// The night shift of a day runs into the next morning; bars stay on their day.
TEST(DayHistoryTest, TheNightShiftCrossesMidnight)
{
    TMemorySource s;
    s.Add(Local(2026, 12, 11, 5, 59), 4);   // the previous day's night shift
    s.Add(Local(2026, 12, 11, 6, 0), 3);
    s.Add(Local(2026, 12, 11, 13, 59), 2);
    s.Add(Local(2026, 12, 11, 23, 30), 5);
    s.Add(Local(2026, 12, 12, 1, 30), 6);
    s.Add(Local(2026, 12, 12, 6, 0), 100);  // the next day's morning shift
    s.stoppages.push_back({Local(2026, 12, 11, 23, 40).toMSecsSinceEpoch(), Local(2026, 12, 12, 0, 20).toMSecsSinceEpoch(), 3600});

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

    // Bars and the running count by local time of the day itself.
    EXPECT_EQ(h.Pieces, 4 + 3 + 2 + 5);
    EXPECT_EQ(h.QuarterPieces[5 * 4 + 3], 4);
    EXPECT_EQ(h.QuarterPieces[6 * 4], 3);
    EXPECT_EQ(h.QuarterPieces[23 * 4 + 2], 5);
    EXPECT_EQ(h.RunningCount[95], 14);
    EXPECT_EQ(h.RunningCount[6 * 4], 7);
    ASSERT_EQ(h.StoppageSpans.size(), 1u);
    EXPECT_DOUBLE_EQ(h.StoppageSpans[0].first, 23 * 60 + 40);
    EXPECT_DOUBLE_EQ(h.StoppageSpans[0].second, 1440); // clipped at midnight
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
        // The next day shows the night's morning part by local time.
        const TDayHistory next = TDayHistory::Build(s, c.day.addDays(1), kBerlin, kPlan, 0);
        EXPECT_EQ(h.Pieces + next.Pieces, c.nightMinutes);
    }
}

TEST(DayHistoryTest, AnOpenStoppageLastsUntilNow)
{
    TMemorySource s;
    const std::int64_t begin = Local(2026, 12, 11, 10, 0).toMSecsSinceEpoch();
    s.stoppages.push_back({begin, TStoppageRecord::Open, 3600});
    const TDayHistory h = TDayHistory::Build(s, QDate(2026, 12, 11), kBerlin, kPlan, begin + 15 * 60000);
    ASSERT_EQ(h.StoppageSpans.size(), 1u);
    EXPECT_DOUBLE_EQ(h.StoppageSpans[0].second, 10 * 60 + 15);
    EXPECT_EQ(h.Shifts[0].StoppageMs, 15 * 60000);
}

TEST(ShiftPlanTest, ParsesStartsAndRejectsMalformedOnes)
{
    EXPECT_EQ(TShiftPlan::Parse(QStringLiteral(" 22:00, 6:00,14:00,06:00"))->Starts(), (std::vector<int>{360, 840, 1320}));
    for (const char* bad : {"", "6", "24:00", "06:60", "06:00;14:00", "x:00", "06:0"})
        EXPECT_FALSE(TShiftPlan::Parse(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(TShiftPlan::ParseOrDefault(QStringLiteral("nonsense")).Starts(), (std::vector<int>{360, 840, 1320}));
    EXPECT_EQ(TShiftPlan::ParseOrDefault(QStringLiteral("07:30")).Name(0), QStringLiteral("07:30-07:30"));
}
