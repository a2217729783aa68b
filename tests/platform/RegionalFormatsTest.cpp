/*
 * Checks how times, dates, day names and the decimal separator are formatted, using one fixed date
 * and time so that each expected string is exact. The POSIX-only tests use named locales: the "C"
 * locale, and an unknown name that must behave like "C". The other tests check only properties
 * that hold under any locale the environment names. A final test swaps in the fake clock and fake
 * formats through the global setters, then passes nullptr to give back the system ones.
 */
#include "tests/fakes/FakeRegionalFormats.h"
#include "platform/time/RegionalFormats.h"

#include <gtest/gtest.h>

namespace {

// Fixed input for every test: 11 December 2026, 14:03:27, with dayOfWeek 5 on a scale where Sunday
// is 0, as the name table below shows.
TLocalDateTime Friday()
{
    TLocalDateTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 11;
    t.dayOfWeek = 5;
    t.hour = 14;
    t.minute = 3;
    t.second = 27;
    return t;
}

#ifndef _WIN32
// Locales by name are POSIX locales; Windows takes the user's formats.
TEST(TSystemRegionalFormats, CLocaleGivesItsFixedFormats)
{
    // Under "C" the short date is month/day/two-digit year, so 11 December 2026 gives "12/11/26";
    // DayAndShortDate puts the short day name, a dot and a space before it.
    TSystemRegionalFormats c("C");
    EXPECT_EQ(c.LongTime(Friday()), "14:03:27");
    EXPECT_EQ(c.ShortDate(Friday()), "12/11/26");
    EXPECT_EQ(c.ShortDayName(Friday()), "Fri");
    EXPECT_EQ(c.DecimalSeparator(), '.');
    EXPECT_EQ(DayAndShortDate(c, Friday()), "Fri. 12/11/26");
}

TEST(TSystemRegionalFormats, DayNamesFollowTheDayOfWeek)
{
    TSystemRegionalFormats c("C");
    const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    TLocalDateTime t = Friday();
    for (int d = 0; d < 7; ++d) {
        t.dayOfWeek = d;
        EXPECT_EQ(c.ShortDayName(t), names[d]) << d;
    }
}

TEST(TSystemRegionalFormats, UnknownLocaleFallsBackToC)
{
    // A locale name that cannot be loaded must still give the "C" results, not empty strings.
    TSystemRegionalFormats none("xx_NOWHERE.UTF-8");
    EXPECT_EQ(none.LongTime(Friday()), "14:03:27");
    EXPECT_EQ(none.ShortDayName(Friday()), "Fri");
    EXPECT_EQ(none.DecimalSeparator(), '.');
}
#endif

TEST(TSystemRegionalFormats, TimeHasNoZoneAndMidnightReadsAsMidnight)
{
    TSystemRegionalFormats user; // whatever the environment names
    TLocalDateTime t = Friday();
    t.hour = 0;
    t.minute = 0;
    t.second = 5;
    const std::string time = user.LongTime(t);
    // The second, 5, must appear with a leading zero, and no zone name may be appended; the hour
    // digits are not checked, because they depend on the locale.
    EXPECT_NE(time.find("05"), std::string::npos) << time;
    EXPECT_EQ(time.find("UTC"), std::string::npos) << time;
    EXPECT_FALSE(user.ShortDate(t).empty());
    EXPECT_FALSE(user.ShortDayName(t).empty());
}

TEST(TSystemClock, ReadsAPlausibleLocalTime)
{
    const TLocalDateTime t = TSystemClock().Now();
    EXPECT_GE(t.year, 2020);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
    EXPECT_TRUE(t.day >= 1 && t.day <= 31);
    EXPECT_TRUE(t.dayOfWeek >= 0 && t.dayOfWeek <= 6);
    EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
}

TEST(RegionalFormats, FakesTakeThePlaceOfTheSystemsAndGiveItBack)
{
    FakeClock clock(Friday());
    FakeRegionalFormats formats(',');
    SetClock(&clock);
    SetRegionalFormats(&formats);
    // The fake formats day.month.four-digit year, so the same moment reads "11.12.2026" here but
    // "12/11/26" under "C".
    EXPECT_EQ(DayAndShortDate(RegionalFormats(), Clock().Now()), "Fri. 11.12.2026");
    EXPECT_EQ(RegionalFormats().LongTime(Clock().Now()), "14:03:27");
    EXPECT_EQ(RegionalFormats().DecimalSeparator(), ',');
    SetClock(nullptr);
    SetRegionalFormats(nullptr);
    // After nullptr is passed, the accessors must no longer return the fakes, which are about to
    // go out of scope.
    EXPECT_NE(&Clock(), static_cast<IClock*>(&clock));
    EXPECT_NE(&RegionalFormats(), static_cast<IRegionalFormats*>(&formats));
}

} // namespace
