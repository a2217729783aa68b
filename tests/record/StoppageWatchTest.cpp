#include "record/TStoppageWatch.h"

#include "tests/fakes/FakeTickSource.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

namespace {

class StoppageWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTicks(&ticks);
        watch.OnBegan = [this] { calls.push_back("began"); };
        watch.OnEnded = [this](bool byPiece) { calls.push_back(byPiece ? "ended by piece" : "ended by stop"); };
    }
    void TearDown() override { SetTicks(nullptr); }
    void Piece()
    {
        watch.OnPiece(0, ticks.GetTickCount());
        calls.push_back("piece");
    }

    FakeTickSource ticks{0xFFFF0000u}; // the tick count wraps during the tests
    TStoppageWatch watch;
    std::vector<std::string> calls;
};

} // namespace

// StopAfter seconds without a piece make a stoppage; an early check re-arms
// for the rest; the end is told after the piece, not inside it.
TEST_F(StoppageWatchTest, BeginsAfterTheQuietTimeAndEndsAtTheNextPiece)
{
    watch.SetStopAfter(30);
    watch.OnRunChanged(true, 0);
    EXPECT_EQ(watch.CheckTimer().interval(), 30000);
    ticks.Advance(10000);
    Piece();
    ticks.Advance(25000); // the timer set at the start fires 5 s early
    watch.Check();
    EXPECT_FALSE(watch.Stopped());
    EXPECT_EQ(watch.CheckTimer().interval(), 5000);
    ticks.Advance(5000);
    watch.Check();
    EXPECT_TRUE(watch.Stopped());
    Piece();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{"piece", "began", "piece", "ended by piece"}));

    // The stop of the run also ends one.
    calls.clear();
    ticks.Advance(31000);
    watch.Check();
    watch.OnRunChanged(false, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "ended by stop"}));
    EXPECT_FALSE(watch.CheckTimer().isActive());
}

TEST_F(StoppageWatchTest, OffByDefaultAndWhileStopped)
{
    watch.OnRunChanged(true, 0);
    ticks.Advance(3600000);
    watch.Check();
    EXPECT_FALSE(watch.CheckTimer().isActive());
    watch.OnRunChanged(false, 0);
    watch.SetStopAfter(5);
    ticks.Advance(6000);
    watch.Check();
    EXPECT_TRUE(calls.empty());
}
