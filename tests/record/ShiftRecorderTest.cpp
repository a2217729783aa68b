#include "record/TShiftRecorder.h"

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
    now += 5000;  // 13:00:55
    rec.OnPiece(1, 0);
    now += 10000; // 13:01:05
    rec.OnPiece(2, 0);
    rec.OnPiece(3, 0);
    now += 60000; // 13:02:05
    rec.OnEvent("STOP", 3);
    rec.OnRunChanged(false, 3);

    const TRecordBatch b = rec.TakePending();
    const std::int64_t m0 = Utc(2026, 12, 11, 13, 0) / 60000;
    const std::vector<TMinuteRecord> expected{
        {m0, 3600, 1, 10000}, {m0 + 1, 3600, 2, 60000}, {m0 + 2, 3600, 0, 5000}};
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
    now = Utc(2026, 10, 25, 1, 30); // 02:30 CET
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
    now += 40000;
    rec.OnPiece(1, 0);
    const std::int64_t piece = now;
    now += 90000;
    rec.StoppageBegan();
    EXPECT_TRUE(rec.InStoppage());
    TRecordBatch first = rec.TakePending();
    ASSERT_EQ(first.Stoppages.size(), 2u);
    EXPECT_EQ(first.Stoppages[0], (TStoppageRecord{start, piece, 3600}));
    EXPECT_EQ(first.Stoppages[1], (TStoppageRecord{piece, TStoppageRecord::Open, 3600}));

    now += 10000;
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
