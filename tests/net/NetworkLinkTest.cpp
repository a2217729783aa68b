// The MQTT publisher joined to the main window, against a real Mosquitto.

#include "app/TShiftLink.h"
#include "app/mainwindow/TMenuItem.h"
#include "tests/net/NetworkLinkFixture.h"
#include "tests/shift/ShiftTestClock.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <signal.h>
#include <unistd.h>

using namespace testbroker;

namespace {

TEST_F(NetworkLinkTest, OffUntilABrokerIsSetAndTheSettingsStayUnwritten)
{
    TNetworkLink& l = Link();
    EXPECT_EQ(l.Publisher(), nullptr);
    EXPECT_FALSE(l.NetStatus->isVisible());
    const QList<QAction*> items = form->PopupMenu1->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[1], form->Protocol1);
    // After "Protocol .." and any item the shift record puts below it.
    EXPECT_EQ(items[items.indexOf(form->Hardware1) - 1]->text(), "Network ..\tCtrl+N");
    EXPECT_EQ(l.mNetwork->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_TRUE(form->actions().contains(l.mNetwork)) << "a key of the main window";
    EXPECT_EQ(l.TopicPrefix().rfind("piececount/", 0), 0u);
    EXPECT_EQ(l.TopicPrefix().substr(l.TopicPrefix().size() - 6), "/count");
    form->cmd_StartStopClick(); // an event that nobody publishes
    form->WriteSettings();
    link.reset();
    for (const char* name : {"MqttHost", "MqttSeq", "MqttKeyringOnly"})
        EXPECT_EQ(settings.Keys.at("\\Software\\count").count(name), 0u) << name;
}

TEST_F(NetworkLinkTest, AStoredPortABrokerCannotUseFallsBackToTheDefaultButATopicIsNeverReplaced)
{
    settings.Keys["\\Software\\count"]["MqttTopic"] = std::string("plant/#");
    settings.Keys["\\Software\\count"]["MqttPort"] = std::int32_t{70000};
    TNetworkLink& l = Link();
    EXPECT_EQ(l.TopicPrefix(), "plant/#"); // no dashboard would look for the count under another one
    EXPECT_EQ(l.Settings().Port, 1883);
}

TEST_F(NetworkLinkTest, PulsesCountedWhileTheBrokerIsDownArriveInOrderOnceItIsBack)
{
    SKIP_WITHOUT_BROKER();
    TBroker broker(dir.Path());
    ASSERT_TRUE(broker.Start());
    TSubscriber sub(broker.Port(), "plant/line7", "dashboard");
    ASSERT_TRUE(sub.WaitSubscribed());
    TNetworkLink& l = Link();
    l.Apply(At(broker.Port()));
    EXPECT_EQ(std::get<std::string>(Stored("MqttHost")), "127.0.0.1");
    EXPECT_EQ(std::get<std::int32_t>(Stored("MqttPort")), broker.Port());
    ASSERT_TRUE(WaitState(TMqttState::Connected));
    EXPECT_TRUE(l.NetStatus->isVisibleTo(form.get()));
    EXPECT_TRUE(l.NetStatus->text().contains("MQTT"));

    broker.Stop();
    ASSERT_TRUE(WaitState(TMqttState::Trying));
    EXPECT_TRUE(l.NetStatus->text().contains("trying"));
    form->ReportCount = 1; // every piece is a lap: one protocol line, one event
    form->cmd_StartStopClick();
    Pulses(100, 500);
    EXPECT_EQ(form->Count(), 100);
    ASSERT_TRUE(broker.Start());

    // One event per protocol line, in the same order, numbered without gaps.
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 101u); // START, the laps from the second piece on, zone lines
    auto events = [&] { return sub.On("/event"); };
    ASSERT_TRUE(PumpUntil([&] { return events().size() >= lines.size() && l.Publisher()->Waiting() == 0; }, 20000));
    const std::vector<TMessage> got = events();
    ASSERT_EQ(got.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string count = lines[i].substr(0, lines[i].find('\t'));
        const std::string word = lines[i].substr(count.size() + 1,
                                                 lines[i].find('\t', count.size() + 1) - count.size() - 1);
        EXPECT_EQ(got[i].Payload.rfind("{\"seq\":" + std::to_string(i + 1) + ",\"count\":" + count + ",\"event\":\"" +
                                           word + "\",\"time\":\"",
                                       0),
                  0u)
            << got[i].Payload << " for " << lines[i];
    }

    // The state is retained with the count, for whoever subscribes later.
    TSubscriber late(broker.Port(), "plant/line7");
    ASSERT_TRUE(WaitUntil([&] { return !late.On("/state").empty(); }));
    const std::string state = late.On("/state").back().Payload;
    EXPECT_NE(state.find("\"count\":100,"), std::string::npos) << state;
    EXPECT_NE(state.find("\"running\":true"), std::string::npos) << state;
    EXPECT_TRUE(late.On("/state").back().Retained);
}

TEST_F(NetworkLinkTest, AWrongPasswordShowsInTheMarkWhileCountingGoesOn)
{
    SKIP_WITHOUT_BROKER();
    TBroker broker(dir.Path(), {"line7", "right", nullptr});
    ASSERT_TRUE(broker.Start());
    TNetworkLink& l = Link();
    TNetworkSettings s = At(broker.Port());
    s.User = "line7";
    const std::string wrong = "wrong-pass";
    l.Apply(s, &wrong);
    ASSERT_TRUE(PumpUntil([&] { return !l.PasswordPending(); })); // the keyring answers off the window's thread
    const std::string stored = std::get<std::string>(Stored("MqttPassword"));
    if (stored.rfind("plain:", 0) != 0) {
        EXPECT_EQ(stored.find(wrong), std::string::npos);
    }
    ASSERT_TRUE(WaitState(TMqttState::BadPassword));
    EXPECT_TRUE(l.NetStatus->text().contains("bad password"));
    EXPECT_FALSE(l.NetStatus->toolTip().contains(QString::fromStdString(wrong)));
    form->cmd_StartStopClick();
    Pulses(3, 500);
    EXPECT_EQ(form->Count(), 3);

    // The right password, typed in again, gets through.
    const std::string right = "right";
    l.Apply(s, &right);
    EXPECT_TRUE(WaitState(TMqttState::Connected));
    EXPECT_TRUE(PumpUntil([&] { return l.Publisher()->Waiting() == 0; }));
}

// The retained state carries the rate as measured, beyond the gauge's
// scale, beside the gauge's own, and the shift in progress with its target:
// what it has made and what it should have made by now.
TEST_F(NetworkLinkTest, TheStateCarriesBothRatesAndTheShiftsPace)
{
    SKIP_WITHOUT_BROKER();
    settings.Keys["\\Software\\count"]["Target"] = std::int32_t{480};
    TShiftTestClock wall;
    wall.now = TShiftTestClock::Cet(2026, 12, 11, 9, 0);
    Make();
    TShiftLink shifts(*form, wall.Clock());
    broker = std::make_unique<TBroker>(dir.Path());
    ASSERT_TRUE(broker->Start());
    link = std::make_unique<TNetworkLink>(*form, dir.Path() / "count.outbox");
    link->FollowShifts(shifts);
    link->Apply(At(broker->Port()));
    ASSERT_TRUE(WaitState(TMqttState::Connected));
    form->cmd_StartStopClick();
    Pulses(40, 100); // 36,000 an hour, beyond the gauge's 10,000

    TSubscriber late(broker->Port(), "plant/line7");
    const auto state = [&] {
        const auto states = late.On("/state");
        return states.empty() ? std::string() : states.back().Payload;
    };
    ASSERT_TRUE(PumpUntil([&] { return state().find("\"count\":40,") != std::string::npos; })) << state();
    EXPECT_NE(state().find("\"rate\":36000.00,\"gaugeRate\":10000.00,"), std::string::npos) << state();
    EXPECT_NE(state().find("\"shift\":\"06:00-14:00\",\"shiftStart\":\"2026-12-11T06:00:00+01:00\","
                           "\"shiftCount\":40,\"target\":480,\"expected\":180,"),
              std::string::npos)
        << state();

    // An hour on, without a piece, the expected count has moved on.
    wall.now += 3600000;
    shifts.Refresh();
    EXPECT_TRUE(PumpUntil([&] { return state().find("\"expected\":240,") != std::string::npos; })) << state();
    link.reset();
}

// The program itself, killed: the broker tells the world it is offline.
TEST(ProgramWillTest, TheStatusTurnsOfflineWhenTheProgramIsKilled)
{
    SKIP_WITHOUT_BROKER();
    TTempFolder dir;
    TBroker broker(dir.Path());
    ASSERT_TRUE(broker.Start());
    std::filesystem::create_directories(dir.Path() / "config");
    WriteWholeFile(dir.Path() / "config" / "piececount.conf",
                   "MqttHost=127.0.0.1\nMqttPort=" + std::to_string(broker.Port()) + "\nMqttTopic=plant/killed\n");
    TSubscriber sub(broker.Port(), "plant/killed");
    ASSERT_TRUE(sub.WaitSubscribed());

    // A runtime folder of its own: one copy of the program runs per folder.
    const auto runtime = dir.Path() / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", (dir.Path() / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir.Path() / "state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(PIECECOUNT_EXE, PIECECOUNT_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    auto last = [&] {
        const auto status = sub.On("/status");
        return status.empty() ? std::string() : status.back().Payload;
    };
    EXPECT_TRUE(WaitUntil([&] { return last() == "online"; }, 20000));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(WaitUntil([&] { return last() == "offline"; }, 60000)) << last();
}

} // namespace

namespace {

class NetworkLinkOutboxTest : public FormMainTest {};

TEST_F(NetworkLinkOutboxTest, AnOutboxThatCannotBeWrittenIsReportedInTheMark)
{
    Make();
    const auto outbox = dir.Path() / "blocked.outbox";
    std::filesystem::create_directories(outbox); // a folder where the file should be
    TNetworkLink l(*form, outbox);
    TNetworkSettings s;
    s.Host = "127.0.0.1";
    s.Port = 1; // nobody listens
    l.Apply(s);
    EXPECT_FALSE(l.NetStatus->toolTip().contains("cannot be written"));
    form->cmd_StartStopClick(); // START: an event for the outbox
    EXPECT_FALSE(l.Publisher()->OutboxHealthy());
    EXPECT_TRUE(l.NetStatus->toolTip().contains("cannot be written"));
    EXPECT_TRUE(l.NetStatus->text().endsWith(" !"));
}

} // namespace
