// TMqttClient against a real Mosquitto broker.

#include "net/TMqttClient.h"
#include "tests/net/Broker.h"
#include "tests/net/DamagedJournals.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

using namespace testbroker;

namespace {

const std::string Prefix = "piececount/test/line";

// Retry delays of 100 to 400 ms let a client find a restarted broker quickly, well within one wait
// of a test.
TMqttOptions Options(int port)
{
    TMqttOptions o;
    o.Host = "127.0.0.1";
    o.Port = port;
    o.Prefix = Prefix;
    o.FirstRetry = std::chrono::milliseconds(100);
    o.MaxRetry = std::chrono::milliseconds(400);
    return o;
}

bool WaitState(const TMqttClient& c, TMqttState state)
{
    return WaitUntil([&] { return c.Status().State == state; });
}

// The seq values of the event messages, in the order they arrived.
std::vector<long> Seqs(TSubscriber& sub)
{
    // Reads the digits right after "seq": (six characters); stol stops at the following comma, so
    // {"seq":100,...} gives 100.
    std::vector<long> seqs;
    for (const TMessage& m : sub.On("/event"))
        seqs.push_back(std::stol(m.Payload.substr(m.Payload.find("\"seq\":") + 6)));
    return seqs;
}

// Both ends are included, so Range(1, 3) is 1, 2, 3; a first greater than last gives an empty
// vector.
std::vector<long> Range(long first, long last)
{
    std::vector<long> v;
    for (long s = first; s <= last; ++s)
        v.push_back(s);
    return v;
}

// Every test skips itself when the broker tools are missing, and each gets a fresh temporary
// folder holding its outbox file.
class MqttClientTest : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_BROKER(); }
    TTempFolder dir;
    std::filesystem::path outbox = dir.Path() / "outbox";
};

TEST_F(MqttClientTest, OnlineRetainedStateAndEventsReachTheBroker)
{
    TBroker broker(dir.Path());
    ASSERT_TRUE(broker.Start());
    TMqttClient client(Options(broker.Port()), outbox);
    client.Start();
    client.PublishState("{\"count\":41}");
    client.PublishState("{\"count\":42}"); // replaces the one not yet sent
    ASSERT_TRUE(WaitState(client, TMqttState::Connected));
    client.AddEvent(42, "START", TWallTime{0, 0});
    // Waiting counts the events still held in the outbox; zero here means the event has gone out
    // before the late subscriber connects.
    ASSERT_TRUE(WaitUntil([&] { return client.Waiting() == 0; }));

    // A subscriber that comes later finds the retained status and state.
    TSubscriber late(broker.Port(), Prefix);
    // The late subscriber connects after everything was published, so it can receive only what the
    // broker retained.
    ASSERT_TRUE(WaitUntil([&] { return late.On("/state").size() == 1 && late.On("/status").size() == 1; }));
    EXPECT_EQ(late.On("/state")[0].Payload, "{\"count\":42}");
    EXPECT_TRUE(late.On("/state")[0].Retained);
    EXPECT_EQ(late.On("/status")[0].Payload, "online");
    EXPECT_TRUE(late.On("/event").empty()); // events are not retained
}

TEST_F(MqttClientTest, EventsCountedWhileTheBrokerIsDownArriveInOrderAfterItReturns)
{
    TBroker broker(dir.Path());
    ASSERT_TRUE(broker.Start());
    // The id gives the subscriber a persistent session, so events sent while the broker is stopped
    // and restarted still reach it.
    TSubscriber sub(broker.Port(), Prefix, "watcher");
    ASSERT_TRUE(sub.WaitSubscribed());
    TMqttClient client(Options(broker.Port()), outbox);
    client.Start();
    ASSERT_TRUE(WaitState(client, TMqttState::Connected));

    // Stopping the broker must move the client to Trying; the 100 events added then can only go
    // into the outbox.
    broker.Stop();
    ASSERT_TRUE(WaitState(client, TMqttState::Trying));
    for (int i = 1; i <= 100; ++i)
        client.AddEvent(i, "=", TWallTime{1'800'000'000 + i, 3600});
    EXPECT_EQ(client.Waiting(), 100u);
    ASSERT_TRUE(broker.Start());

    ASSERT_TRUE(WaitUntil([&] { return Seqs(sub).size() >= 100 && client.Waiting() == 0; }));
    EXPECT_EQ(Seqs(sub), Range(1, 100));
    // Both seq and count equal i for each event, and the 3600 seconds of the second TWallTime
    // field appear as the +01:00 offset.
    EXPECT_EQ(sub.On("/event")[99].Payload,
              "{\"seq\":100,\"count\":100,\"event\":\"=\",\"time\":\"2027-01-15T09:01:40+01:00\"}");
}

TEST_F(MqttClientTest, EventsLeftInTheOutboxGoOutAfterARestart)
{
    // The broker is created but not started, so nothing listens on its port and the first client
    // can never connect.
    TBroker broker(dir.Path());
    {
        TMqttClient before(Options(broker.Port()), outbox);
        before.Start();
        for (int i = 0; i < 5; ++i)
            before.AddEvent(i, "TIME", TWallTime{});
        EXPECT_EQ(before.Waiting(), 5u);
    } // the program ends without ever reaching the broker

    ASSERT_TRUE(broker.Start());
    TSubscriber sub(broker.Port(), Prefix);
    ASSERT_TRUE(sub.WaitSubscribed());
    TMqttClient after(Options(broker.Port()), outbox);
    // The five events are read back from the journal in the constructor, before Start.
    EXPECT_EQ(after.Waiting(), 5u);
    after.Start();
    EXPECT_EQ(after.AddEvent(5, "STOP", TWallTime{}), 6u); // numbering carries on
    ASSERT_TRUE(WaitUntil([&] { return Seqs(sub).size() >= 6 && after.Waiting() == 0; }));
    EXPECT_EQ(Seqs(sub), Range(1, 6));
}

TEST_F(MqttClientTest, RefusalsNameTheirReason)
{
    TCertificates certs(dir.Path());
    // This broker requires the user line1 with its password and accepts TLS only with a
    // certificate signed by certs.Ca.
    TBroker broker(dir.Path(), {"line1", "right-password", &certs});
    ASSERT_TRUE(broker.Start());

    struct Case {
        const char* name;
        std::string user, password;
        std::filesystem::path ca;
        TMqttState expected;
    };
    const Case cases[] = {
        {"right password and CA", "line1", "right-password", certs.Ca, TMqttState::Connected},
        {"wrong password", "line1", "wrong", certs.Ca, TMqttState::BadPassword},
        {"no password", "line1", "", certs.Ca, TMqttState::BadPassword},
        {"CA that did not sign the broker", "line1", "right-password", certs.OtherCa, TMqttState::TlsFailure},
        {"CA file missing", "line1", "right-password", dir.Path() / "missing.crt", TMqttState::TlsFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMqttOptions o = Options(broker.Port());
        o.Tls = true;
        o.CaFile = c.ca.string();
        o.User = c.user;
        // The lambda captures its own copy of the password, so the client does not depend on the
        // case array for it.
        o.Password = [p = c.password] { return p; };
        TMqttClient client(o, outbox);
        client.Start();
        EXPECT_TRUE(WaitState(client, c.expected))
            << StateText(client.Status().State) << ": " << client.Status().Detail;
        // The detail text of the status must never contain the password it was given.
        EXPECT_EQ(client.Status().Detail.find(c.password.empty() ? "\x01" : c.password), std::string::npos);
        // Events keep being taken while the broker refuses.
        client.AddEvent(1, "START", TWallTime{});
        // Only refused clients are sure to still hold the event; a connected one may already have
        // sent it.
        if (c.expected != TMqttState::Connected) {
            EXPECT_GE(client.Waiting(), 1u);
        }
    }
}

TEST_F(MqttClientTest, AnUnknownHostIsReported)
{
    TMqttOptions o = Options(1883);
    // Names under .invalid never resolve, so the lookup itself fails and no connection is ever
    // tried.
    o.Host = "no-such-host.invalid";
    TMqttClient client(o, outbox);
    client.Start();
    EXPECT_TRUE(WaitState(client, TMqttState::HostNotFound)) << client.Status().Detail;
}

// Without the library the client says so and keeps the events in its outbox;
// a later start that finds the library sends them.
TEST_F(MqttClientTest, AMissingLibraryIsReportedAndTheEventsWait)
{
    TBroker broker(dir.Path());
    ASSERT_TRUE(broker.Start());
    {
        TMqttOptions o = Options(broker.Port());
        // A library name that cannot be loaded makes this client report LibraryMissing instead of
        // connecting.
        o.Library = "libmosquitto-not-there.so.1";
        TMqttClient without(o, outbox);
        without.Start();
        ASSERT_TRUE(WaitState(without, TMqttState::LibraryMissing));
        EXPECT_STREQ(StateText(without.Status().State), "library missing");
        EXPECT_NE(without.Status().Detail.find("libmosquitto-not-there.so.1"), std::string::npos)
            << without.Status().Detail;
        for (int i = 0; i < 3; ++i)
            without.AddEvent(i, "TIME", TWallTime{});
        EXPECT_EQ(without.Waiting(), 3u);
        EXPECT_TRUE(without.OutboxHealthy());
    }

    TSubscriber sub(broker.Port(), Prefix);
    ASSERT_TRUE(sub.WaitSubscribed());
    // The second client opens the same outbox file, so the three events kept there go out as 1 to
    // 3.
    TMqttClient with(Options(broker.Port()), outbox);
    with.Start();
    ASSERT_TRUE(WaitUntil([&] { return Seqs(sub).size() >= 3 && with.Waiting() == 0; }));
    EXPECT_EQ(Seqs(sub), Range(1, 3));
}

// Each damaged journal, read at a start while the broker is there: no crash,
// every event that could be read goes out, under numbers no event had before.
TEST_F(MqttClientTest, EveryEventOfADamagedOutboxReachesTheBrokerUnderAFreshNumber)
{
    TBroker broker(dir.Path());
    ASSERT_TRUE(broker.Start());
    int n = 0;
    for (const TDamagedJournal& j : DamagedJournals()) {
        SCOPED_TRACE(j.Name);
        // Each journal gets its own prefix, outbox file and subscriber, so no case sees the events
        // of another.
        const std::string prefix = Prefix + std::to_string(++n);
        const auto file = dir.Path() / ("outbox" + std::to_string(n));
        WriteWholeFile(file, j.Content);
        TSubscriber sub(broker.Port(), prefix);
        ASSERT_TRUE(sub.WaitSubscribed());
        TMqttOptions o = Options(broker.Port());
        o.Prefix = prefix;
        TMqttClient client(o, file);
        EXPECT_EQ(client.OutboxDamage().empty(), !j.Damaged);
        client.Start();
        // AddEvent returns the new event's number, which is First plus the count of readable
        // events: for "a line missing", 5 + 3 = 8.
        const std::uint64_t added = client.AddEvent(99, "after", TWallTime{1'800'000'200, 0});
        EXPECT_EQ(added, j.First + j.Words.size());
        ASSERT_TRUE(WaitUntil([&] { return sub.On("/event").size() >= j.Words.size() + 1 && client.Waiting() == 0; }));
        // Renumbered events and the added one must arrive without a gap, from First up to the
        // number just returned.
        EXPECT_EQ(Seqs(sub), Range(static_cast<long>(j.First), static_cast<long>(added)));
        const std::vector<TMessage> got = sub.On("/event");
        for (std::size_t i = 0; i < j.Words.size(); ++i)
            EXPECT_NE(got[i].Payload.find("\"event\":\"" + j.Words[i] + "\""), std::string::npos) << got[i].Payload;
        EXPECT_EQ(client.Status().State, TMqttState::Connected) << client.Status().Detail;
    }
}

} // namespace
