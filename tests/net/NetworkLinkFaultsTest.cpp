// The MQTT publisher in the window when things go wrong around it: a broker
// that freezes, topics a broker would not take, an outbox that cannot grow,
// settings that cannot be saved, a keyring that never answers.

#include "net/MqttPayloads.h"
#include "tests/net/NetworkLinkFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>

#include <csignal>
#include <map>
#include <set>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testbroker;

namespace {

// No file of this process can grow while it lives, as on a full disk
// (RLIMIT_FSIZE 0; SIGXFSZ ignored so that a write fails instead).
class TFilesCannotGrow {
public:
    TFilesCannotGrow()
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = old_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~TFilesCannotGrow()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    TFilesCannotGrow(const TFilesCannotGrow&) = delete;
    TFilesCannotGrow& operator=(const TFilesCannotGrow&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// A session bus that takes every connection and never says a word: the
// keyring's calls wait for ever. DBUS_SESSION_BUS_ADDRESS names it while it lives.
class TSilentBus {
public:
    explicit TSilentBus(const std::filesystem::path& dir)
    {
        const std::string path = (dir / "bus").string();
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        path.copy(a.sun_path, sizeof a.sun_path - 1);
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 64) == 0;
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            old_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
    }
    ~TSilentBus()
    {
        if (fd_ >= 0)
            close(fd_);
        if (old_)
            setenv("DBUS_SESSION_BUS_ADDRESS", old_->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    TSilentBus(const TSilentBus&) = delete;
    TSilentBus& operator=(const TSilentBus&) = delete;
    bool Ok() const { return ok_; }

private:
    int fd_ = -1;
    bool ok_ = false;
    std::optional<std::string> old_;
};

struct TEvent {
    std::uint64_t Seq = 0;
    QString Run; // empty: none
    std::string Payload;
};

std::vector<TEvent> Events(TSubscriber& sub)
{
    std::vector<TEvent> out;
    for (const TMessage& m : sub.On("/event")) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(m.Payload)).object();
        out.push_back({static_cast<std::uint64_t>(o["seq"].toDouble()), o["run"].toString(), m.Payload});
    }
    return out;
}

TEST_F(NetworkLinkTest, AFrozenBrokerTurnsTheMarkAmberWithinTenSecondsAndNothingIsLost)
{
    SKIP_WITHOUT_BROKER();
    ASSERT_TRUE(ConnectToBroker());
    TNetworkLink& l = *link;
    EXPECT_TRUE(MarkIs(Green));
    form->ReportCount = 1; // a lap, and so an event, for every piece
    form->cmd_StartStopClick();

    broker->Freeze();
    QElapsedTimer frozen;
    frozen.start();
    QTimer pieces; // 20 pieces a second, as on the line
    QObject::connect(&pieces, &QTimer::timeout, [&] { Pulses(1, 50); });
    pieces.start(50);
    ASSERT_TRUE(PumpUntil([&] { return MarkIs(Amber); }, 20000));
    EXPECT_LT(frozen.elapsed(), 10000);
    EXPECT_TRUE(l.NetStatus->toolTip().contains("events waiting") || l.NetStatus->toolTip().contains("answering"))
        << l.NetStatus->toolTip().toStdString();
    pieces.stop();
    const std::uint64_t last = l.Publisher()->HighestSeq();

    broker->Thaw();
    ASSERT_TRUE(PumpUntil([&] { return l.Publisher()->Waiting() == 0 && MarkIs(Green); }, 30000));
    std::set<std::uint64_t> seqs;
    for (const TEvent& e : Events(*dashboard))
        seqs.insert(e.Seq);
    EXPECT_EQ(seqs.size(), last);
    EXPECT_EQ(*seqs.rbegin(), last);
}

TEST_F(NetworkLinkTest, ABadStoredPrefixIsShownRedAndNothingIsPublishedUntilItIsMended)
{
    SKIP_WITHOUT_BROKER();
    TBroker broker(dir.Path());
    ASSERT_TRUE(broker.Start());
    TSubscriber everything(broker.Port(), "#");
    TSubscriber system(broker.Port(), "$SYS/x");
    ASSERT_TRUE(everything.WaitSubscribed() && system.WaitSubscribed());
    Make();
    const std::string bad[] = {"plant\x01line", "plant\xff", "$SYS/x", "a/#", std::string(201, 'p')};
    std::size_t counted = 0;
    for (const std::string& prefix : bad) {
        SCOPED_TRACE(prefix);
        auto& key = settings.Keys["\\Software\\count"];
        key["MqttHost"] = std::string("127.0.0.1");
        key["MqttPort"] = std::int32_t{broker.Port()};
        key["MqttTopic"] = prefix;
        link = std::make_unique<TNetworkLink>(*form, dir.Path() / "count.outbox");
        EXPECT_EQ(link->TopicPrefix(), prefix);
        ASSERT_TRUE(WaitState(TMqttState::BadTopic));
        EXPECT_TRUE(MarkIs(Red));
        EXPECT_TRUE(link->NetStatus->text().contains("bad topic"));
        EXPECT_TRUE(link->NetStatus->toolTip().contains(QString::fromStdString(TopicPrefixProblem(prefix))))
            << link->NetStatus->toolTip().toStdString();
        form->cmd_StartStopClick(); // START or STOP: counted, and kept for the broker
        EXPECT_EQ(link->Publisher()->Waiting(), ++counted);
        link.reset();
    }

    // Mended: what waited goes out, under the new prefix alone.
    link = std::make_unique<TNetworkLink>(*form, dir.Path() / "count.outbox");
    link->Apply(At(broker.Port()));
    ASSERT_TRUE(
        PumpUntil([&] { return everything.On("/event").size() >= counted && link->Publisher()->Waiting() == 0; }));
    for (const TMessage& m : everything.Messages())
        EXPECT_EQ(m.Topic.rfind("plant/line7/", 0), 0u) << m.Topic;
    EXPECT_TRUE(system.Messages().empty());
}

// Events told apart by their number and the identity of their start.
std::size_t Distinct(const std::vector<TEvent>& events)
{
    std::set<std::pair<std::uint64_t, QString>> seen;
    for (const TEvent& e : events)
        seen.emplace(e.Seq, e.Run);
    return seen.size();
}

// The outbox's folder fills up during a run, and the program is stopped;
// the next start never numbers an event as one that went out before.
class NetworkLinkFullOutboxTest : public NetworkLinkTest {
protected:
    // The events a subscriber received over two starts, the outbox full for
    // part of the first; the settings are writable or not meanwhile.
    // `counted`: the events of both starts.
    std::vector<TEvent> TwoStarts(bool settingsWritable, std::size_t& counted)
    {
        EXPECT_TRUE(ConnectToBroker());
        form->ReportCount = 1;
        form->cmd_StartStopClick();
        Pulses(3, 500);
        EXPECT_TRUE(PumpUntil([&] { return link->Publisher()->Waiting() == 0; }));
        int told = 0;
        link->ShowMessage = [&](const QString&) { ++told; };
        {
            TFilesCannotGrow full;
            settings.FailWrites = !settingsWritable;
            Pulses(5, 500);
            EXPECT_FALSE(link->Publisher()->OutboxHealthy());
            if (settingsWritable) { // kept at once, as a crash now would need it
                EXPECT_EQ(std::get<std::string>(Stored("MqttSeq")), std::to_string(link->Publisher()->HighestSeq()));
            }
            EXPECT_TRUE(PumpUntil([&] { return link->Publisher()->Waiting() == 0; })); // sent from memory
            counted = link->Publisher()->HighestSeq();
            link.reset(); // what it leaves is what a crash would leave: neither could take the numbers
        }
        EXPECT_EQ(told, settingsWritable ? 0 : 1);
        settings.FailWrites = false;
        link = std::make_unique<TNetworkLink>(*form, dir.Path() / "count.outbox");
        EXPECT_TRUE(WaitState(TMqttState::Connected));
        const std::uint64_t before = link->Publisher()->HighestSeq();
        Pulses(3, 500);
        counted += link->Publisher()->HighestSeq() - before;
        EXPECT_TRUE(
            PumpUntil([&] { return link->Publisher()->Waiting() == 0 && Distinct(Events(*dashboard)) >= counted; }));
        return Events(*dashboard);
    }
};

TEST_F(NetworkLinkFullOutboxTest, WithTheSettingsWritableNoNumberIsReused)
{
    SKIP_WITHOUT_BROKER();
    std::size_t counted = 0;
    std::map<std::uint64_t, std::string> bySeq;
    for (const TEvent& e : TwoStarts(true, counted)) {
        EXPECT_TRUE(e.Run.isEmpty()) << e.Payload;
        const auto [it, added] = bySeq.emplace(e.Seq, e.Payload);
        EXPECT_TRUE(added || it->second == e.Payload)
            << "seq " << e.Seq << " was " << it->second << ", now " << e.Payload;
    }
    EXPECT_EQ(bySeq.size(), counted);
}

TEST_F(NetworkLinkFullOutboxTest, WithNothingWritableTheEventsCarryTheirStartsIdentity)
{
    SKIP_WITHOUT_BROKER();
    std::size_t counted = 0;
    std::map<std::pair<std::uint64_t, QString>, std::string> byIdentity;
    std::set<std::uint64_t> seqs;
    for (const TEvent& e : TwoStarts(false, counted)) {
        const auto [it, added] = byIdentity.emplace(std::pair(e.Seq, e.Run), e.Payload);
        EXPECT_TRUE(added || it->second == e.Payload)
            << "seq " << e.Seq << " was " << it->second << ", now " << e.Payload;
        seqs.insert(e.Seq);
    }
    EXPECT_EQ(byIdentity.size(), counted);
    EXPECT_LT(seqs.size(), counted); // numbers were given again, and "run" tells the events apart
}

TEST_F(NetworkLinkTest, ASettingsSaveThatFailsIsToldOnceAndTriedAgain)
{
    TNetworkLink& l = Link();
    std::vector<QString> told;
    l.ShowMessage = [&](const QString& text) { told.push_back(text); };
    settings.FailWrites = true;
    TNetworkSettings s = At(1); // nobody listens there
    l.Apply(s);
    EXPECT_TRUE(l.SaveFailed());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains("cannot be saved"));
    EXPECT_TRUE(l.NetStatus->text().endsWith(" !"));
    EXPECT_TRUE(l.NetStatus->toolTip().contains("cannot be saved"));
    s.Topic = "plant/line8";
    l.Apply(s);
    EXPECT_EQ(told.size(), 1u);

    settings.FailWrites = false;
    form->cmd_StartStopClick(); // an event: its number is saved a second later, and the rest with it
    ASSERT_TRUE(PumpUntil([&] { return !l.SaveFailed(); }));
    EXPECT_EQ(std::get<std::string>(Stored("MqttTopic")), "plant/line8");
    EXPECT_EQ(std::get<std::string>(Stored("MqttSeq")), "1");
    EXPECT_FALSE(l.NetStatus->text().endsWith(" !"));
}

TEST_F(NetworkLinkTest, AKeyringThatNeverAnswersLeavesTheWindowAnswering)
{
    SKIP_WITHOUT_BROKER();
    TBroker broker(dir.Path(), {"line7", "right", nullptr});
    ASSERT_TRUE(broker.Start());
    TSilentBus bus(dir.Path());
    ASSERT_TRUE(bus.Ok());
    TNetworkLink& l = Link();
    l.SetKeyringTimeout(std::chrono::milliseconds(300));
    TNetworkSettings s = At(broker.Port());
    s.User = "line7";
    const std::string right = "right";
    QElapsedTimer held;
    held.start();
    l.Apply(s, &right);
    EXPECT_LT(held.elapsed(), 2000); // OK in the dialog does not wait for the keyring, which never answers
    EXPECT_TRUE(WaitState(TMqttState::Connected)); // nor does publishing
    ASSERT_TRUE(PumpUntil([&] { return !l.PasswordPending(); }));
    EXPECT_EQ(std::get<std::string>(Stored("MqttPassword")), "plain:right");
    EXPECT_TRUE(l.NetStatus->toolTip().contains(
        "keyring not answering: password kept in the settings file, readable by you alone"))
        << l.NetStatus->toolTip().toStdString();

    // The user would rather not have it in the file at all.
    s.KeyringOnly = true;
    l.Apply(s, &right);
    ASSERT_TRUE(PumpUntil([&] { return !l.PasswordPending(); }));
    EXPECT_EQ(std::get<std::string>(Stored("MqttPassword")), "");
    EXPECT_EQ(std::get<std::int32_t>(Stored("MqttKeyringOnly")), 1);
    EXPECT_TRUE(l.NetStatus->toolTip().contains("keyring not answering: password not kept"))
        << l.NetStatus->toolTip().toStdString();
    EXPECT_TRUE(WaitState(TMqttState::Connected)); // with the password typed in this run
}

TEST_F(NetworkLinkTest, APasswordTheKeyringDoesNotGiveIsWaitedForOffTheWindow)
{
    TSilentBus bus(dir.Path());
    ASSERT_TRUE(bus.Ok());
    auto& key = settings.Keys["\\Software\\count"];
    key["MqttHost"] = std::string("127.0.0.1");
    key["MqttPort"] = std::int32_t{1};
    key["MqttUser"] = std::string("line7");
    key["MqttPassword"] = std::string("secret-service:");
    QElapsedTimer held;
    held.start();
    TNetworkLink& l = Link();
    EXPECT_LT(held.elapsed(), 2000);
    int ticks = 0;
    QTimer tick; // the window's own timers go on meanwhile
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    ASSERT_TRUE(WaitState(TMqttState::KeyringSilent));
    EXPECT_GT(ticks, 20); // the keyring's three seconds passed with the window answering
    EXPECT_TRUE(MarkIs(Amber));
    EXPECT_TRUE(l.NetStatus->toolTip().contains("keyring not answering")) << l.NetStatus->toolTip().toStdString();
}

} // namespace
