/*
 * Checks how the report timer chains its shots. An interval longer than 0x7FFFFFFF ms is split
 * into shots of at most that length, each requested through StartShot. OnTimer fires only after
 * the last shot of an interval, and the next interval then begins at once. The tests also cover
 * turning the timer on and off, an interval of 0, and a handler that stops the timer.
 */
#include "app/mainwindow/TReportTimer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A report timer whose shots the test runs out by hand.
struct ScriptedTimer {
    // The three callbacks record each requested shot length, each stop and each tick, so a test
    // runs the shots out by calling ShotElapsed.
    ScriptedTimer()
    {
        timer.StartShot = [this](std::uint32_t ms) { shots.push_back(ms); };
        timer.StopShot = [this] { ++stops; };
        timer.OnTimer = [this] { ++ticks; };
    }
    TReportTimer timer;
    std::vector<std::uint32_t> shots;
    int stops = 0;
    int ticks = 0;
};

TEST(TReportTimer, LongIntervalRunsAsAChainOfShotsAndTicksOncePerInterval)
{
    struct Case {
        std::uint32_t interval;
        std::vector<std::uint32_t> shots; // of one interval
    };
    // 0x80000000 is one past the longest shot, so it needs a second shot of 1 ms, and 0xFFFFFFFF
    // needs two full shots plus 1 ms.
    const Case cases[] = {
        {60000u, {60000u}},
        {0x7FFFFFFFu, {0x7FFFFFFFu}},
        {0x80000000u, {0x7FFFFFFFu, 1u}},
        {2400000000u, {0x7FFFFFFFu, 2400000000u - 0x7FFFFFFFu}}, // 40000 minutes
        {0xFFFFFFFFu, {0x7FFFFFFFu, 0x7FFFFFFFu, 1u}},
    };
    for (const Case& c : cases) {
        ScriptedTimer t;
        t.timer.SetInterval(c.interval);
        t.timer.SetEnabled(true);
        // Two rounds show that the chain starts over after each tick.
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < c.shots.size(); ++i) {
                // The latest requested shot must be the i-th shot of the interval before it
                // elapses.
                ASSERT_EQ(t.shots.back(), c.shots[i]) << c.interval << " shot " << i;
                EXPECT_EQ(t.ticks, round) << c.interval << " shot " << i;
                t.timer.ShotElapsed();
            }
            EXPECT_EQ(t.ticks, round + 1) << c.interval;
            EXPECT_EQ(t.timer.Remaining(), c.interval) << "the next interval starts at once";
        }
    }
}

TEST(TReportTimer, EnablingStartsAFullIntervalAndZeroIsOff)
{
    ScriptedTimer t;
    t.timer.SetInterval(0x90000000u);
    EXPECT_TRUE(t.shots.empty()) << "not enabled yet";
    t.timer.SetEnabled(true);
    // After one full shot of 0x7FFFFFFF ms, 0x10000001 ms of the interval remain.
    t.timer.ShotElapsed(); // part of the way
    EXPECT_EQ(t.timer.Remaining(), 0x90000000u - 0x7FFFFFFFu);
    t.timer.SetEnabled(false);
    EXPECT_EQ(t.stops, 1);
    EXPECT_EQ(t.timer.Remaining(), 0u);
    t.timer.ShotElapsed(); // a late shot of a stopped timer does nothing
    EXPECT_EQ(t.ticks, 0);
    // Enabling again starts a whole interval, not the remainder.
    t.timer.SetEnabled(true);
    EXPECT_EQ(t.timer.Remaining(), 0x90000000u);

    // An interval of 0 leaves the timer enabled with nothing remaining, so no tick fires.
    t.timer.SetInterval(0);
    EXPECT_TRUE(t.timer.Enabled());
    EXPECT_EQ(t.timer.Remaining(), 0u);
    t.timer.ShotElapsed();
    EXPECT_EQ(t.ticks, 0);
}

TEST(TReportTimer, HandlerMayStopTheTimer)
{
    ScriptedTimer t;
    t.timer.OnTimer = [&] {
        ++t.ticks;
        // Disabling from inside OnTimer must keep the next interval from starting.
        t.timer.SetEnabled(false);
    };
    t.timer.SetInterval(1000);
    t.timer.SetEnabled(true);
    t.timer.ShotElapsed();
    EXPECT_EQ(t.ticks, 1);
    EXPECT_FALSE(t.timer.Enabled());
    t.timer.ShotElapsed();
    EXPECT_EQ(t.ticks, 1);
}

} // namespace
