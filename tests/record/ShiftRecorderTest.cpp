#include "record/TShiftRecorder.h"

#include "tests/fakes/FakeTickSource.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace {

// Milliseconds since the epoch of a UTC time.
std::int64_t Utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

class ShiftRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { SetTicks(&ticks); }
    void TearDown() override { SetTicks(nullptr); }
    // Time passes: the wall clock and the tick count move together.
    void Pass(std::int64_t ms)
    {
        now += ms;
        ticks.Advance(static_cast<std::uint32_t>(ms));
    }

    FakeTickSource ticks{0xFFFF0000u}; // the tick count wraps during the tests
    std::int64_t now = Utc(2026, 12, 11, 13, 0, 50);
    TShiftRecorder rec{[this] { return now; }, QTimeZone("Europe/Berlin")};
};

} // namespace

// Pieces go to the minute they came in, running time is split at minute
// boundaries, events keep their words, counts and local offset.
TEST_F(ShiftRecorderTest, PiecesAndRunningTimeGoToTheirMinutes)
{
    rec.OnCountSet(0);
    rec.OnEvent("START", 0);
    rec.OnRunChanged(true, 0);
    Pass(5000); // 13:00:55
    rec.OnPiece(1, 0);
    Pass(10000); // 13:01:05
    rec.OnPiece(2, 0);
    rec.OnPiece(3, 0);
    Pass(60000); // 13:02:05
    rec.OnEvent("STOP", 3);
    rec.OnRunChanged(false, 3);

    const TRecordBatch b = rec.TakePending();
    const std::int64_t m0 = Utc(2026, 12, 11, 13, 0) / 60000;
    const std::vector<TMinuteRecord> expected{{m0, 3600, 1, 10000}, {m0 + 1, 3600, 2, 60000}, {m0 + 2, 3600, 0, 5000}};
    EXPECT_EQ(b.Minutes, expected);
    ASSERT_EQ(b.Events.size(), 2u);
    EXPECT_EQ(b.Events[1], (TEventRecord{now, 3600, "STOP", 3}));
    EXPECT_TRUE(rec.TakePending().Empty());
}

// The hour repeated when daylight-saving time ends gives two sets of
// minutes with their own offsets, not one merged set.
TEST_F(ShiftRecorderTest, TheRepeatedHourKeepsItsMinutesApart)
{
    now = Utc(2026, 10, 25, 0, 30); // 02:30 CEST
    rec.OnRunChanged(true, 0);
    rec.OnPiece(1, 0);
    Pass(3600000); // 02:30 CET
    rec.OnPiece(2, 0);
    const TRecordBatch b = rec.TakePending();
    ASSERT_GE(b.Minutes.size(), 2u);
    EXPECT_EQ(b.Minutes.front().OffsetSeconds, 7200);
    EXPECT_EQ(b.Minutes.front().Pieces, 1);
    EXPECT_EQ(b.Minutes.back().OffsetSeconds, 3600);
    EXPECT_EQ(b.Minutes.back().Pieces, 1);
    std::int64_t running = 0;
    for (const TMinuteRecord& m : b.Minutes)
        running += m.RunningMs;
    EXPECT_EQ(running, 3600000);
}

// A stoppage begins at the last piece and ends at the next one, or at the
// stop; a batch that was not written comes back whole.
TEST_F(ShiftRecorderTest, StoppagesRunFromTheLastPieceToTheNext)
{
    rec.OnRunChanged(true, 0);
    const std::int64_t start = now;
    rec.StoppageBegan(); // no piece yet: from the start
    Pass(40000);
    rec.OnPiece(1, ticks.GetTickCount());
    const std::int64_t piece = now;
    Pass(90000);
    rec.StoppageBegan();
    EXPECT_TRUE(rec.InStoppage());
    TRecordBatch first = rec.TakePending();
    ASSERT_EQ(first.Stoppages.size(), 2u);
    EXPECT_EQ(first.Stoppages[0], (TStoppageRecord{start, piece, 3600}));
    EXPECT_EQ(first.Stoppages[1], (TStoppageRecord{piece, TStoppageRecord::Open, 3600}));

    Pass(10000);
    rec.OnRunChanged(false, 1);
    EXPECT_FALSE(rec.InStoppage());
    rec.PutBack(std::move(first));
    const TRecordBatch all = rec.TakePending();
    ASSERT_EQ(all.Stoppages.size(), 2u);
    EXPECT_EQ(all.Stoppages[1], (TStoppageRecord{piece, now, 3600}));
    std::int64_t pieces = 0;
    for (const TMinuteRecord& m : all.Minutes)
        pieces += m.Pieces;
    EXPECT_EQ(pieces, 1);
}

// The time a run goes on while its port is lost is a loss, kept apart: a
// stoppage going on ends at the loss, none begins while the port is lost,
// and the quiet time after its return counts from the return.
TEST_F(ShiftRecorderTest, ALostPortIsALossOfItsOwn)
{
    rec.OnRunChanged(true, 0);
    rec.OnPiece(1, ticks.GetTickCount());
    const std::int64_t piece = now;
    Pass(30000);
    rec.StoppageBegan();
    Pass(5000);
    rec.OnPortLost(true);
    const std::int64_t lost = now;
    EXPECT_FALSE(rec.InStoppage());
    rec.StoppageBegan();
    EXPECT_FALSE(rec.InStoppage()) << "no stoppage while the port is lost";
    Pass(120000);
    rec.OnPortLost(false);
    const std::int64_t back = now;
    Pass(40000);
    rec.StoppageBegan();
    Pass(1000);
    rec.OnPortLost(true); // lost again until the stop
    const std::int64_t lostAgain = now;
    Pass(2000);
    rec.OnRunChanged(false, 1);

    const TRecordBatch b = rec.TakePending();
    EXPECT_EQ(b.Stoppages, (std::vector<TStoppageRecord>{{piece, lost, 3600}, {back, back + 41000, 3600}}));
    EXPECT_EQ(b.Losses, (std::vector<TLossRecord>{{lost, back, 3600}, {lostAgain, now, 3600}}));
    std::int64_t running = 0;
    for (const TMinuteRecord& m : b.Minutes)
        running += m.RunningMs;
    EXPECT_EQ(running, 198000) << "the run went on all the while";

    // A run started while the port is lost begins with a loss.
    rec.OnRunChanged(true, 1);
    const std::int64_t start = now;
    Pass(5000);
    rec.OnPortLost(false);
    EXPECT_EQ(rec.TakePending().Losses, (std::vector<TLossRecord>{{start, now, 3600}}));
}
