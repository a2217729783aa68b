#include "net/MqttPayloads.h"
#include "net/TMqttPublisher.h"
#include "tests/EventLoop.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {

TEST(MqttPayloadsTest, TimesAreLocalWithTheirOffset)
{
    const std::pair<TWallTime, const char*> cases[] = {
        {{0, 0}, "1970-01-01T00:00:00+00:00"},
        {{1'709'164'800, 3600}, "2024-02-29T01:00:00+01:00"},       // a leap day
        {{1'709'164'799, -19800}, "2024-02-28T18:29:59-05:30"},     // half-hour offset, the day before
        {{1'798'761'599, 0}, "2026-12-31T23:59:59+00:00"},
        {{-1, 0}, "1969-12-31T23:59:59+00:00"},
    };
    for (const auto& [t, text] : cases)
        EXPECT_EQ(IsoTime(t), text);
}

TEST(MqttPayloadsTest, PayloadsAreJsonWithTheProtocolsWord)
{
    const TWallTime t{1'800'000'000, 3600};
    EXPECT_EQ(EventPayload(12, 0, "\"0\"", t),
              "{\"seq\":12,\"count\":0,\"event\":\"\\\"0\\\"\",\"time\":\"2027-01-15T09:00:00+01:00\"}");
    TMqttStateFields state;
    state.Count = 1234;
    state.Rate = 3600.0 / 7;
    state.GaugeRate = 3600.0 / 7;
    state.Running = true;
    state.Zone = TRateZone::Low;
    state.Time = t;
    EXPECT_EQ(StatePayload(state), "{\"count\":1234,\"rate\":514.29,\"gaugeRate\":514.29,\"running\":true,"
                                   "\"zone\":\"low\",\"time\":\"2027-01-15T09:00:00+01:00\"}");
    state = TMqttStateFields{-1, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), false,
                       TRateZone::None, t, std::nullopt};
    EXPECT_EQ(StatePayload(state).rfind(
                  "{\"count\":-1,\"rate\":0.00,\"gaugeRate\":0.00,\"running\":false,\"zone\":\"none\",\"time\"", 0),
              0u);
    EXPECT_EQ(JsonString(std::string("a\\b\n\x01", 5)), "\"a\\\\b\\u000a\\u0001\"");
}

// The measured rate goes beyond the gauge's scale, which the gauge's rate
// does not; the shift in progress comes with its target and what it expects
// by now, or nulls without a target. Numbers keep their full stop under any
// locale.
TEST(MqttPayloadsTest, StateCarriesBothRatesAndTheShift)
{
    TMqttStateFields state;
    state.Count = 7;
    state.Rate = 18000;
    state.GaugeRate = 10000;
    state.Running = true;
    state.Zone = TRateZone::High;
    state.Time = {1'800'000'000, 3600};
    state.Shift = TMqttShift{"06:00-14:00", {1'799'996'400, 3600}, 230, 480, 180};
    const std::string expected = "{\"count\":7,\"rate\":18000.00,\"gaugeRate\":10000.00,\"running\":true,"
                                 "\"zone\":\"high\",\"shift\":\"06:00-14:00\",\"shiftStart\":\"2027-01-15T08:00:00+01:00\","
                                 "\"shiftCount\":230,\"target\":480,\"expected\":180,"
                                 "\"time\":\"2027-01-15T09:00:00+01:00\"}";
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);
        if (!std::setlocale(LC_ALL, locale))
            ADD_FAILURE() << "locale " << locale << " is not installed";
        EXPECT_EQ(StatePayload(state), expected);
    }
    std::setlocale(LC_ALL, before.c_str());
    state.Shift->Target.reset();
    EXPECT_NE(StatePayload(state).find(",\"target\":null,\"expected\":null,"), std::string::npos);
}

TEST(MqttPayloadsTest, TopicPrefixes)
{
    EXPECT_EQ(DefaultTopicPrefix("hall-2", "piececount"), "piececount/hall-2/piececount");
    EXPECT_EQ(DefaultTopicPrefix("a+b#c/d", ""), "piececount/a_b_c_d/unknown");
    for (const char* good : {"piececount/x/y", "plant", "a b/c"})
        EXPECT_TRUE(ValidTopicPrefix(good)) << good;
    for (const char* bad : {"", "plant/+", "plant/#", "plant/"})
        EXPECT_FALSE(ValidTopicPrefix(bad)) << bad;
}

TEST(MqttPublisherTest, StatesGoOutAtMostFiveTimesASecondWithTheNewestValues)
{
    TTempFolder dir;
    TMqttOptions o;
    o.Host = "127.0.0.1";
    o.Port = 1; // nobody listens: the states wait, the throttle is what is seen
    o.Prefix = "t";
    TMqttPublisher p(o, dir.Path() / "outbox");
    for (int i = 1; i <= 50; ++i)
        p.OnPiece(i, static_cast<std::uint32_t>(i));
    EXPECT_EQ(p.StatesSent(), 1); // the first at once, the rest wait for the gap
    EXPECT_TRUE(PumpUntil([&] { return p.StatesSent() == 2; }));
    p.OnEvent("START", 50);
    EXPECT_EQ(p.Waiting(), 1u);
}

} // namespace
