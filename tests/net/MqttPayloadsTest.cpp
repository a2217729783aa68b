/*
 * Tests the text the MQTT payload functions produce and the publisher's state throttle. Times
 * become ISO 8601 local times with their UTC offset. Events and states become JSON with rates
 * fixed at two decimals. Control bytes and bytes that are not UTF-8 are escaped or replaced, and
 * topic prefixes are built and checked. The locale tests switch the process's C and C++ global
 * locales with TUnderLocale, compare each payload with the one built under the starting locale,
 * and parse it with Qt's JSON reader. The publisher test points at a port where nobody listens, so
 * the throttle alone decides how many states are sent.
 */
#include "net/JsonObject.h"
#include "net/MqttPayloads.h"
#include "net/TMqttPublisher.h"
#include "net/TOutbox.h"
#include "tests/EventLoop.h"
#include "tests/platform/TempFolder.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale>

namespace {

// The C and C++ locales of `name` while it lives.
class TUnderLocale {
public:
    // setlocale with nullptr only reads the current name; it is copied into a std::string because
    // the next setlocale call may overwrite the returned text.
    explicit TUnderLocale(const char* name)
        : old_(std::setlocale(LC_ALL, nullptr))
        , oldCpp_(std::locale())
    {
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
        // The C++ locale is switched only once the C locale accepted the name, because
        // std::locale(name) throws for a name that is not installed.
        if (ok_)
            std::locale::global(std::locale(name));
    }
    ~TUnderLocale()
    {
        std::setlocale(LC_ALL, old_.c_str());
        std::locale::global(oldCpp_);
    }
    bool Ok() const { return ok_; }

private:
    std::string old_;
    std::locale oldCpp_;
    bool ok_ = false;
};

TEST(MqttPayloadsTest, TimesAreLocalWithTheirOffset)
{
    // Each wall time pairs seconds since the epoch with an offset in seconds, e.g. 1'709'164'800
    // is 2024-02-29T00:00 UTC, and +3600 shows it as 01:00+01:00.
    const std::pair<TWallTime, const char*> cases[] = {
        {{0, 0}, "1970-01-01T00:00:00+00:00"},
        {{1'709'164'800, 3600}, "2024-02-29T01:00:00+01:00"},   // a leap day
        {{1'709'164'799, -19800}, "2024-02-28T18:29:59-05:30"}, // half-hour offset, the day before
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
    // 3600/7 = 514.2857… is written rounded to two decimals as 514.29, for both the measured and
    // the gauge's rate.
    EXPECT_EQ(StatePayload({1234, 3600.0 / 7, true, TRateZone::Low, t, 3600.0 / 7}),
              "{\"count\":1234,\"rate\":514.29,\"gaugeRate\":514.29,\"running\":true,\"zone\":\"low\","
              "\"time\":\"2027-01-15T09:00:00+01:00\"}");
    // Infinite and NaN rates come out as 0.00, since JSON has no such numbers; only the prefix is
    // compared, as the time follows.
    EXPECT_EQ(
        StatePayload({-1, std::numeric_limits<double>::infinity(), false, TRateZone::None, t,
                      std::numeric_limits<double>::quiet_NaN()})
            .rfind("{\"count\":-1,\"rate\":0.00,\"gaugeRate\":0.00,\"running\":false,\"zone\":\"none\",\"time\"", 0),
        0u);
    EXPECT_EQ(JsonString(std::string("a\\b\n\x01", 5)), "\"a\\\\b\\u000a\\u0001\"");
    // Bytes of a damaged word that are no UTF-8 would make the whole message unreadable.
    EXPECT_EQ(JsonString("\xC3\xA4\xFF\xC3"), "\"\xC3\xA4\xEF\xBF\xBD\xEF\xBF\xBD\"");
    // The run identity is appended as 16 lower-case hex digits, zero-padded.
    EXPECT_EQ(
        EventPayload(5, 1, "=", t, 0x00c0ffee00000001u),
        "{\"seq\":5,\"count\":1,\"event\":\"=\",\"time\":\"2027-01-15T09:00:00+01:00\",\"run\":\"00c0ffee00000001\"}");
    // A time from a damaged record stays an ISO 8601 time.
    EXPECT_EQ(IsoTime({INT64_MAX, INT32_MAX}), "9999-12-31T23:59:59+23:59");
}

TEST(MqttPayloadsTest, EveryPayloadIsTheSameJsonUnderEveryLocale)
{
    // An offset of -9000 seconds is -02:30, so the times also carry a half-hour offset.
    const TWallTime t{1'800'000'000, -9000};
    // A lambda, so the same payloads are built again under each locale.
    const auto payloads = [&] {
        return std::vector<std::string>{
            StatePayload({1234, 3600.0 / 7, true, TRateZone::Low, t}),
            StatePayload({-5, 10000.0, false, TRateZone::High, t}),
            EventPayload(TOutbox::MaxSeq, 1'234'567, "=", t),
            EventPayload(3, 0, "\"0\"", t, 0x0123456789abcdefu),
        };
    };
    const std::vector<std::string> inC = payloads();
    // Under the starting locale the rate has no grouping separator and a point for decimals.
    EXPECT_NE(inC[1].find("\"rate\":10000.00,"), std::string::npos) << inC[1];
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(name);
        TUnderLocale locale(name);
        // GTEST_SKIP ends the whole test, so a missing first locale also leaves the second
        // untried.
        if (!locale.Ok())
            GTEST_SKIP() << name << " is not installed: scripts/install-deps --tests";
        ASSERT_STREQ(std::localeconv()->decimal_point, ","); // where printf writes 10000,00
        const std::vector<std::string> here = payloads();
        EXPECT_EQ(here, inC);
        for (const std::string& p : here) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(p), &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << p;
            EXPECT_TRUE(doc.isObject()) << p;
        }
        const QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(here[0])).object();
        EXPECT_DOUBLE_EQ(state["rate"].toDouble(), 514.29);
        EXPECT_EQ(state["count"].toInt(), 1234);
        const QJsonObject event = QJsonDocument::fromJson(QByteArray::fromStdString(here[2])).object();
        EXPECT_EQ(static_cast<std::uint64_t>(event["seq"].toDouble()), TOutbox::MaxSeq); // exact in a double
        EXPECT_EQ(event["count"].toInt(), 1'234'567);
    }
}

// The measured rate goes beyond the gauge's scale, which the gauge's rate
// does not; the shift in progress comes with its target and what it expects
// by now, or nulls without a target, under every locale.
TEST(MqttPayloadsTest, StateCarriesBothRatesAndTheShift)
{
    // The measured rate of 18000 is beyond the gauge's scale, while the gauge rate is 10000.
    TCountState state{7, 18000, true, TRateZone::High, {1'800'000'000, 3600}, 10000};
    // The shift started 3600 seconds before the state's time, hence 08:00+01:00; 230 made, 480
    // targeted, 180 expected by now.
    state.Shift = TMqttShift{"06:00-14:00", {1'799'996'400, 3600}, 230, 480, 180};
    const std::string expected =
        "{\"count\":7,\"rate\":18000.00,\"gaugeRate\":10000.00,\"running\":true,"
        "\"zone\":\"high\",\"shift\":\"06:00-14:00\",\"shiftStart\":\"2027-01-15T08:00:00+01:00\","
        "\"shiftCount\":230,\"target\":480,\"expected\":180,"
        "\"time\":\"2027-01-15T09:00:00+01:00\"}";
    EXPECT_EQ(StatePayload(state), expected);
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(name);
        TUnderLocale locale(name);
        if (!locale.Ok())
            GTEST_SKIP() << name << " is not installed: scripts/install-deps --tests";
        EXPECT_EQ(StatePayload(state), expected);
    }
    // Without a target, both target and expected are written as JSON null.
    state.Shift->Target.reset();
    EXPECT_NE(StatePayload(state).find(",\"target\":null,\"expected\":null,"), std::string::npos);
}

TEST(MqttPayloadsTest, TopicPrefixes)
{
    EXPECT_EQ(DefaultTopicPrefix("hall-2", "piececount"), "piececount/hall-2/piececount");
    // '+', '#' and '/' in the host become '_', and an empty program name becomes "unknown".
    EXPECT_EQ(DefaultTopicPrefix("a+b#c/d", ""), "piececount/a_b_c_d/unknown");
    // A tab and the stray byte 0xFF become '_', while valid UTF-8 such as ä is kept.
    EXPECT_EQ(DefaultTopicPrefix("h\tx\xFF", "Z\xC3\xA4hler"), "piececount/h_x_/Z\xC3\xA4hler");
    const std::string longName(300, 'n');
    // Even from 300-byte names the default prefix passes the check, so it stays within the
    // 200-byte limit.
    EXPECT_EQ(TopicPrefixProblem(DefaultTopicPrefix(longName, longName)), "");
    for (const char* good : {"piececount/x/y", "plant", "a b/c", "Halle \xC3\xA4/Linie 7", "a//b", "x$"})
        EXPECT_EQ(TopicPrefixProblem(good), "") << good;
    const std::pair<std::string, const char*> bad[] = {
        {"", "is empty"},
        {"plant/+", "contains + or #"},
        {"plant/#", "contains + or #"},
        {"plant/", "ends with /"},
        {"$SYS/pc", "starts with $"},
        {"plant\tline", "contains a control character"},
        {std::string("pl\0nt", 5), "contains a control character"},
        {"plant\x7f", "contains a control character"},
        {"plant\xC2\x85", "contains a control character"}, // U+0085, a C1 control
        {"plant\xFF", "is not valid UTF-8"},
        {"plant\xC0\xAF", "is not valid UTF-8"},     // an overlong '/'
        {"plant\xED\xA0\x80", "is not valid UTF-8"}, // a surrogate
        {std::string(201, 'p'), "is longer than 200 bytes"},
    };
    for (const auto& [prefix, problem] : bad)
        EXPECT_EQ(TopicPrefixProblem(prefix), problem) << prefix;
    // Exactly 200 bytes is accepted; the 201-byte case above is refused.
    EXPECT_EQ(TopicPrefixProblem(std::string(200, 'p')), "");
}

TEST(MqttPublisherTest, StatesGoOutAtMostFiveTimesASecondWithTheNewestValues)
{
    TTempFolder dir;
    TMqttOptions o;
    o.Host = "127.0.0.1";
    o.Port = 1; // nobody listens: the states wait, the throttle is what is seen
    o.Prefix = "t";
    TMqttPublisher p(o, dir.Path() / "outbox");
    // Fifty pieces arrive in one burst, with no time passing between them.
    for (int i = 1; i <= 50; ++i)
        p.OnPiece(i, static_cast<std::uint32_t>(i));
    EXPECT_EQ(p.StatesSent(), 1); // the first at once, the rest wait for the gap
    EXPECT_TRUE(PumpUntil([&] { return p.StatesSent() == 2; }));
    p.OnEvent("START", 50);
    // The event waits in the outbox, as no broker takes it.
    EXPECT_EQ(p.Waiting(), 1u);
}

} // namespace
