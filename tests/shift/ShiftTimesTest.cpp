#include "shift/TLocalClock.h"
#include "shift/TShiftTargets.h"
#include "shift/TShiftTimes.h"
#include "tests/shift/ShiftTestClock.h"

#include <gtest/gtest.h>

// Shift starts as the setting Shifts and the dialog take them: the wrong
// entry is named, so the user sees what to mend.
TEST(ShiftTimes, ParseTakesStartsAndNamesTheWrongEntry)
{
    struct Case {
        const char* text;
        std::vector<int> starts; // empty: refused
        const char* wrong;
    };
    const Case cases[] = {
        {"06:00,14:00,22:00", {360, 840, 1320}, ""},
        {" 22:00 , 6:00,14:00,", {360, 840, 1320}, ""}, // sorted, blanks and an empty entry skipped
        {"07:30,07:30", {450}, ""},
        {"00:00", {0}, ""},
        {"23:59", {1439}, ""},
        {"06:00;14:00", {}, "06:00;14:00"},
        {"06:00,24:00", {}, "24:00"},
        {"06:00,14:60", {}, "14:60"},
        {"06:00,14:0", {}, "14:0"},
        {"06:00,+6:00", {}, "+6:00"},
        {"06:00,006:00", {}, "006:00"},
        {"6", {}, "6"},
        {"", {}, ""},
        {" , ", {}, " , "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string wrong = "untouched";
        const auto times = TShiftTimes::Parse(c.text, &wrong);
        if (c.starts.empty()) {
            EXPECT_FALSE(times);
            EXPECT_EQ(wrong, c.wrong);
        } else {
            ASSERT_TRUE(times);
            EXPECT_EQ(times->Starts(), c.starts);
            EXPECT_EQ(wrong, "untouched");
        }
    }
    const TShiftTimes plan = *TShiftTimes::Parse("22:00,6:00,14:00");
    EXPECT_EQ(plan.Text(), "06:00,14:00,22:00");
    EXPECT_EQ(plan.Name(0), "06:00-14:00");
    EXPECT_EQ(plan.Name(2), "22:00-06:00");
    EXPECT_EQ(TShiftTimes::Defaults(), plan);
}

// A target of 0, below 0 or beyond 2^31 - 1 is missing; a list entry that is
// missing takes the common target.
TEST(ShiftTargets, MissingTargetsAndTheListFallBackToTheCommonOne)
{
    for (const std::int64_t bad : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{-2147483648LL},
                                   std::int64_t{2147483648LL}, std::int64_t{4294967296LL}})
        EXPECT_FALSE(TShiftTargets::Valid(bad)) << bad;
    EXPECT_EQ(TShiftTargets::Valid(1), 1);
    EXPECT_EQ(TShiftTargets::Valid(2147483647), 2147483647);

    std::string wrong;
    const auto list = TShiftTargets::ParseList(" 500 ,,0, 300,", &wrong);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ((*list)[0], 500);
    EXPECT_FALSE((*list)[1]);
    EXPECT_FALSE((*list)[2]);
    EXPECT_EQ((*list)[3], 300);
    EXPECT_EQ(TShiftTargets::ListText(*list), "500,,,300");
    for (const char* bad : {"500,-1", "500,12x", "2147483648", "99999999999", "1e3"}) {
        EXPECT_FALSE(TShiftTargets::ParseList(bad, &wrong)) << bad;
        EXPECT_NE(std::string(bad).find(wrong), std::string::npos) << bad;
    }
    EXPECT_TRUE(TShiftTargets::ParseList("")->empty());

    const TShiftTargets targets(480, *list);
    EXPECT_EQ(targets.For(0), 500);
    EXPECT_EQ(targets.For(1), 480);
    EXPECT_EQ(targets.For(2), 480);
    EXPECT_EQ(targets.For(3), 300);
    EXPECT_EQ(targets.For(7), 480);
    const TShiftTargets none(0, {std::nullopt, 200});
    EXPECT_FALSE(none.For(0));
    EXPECT_EQ(none.For(1), 200);
    EXPECT_TRUE(none.Any(2));
    EXPECT_FALSE(none.Any(1));
    EXPECT_FALSE(TShiftTargets(-5, {}).Any(3));
}

// Local times around the changes of daylight-saving time: a time the clock
// skips lands after the change, one that comes twice is its second coming.
TEST(LocalClock, LocalTimesAroundTheChanges)
{
    TShiftTestClock t;
    const TLocalClock clock = t.Clock();
    const auto local = [](int mo, int d, int h, int mi) {
        return TShiftTestClock::UtcMs(2026, mo, d, h, mi); // the wall-clock time, read as if it were UTC
    };
    EXPECT_EQ(clock.UtcMs(local(12, 11, 14, 0)), TShiftTestClock::Cet(2026, 12, 11, 14, 0));
    EXPECT_EQ(clock.UtcMs(local(7, 1, 6, 0)), TShiftTestClock::Cest(2026, 7, 1, 6, 0));
    EXPECT_EQ(clock.UtcMs(local(3, 29, 1, 59)), TShiftTestClock::Cet(2026, 3, 29, 1, 59));
    EXPECT_EQ(clock.UtcMs(local(3, 29, 2, 30)), TShiftTestClock::Cest(2026, 3, 29, 3, 30));
    EXPECT_EQ(clock.UtcMs(local(3, 29, 3, 0)), TShiftTestClock::Cest(2026, 3, 29, 3, 0));
    EXPECT_EQ(clock.UtcMs(local(10, 25, 2, 30)), TShiftTestClock::Cet(2026, 10, 25, 2, 30));
    EXPECT_EQ(clock.UtcMs(local(10, 25, 1, 59)), TShiftTestClock::Cest(2026, 10, 25, 1, 59));
    EXPECT_EQ(clock.UtcMs(local(10, 25, 3, 0)), TShiftTestClock::Cet(2026, 10, 25, 3, 0));
    EXPECT_EQ(clock.LocalDay(TShiftTestClock::Cet(2026, 12, 11, 23, 59)), TShiftTestClock::Days(2026, 12, 11));
    EXPECT_EQ(clock.LocalDay(TShiftTestClock::Cet(2026, 12, 12, 0, 0)), TShiftTestClock::Days(2026, 12, 12));
}
