#include "shift/TShiftPace.h"
#include "tests/shift/ShiftTestClock.h"

#include <gtest/gtest.h>

namespace {

class ShiftPaceTest : public ::testing::Test {
protected:
    TShiftPace Pace(const char* starts = TShiftTimes::Default, TShiftTargets targets = TShiftTargets(480, {}))
    {
        return TShiftPace(*TShiftTimes::Parse(starts), std::move(targets), t.Clock());
    }
    void Pieces(TShiftPace& pace, int n)
    {
        for (int i = 0; i < n; ++i)
            pace.OnPiece(i, 0);
    }
    TShiftTestClock t;
};

using C = TShiftTestClock;

} // namespace

// The target spread evenly over the shift: nothing expected at its start,
// half at its middle, all but the last step just before its end; then the
// next shift starts from 0.
TEST_F(ShiftPaceTest, ExpectedAtStartMiddleAndEnd)
{
    struct Case {
        std::int64_t now;
        std::size_t index;
        std::int64_t expected;
    };
    const Case cases[] = {
        {C::Cet(2026, 12, 11, 6, 0), 0, 0},         {C::Cet(2026, 12, 11, 6, 0, 59), 0, 0},
        {C::Cet(2026, 12, 11, 6, 1), 0, 1},                                              // 480 in 8 h: one a minute
        {C::Cet(2026, 12, 11, 10, 0), 0, 240},                                           // the middle
        {C::Cet(2026, 12, 11, 13, 59, 59), 0, 479}, {C::Cet(2026, 12, 11, 14, 0), 1, 0}, // the next shift
    };
    TShiftPace pace = Pace();
    for (const Case& c : cases) {
        t.now = c.now;
        const TShiftState s = pace.Now();
        EXPECT_EQ(s.Index, c.index) << c.now;
        EXPECT_EQ(s.Expected, c.expected) << c.now;
        EXPECT_EQ(s.Target, 480);
    }

    t.now = C::Cet(2026, 12, 11, 9, 0);
    TShiftPace counting = Pace();
    Pieces(counting, 200);
    TShiftState s = counting.Now();
    EXPECT_EQ(s.Name, "06:00-14:00");
    EXPECT_EQ(s.BeginUtcMs, C::Cet(2026, 12, 11, 6, 0));
    EXPECT_EQ(s.EndUtcMs, C::Cet(2026, 12, 11, 14, 0));
    EXPECT_EQ(s.Count, 200);
    EXPECT_EQ(s.Expected, 180);
    EXPECT_EQ(s.Difference(), 20);
    t.now = C::Cet(2026, 12, 11, 13, 59, 59);
    Pieces(counting, 100);
    EXPECT_EQ(counting.Now().Difference(), 300 - 479);
    t.now = C::Cet(2026, 12, 11, 14, 0);
    EXPECT_EQ(counting.Now().Count, 0);
    Pieces(counting, 3);
    s = counting.Now();
    EXPECT_EQ(s.Name, "14:00-22:00");
    EXPECT_EQ(s.Count, 3);
    EXPECT_EQ(s.Difference(), 3);
}

// The night shift runs past midnight: after midnight it is still the shift
// that began the evening before, and its pieces stay together.
TEST_F(ShiftPaceTest, AShiftAcrossMidnightIsOneShift)
{
    t.now = C::Cet(2026, 12, 11, 23, 0);
    TShiftPace pace = Pace();
    Pieces(pace, 50);
    t.now = C::Cet(2026, 12, 12, 2, 0); // half of 22:00-06:00
    Pieces(pace, 150);
    const TShiftState s = pace.Now();
    EXPECT_EQ(s.Index, 2u);
    EXPECT_EQ(s.Name, "22:00-06:00");
    EXPECT_EQ(s.BeginUtcMs, C::Cet(2026, 12, 11, 22, 0));
    EXPECT_EQ(s.EndUtcMs, C::Cet(2026, 12, 12, 6, 0));
    EXPECT_EQ(s.Count, 200);
    EXPECT_EQ(s.Expected, 240);

    // A plan of one shift: it runs from its start to the same time the next day.
    t.now = C::Cet(2026, 12, 12, 5, 0);
    TShiftPace day = Pace("07:00", TShiftTargets(2400, {}));
    const TShiftState d = day.Now();
    EXPECT_EQ(d.BeginUtcMs, C::Cet(2026, 12, 11, 7, 0));
    EXPECT_EQ(d.EndUtcMs, C::Cet(2026, 12, 12, 7, 0));
    EXPECT_EQ(d.Expected, 2200);
}

// On the days the clocks change, a shift over the change is an hour shorter
// (spring) or longer (autumn), and its target is spread over the hours that
// are really worked.
TEST_F(ShiftPaceTest, DaylightSavingDaysSpreadTheTargetOverTheTrueHours)
{
    struct Case {
        const char* what;
        std::int64_t now;
        std::int64_t begin, end;
        std::int64_t expected;
    };
    const Case cases[] = {
        // 22:00 CET to 06:00 CEST: 7 hours; at 03:30 CEST 4.5 of them have passed.
        {"spring night", C::Cest(2026, 3, 29, 3, 30), C::Cet(2026, 3, 28, 22, 0), C::Cest(2026, 3, 29, 6, 0),
         700 * 9 / 14},
        {"spring morning", C::Cest(2026, 3, 29, 10, 0), C::Cest(2026, 3, 29, 6, 0), C::Cest(2026, 3, 29, 14, 0), 350},
        // 22:00 CEST to 06:00 CET: 9 hours; at 02:30 CET 5.5 of them have passed.
        {"autumn night", C::Cet(2026, 10, 25, 2, 30), C::Cest(2026, 10, 24, 22, 0), C::Cet(2026, 10, 25, 6, 0),
         700 * 11 / 18},
        {"autumn, the first 02:30", C::Cest(2026, 10, 25, 2, 30), C::Cest(2026, 10, 24, 22, 0),
         C::Cet(2026, 10, 25, 6, 0), 700 * 9 / 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.now = c.now;
        TShiftPace pace = Pace(TShiftTimes::Default, TShiftTargets(700, {}));
        const TShiftState s = pace.Now();
        EXPECT_EQ(s.BeginUtcMs, c.begin);
        EXPECT_EQ(s.EndUtcMs, c.end);
        EXPECT_EQ(s.Expected, c.expected);
    }

    // A shift that starts in the skipped hour starts when the clock has gone on.
    t.now = C::Cest(2026, 3, 29, 4, 0);
    TShiftPace skipped = Pace("02:30,14:30");
    EXPECT_EQ(skipped.Now().BeginUtcMs, C::Cest(2026, 3, 29, 3, 30));
}

// Without a target, or with one of 0, nothing is expected and there is no
// difference; the shift's count goes on all the same.
TEST_F(ShiftPaceTest, ATargetOfZeroIsNoTarget)
{
    t.now = C::Cet(2026, 12, 11, 10, 0);
    for (const TShiftTargets& targets : {TShiftTargets(), TShiftTargets(0, {}), TShiftTargets(-480, {0, 0, 0})}) {
        TShiftPace pace = Pace(TShiftTimes::Default, targets);
        Pieces(pace, 7);
        const TShiftState s = pace.Now();
        EXPECT_FALSE(s.Target);
        EXPECT_EQ(s.Expected, 0);
        EXPECT_EQ(s.Difference(), 0);
        EXPECT_EQ(s.Count, 7);
        EXPECT_EQ(pace.NextChangeUtcMs(), C::Cet(2026, 12, 11, 14, 0));
    }
    // A target per shift: only the night shift has one.
    TShiftPace night = Pace(TShiftTimes::Default, TShiftTargets(0, {0, 0, 160}));
    EXPECT_FALSE(night.Now().Target);
    t.now = C::Cet(2026, 12, 11, 23, 0);
    EXPECT_EQ(night.Now().Target, 160);
    EXPECT_EQ(night.Now().Expected, 20);
}

// The readout changes without a piece when the expected count steps or the
// shift ends: the next such moment is exact.
TEST_F(ShiftPaceTest, NextChangeIsTheExpectedCountsNextStep)
{
    t.now = C::Cet(2026, 12, 11, 6, 0, 30);
    TShiftPace pace = Pace(TShiftTimes::Default, TShiftTargets(7, {}));
    const std::int64_t next = pace.NextChangeUtcMs();
    EXPECT_EQ(pace.Now().Expected, 0);
    t.now = next - 1;
    EXPECT_EQ(pace.Now().Expected, 0);
    t.now = next;
    EXPECT_EQ(pace.Now().Expected, 1);
    EXPECT_EQ(next, C::Cet(2026, 12, 11, 6, 0) + (8 * 3600000LL + 6) / 7);

    // With the whole target expected, the shift's end is next.
    TShiftPace huge = Pace(TShiftTimes::Default, TShiftTargets(2147483647, {}));
    t.now = C::Cet(2026, 12, 11, 13, 59, 59);
    EXPECT_EQ(huge.Now().Expected, std::int64_t{2147483647} * (8 * 3600000LL - 1000) / (8 * 3600000LL));
    EXPECT_LE(huge.NextChangeUtcMs(), t.now + 1);
}

// The record's count of the shift in progress takes the place of what the
// model heard since it started; a count for another shift is ignored. A new
// plan keeps the count of a shift that begins at the same moment.
TEST_F(ShiftPaceTest, SeedAndANewPlan)
{
    t.now = C::Cet(2026, 12, 11, 10, 0);
    TShiftPace pace = Pace();
    Pieces(pace, 5);
    pace.Seed(C::Cet(2026, 12, 10, 6, 0), 1000);
    EXPECT_EQ(pace.Now().Count, 5);
    pace.Seed(C::Cet(2026, 12, 11, 6, 0), 230);
    EXPECT_EQ(pace.Now().Count, 230);
    Pieces(pace, 1);
    EXPECT_EQ(pace.Now().Count, 231);

    pace.SetTimes(*TShiftTimes::Parse("06:00,18:00"));
    EXPECT_EQ(pace.Now().Count, 231);
    EXPECT_EQ(pace.Now().EndUtcMs, C::Cet(2026, 12, 11, 18, 0));
    EXPECT_EQ(pace.Now().Expected, 160);
    pace.SetTimes(*TShiftTimes::Parse("08:00,20:00"));
    EXPECT_EQ(pace.Now().Count, 0);
    EXPECT_EQ(pace.Now().Name, "08:00-20:00");
}
