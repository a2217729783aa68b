#include "net/MqttPayloads.h"
#include "net/TMqttPublisher.h"
#include "tests/EventLoop.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(StatePayload(1234, 3600.0 / 7, true, TRateZone::Low, t),
              "{\"count\":1234,\"rate\":514.29,\"running\":true,\"zone\":\"low\",\"time\":\"2027-01-15T09:00:00+01:00\"}");
    EXPECT_EQ(StatePayload(-1, std::numeric_limits<double>::infinity(), false, TRateZone::None, t).substr(0, 60),
              "{\"count\":-1,\"rate\":0.00,\"running\":false,\"zone\":\"none\",\"time\"");
    EXPECT_EQ(JsonString(std::string("a\\b\n\x01", 5)), "\"a\\\\b\\u000a\\u0001\"");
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
