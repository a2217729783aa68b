/*
 * Checks TRateEstimator, which turns pulse ticks into intervals kept in a ring of ten slots. Sum()
 * reports their count n and total S, and Rate(multiplier, sum) gives the multiplier over the mean
 * interval. The first pulse after a fresh start, or after ForgetLastPulse, only records its tick.
 * Each later pulse stores the gap to the previous one.
 */
#include "counting/TRateEstimator.h"

#include <gtest/gtest.h>

namespace {

// Feeds pulses with the given intervals, starting at tick `start`.
TRateEstimator Feed(std::initializer_list<std::uint32_t> intervals, std::uint32_t start = 5000)
{
    TRateEstimator r;
    std::uint32_t t = start;
    // The first pulse only sets the reference tick, so a list of N intervals stores N intervals.
    r.AddPulse(t);
    for (std::uint32_t d : intervals) {
        t += d;
        r.AddPulse(t);
    }
    return r;
}

} // namespace

TEST(TRateEstimator, FirstPulseOnlyRecordsTheTick)
{
    TRateEstimator r;
    EXPECT_FALSE(r.AddPulse(1234));
    EXPECT_EQ(r.LastPulseTick(), 1234u);
    // No interval exists yet, so the sum is empty.
    EXPECT_EQ(r.Sum().n, 0u);
    EXPECT_TRUE(r.AddPulse(1334));
    EXPECT_EQ(r.FIntervalIndex(), 1); // right after a clear the first interval lands in slot 1
    EXPECT_EQ(r.FIntervals()[1], 100u);
}

TEST(TRateEstimator, RatesFromEvenIntervals)
{
    struct Case {
        std::uint32_t interval;
        float rate;
    };
    for (Case c : {Case{1000, 3600.0f}, Case{500, 7200.0f}}) {
        TRateEstimator r = Feed({c.interval, c.interval, c.interval, c.interval, c.interval, c.interval, c.interval,
                                 c.interval, c.interval, c.interval});
        EXPECT_EQ(r.Sum().n, 10u);
        // Ten gaps of 1000 give S 10000 and n 10, a mean of 1000, so 3600000 / 1000 = 3600. Gaps
        // of 500 halve the mean and double the rate to 7200.
        EXPECT_FLOAT_EQ(TRateEstimator::Rate(3600000, r.Sum()), c.rate);
    }
}

TEST(TRateEstimator, RingKeepsTheLastTenIntervals)
{
    // Eleven intervals: the first (a very long one) is overwritten.
    TRateEstimator r = Feed({100000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000});
    EXPECT_EQ(r.Sum().n, 10u);
    // The eleventh gap goes into slot 1, where the 100000 one was, so S is ten times 1000 and the
    // index points at slot 1.
    EXPECT_EQ(r.Sum().S, 10000u);
    EXPECT_EQ(r.FIntervalIndex(), 1);
}

TEST(TRateEstimator, ZeroIntervalEmptiesItsSlot)
{
    TRateEstimator r = Feed({1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000});
    // A zero gap clears the slot it lands on instead of counting as an interval, so of ten
    // 1000-tick slots one empties: n 9, S 9000.
    r.AddPulse(r.LastPulseTick()); // two pulses within one tick
    EXPECT_EQ(r.Sum().n, 9u);
    EXPECT_EQ(r.Sum().S, 9000u);
}

TEST(TRateEstimator, IntervalsSurviveTheTickWrapAround)
{
    // The start lies 0x1000 ticks before the 32-bit wrap, so the fifth gap spans it and is still
    // stored as 1000.
    TRateEstimator r = Feed({1000, 1000, 1000, 1000, 1000, 1000}, 0xFFFFF000u);
    EXPECT_EQ(r.Sum().n, 6u);
    EXPECT_EQ(r.Sum().S, 6000u);
    EXPECT_FLOAT_EQ(TRateEstimator::Rate(3600000, r.Sum()), 3600.0f);
}

TEST(TRateEstimator, LargeMultipliersDoNotOverflow)
{
    TRateEstimator r = Feed({1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000});
    // 2147483647 * 10 leaves 32 bits; the rate is still the multiplier over the mean.
    EXPECT_FLOAT_EQ(TRateEstimator::Rate(2147483647, r.Sum()), 2147483647.0f / 1000.0f);
    // A negative multiplier gives a negative rate, and zero gives exactly zero.
    EXPECT_LT(TRateEstimator::Rate(-3600000, r.Sum()), 0.0f);
    EXPECT_EQ(TRateEstimator::Rate(0, r.Sum()), 0.0f);
}

TEST(TRateEstimator, ClearingTheRingKeepsTheLastPulse)
{
    TRateEstimator r = Feed({1000, 1000});
    const std::uint32_t last = r.LastPulseTick();
    // ClearRing empties the slots and resets the index to 0 but keeps the last tick.
    // ForgetLastPulse then makes the next pulse a first pulse again.
    r.ClearRing();
    EXPECT_EQ(r.Sum().n, 0u);
    EXPECT_EQ(r.FIntervalIndex(), 0);
    EXPECT_EQ(r.LastPulseTick(), last);
    r.ForgetLastPulse();
    EXPECT_FALSE(r.AddPulse(last + 10));
}
