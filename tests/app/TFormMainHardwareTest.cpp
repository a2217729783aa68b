#include "tests/app/FormMainFixture.h"

#include "app/TApplication.h"
#include "app/mainwindow/TFramePacer.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "comms/TComPort.h"
#include "gauge/TAnalogMeter.h"
#include "platform/desktop/SystemColors.h"

#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

class FormMainHardwareTest : public FormMainTest {
protected:
    // The Hardware submenu as the user reads it; "-" is the separator, a
    // disabled item is in brackets.
    std::vector<std::string> HardwareItems() const
    {
        std::vector<std::string> items;
        for (QAction* a : form->HardwareMenu->actions()) {
            const std::string text = a->isSeparator() ? "-" : a->text().toStdString();
            items.push_back(a->isEnabled() ? text : "(" + text + ")");
        }
        return items;
    }

    // Sets the DSR line and waits until the window has handled the event.
    void SetDsr(TFakeSerialLine& line, bool on)
    {
        const int handled = dsrEvents;
        line.SetModemStatus(on ? MS_DSR_ON : 0);
        ASSERT_TRUE(PumpUntil([&] { return dsrEvents > handled; }));
    }

    // Counts the DSR events that reach the window.
    void WatchDsr()
    {
        form->ComPort->OnDSR = [this](void*) {
            form->ComPortDSR();
            ++dsrEvents;
        };
    }

    int dsrEvents = 0;
};

TEST_F(FormMainHardwareTest, SubmenuListsThePortsFound)
{
    ports.Add("COM1");
    ports.Add("COM3");
    Make();
    EXPECT_EQ(HardwareItems(), (std::vector<std::string>{"None", "COM1", "(COM2)", "COM3", "-", "(0   On)", "(1   Off)",
                                                         "-", "Debounce off", "2 ms", "5 ms", "10 ms", "20 ms"}));
    EXPECT_TRUE(form->mNoHard->isChecked());
}

// Each port item keeps its caption; its tooltip, which the menu shows, and
// the about box name the device behind it.
TEST_F(FormMainHardwareTest, EachPortNamesItsDevice)
{
    ports.Add("COM1");
    ports.Add("COM3");
    Make();
    EXPECT_TRUE(form->HardwareMenu->toolTipsVisible());
    const QList<QAction*> items = form->HardwareMenu->actions();
    EXPECT_EQ(items[1]->text(), "COM1");
    EXPECT_EQ(items[1]->toolTip(), "/dev/fake/COM1");
    EXPECT_EQ(items[3]->toolTip(), "/dev/fake/COM3");
    const auto details = form->AboutDetails();
    ASSERT_FALSE(details.isEmpty());
    EXPECT_EQ(details.back().first, "Ports:");
    EXPECT_EQ(details.back().second, (QStringList{"COM1  /dev/fake/COM1", "COM2  -", "COM3  /dev/fake/COM3"}));
}

TEST_F(FormMainHardwareTest, NoPortLeavesOnlyTheDesignedItems)
{
    Make();
    EXPECT_EQ(HardwareItems(), (std::vector<std::string>{"None", "-", "(0   On)", "(1   Off)", "-", "Debounce off",
                                                         "2 ms", "5 ms", "10 ms", "20 ms"}));
}

TEST_F(FormMainHardwareTest, ChosenPortCountsDsrEdgesOfItsMode)
{
    auto line = ports.Add("COM1");
    TFormMain& f = Make();
    auto* com1 = static_cast<TMenuItem*>(f.HardwareMenu->actions()[1]);
    com1->trigger();
    ASSERT_TRUE(f.ComPort->Connected());
    EXPECT_EQ(f.Hardware1->Tag(), 1);
    EXPECT_TRUE(f.mALG_0->isEnabled());
    EXPECT_TRUE(f.mALG_1->isEnabled());
    EXPECT_EQ(line->Dcb().ByteSize, 5);
    WatchDsr();

    SetDsr(*line, true); // while stopped: nothing
    EXPECT_EQ(f.Count(), 0);
    f.cmd_StartStopClick();
    SetDsr(*line, false);
    SetDsr(*line, true);
    SetDsr(*line, false);
    SetDsr(*line, true);
    EXPECT_EQ(f.Count(), 2); // edge mode 0: each change to on

    f.mALG_1->trigger();
    EXPECT_EQ(f.ComPort->Tag(), 1);
    SetDsr(*line, false);
    SetDsr(*line, true);
    EXPECT_EQ(f.Count(), 3); // edge mode 1: each change to off
}

TEST_F(FormMainHardwareTest, OnlyAChangedStatusWordCounts)
{
    auto line = ports.Add("COM1");
    settings.Keys["\\Software\\count"]["Port"] = std::int32_t{1};
    TFormMain& f = Make();
    ASSERT_TRUE(f.ComPort->Connected());
    WatchDsr();
    f.cmd_StartStopClick();
    // The first event after start-up always counts as a change.
    line->PostChange({SerialEvent::Dsr, MS_DSR_ON, 1, 1});
    ASSERT_TRUE(PumpUntil([&] { return dsrEvents == 1; }));
    EXPECT_EQ(f.Count(), 1);
    // The same status word again counts nothing.
    line->PostChange({SerialEvent::Dsr, MS_DSR_ON, 2, 1});
    ASSERT_TRUE(PumpUntil([&] { return dsrEvents == 2; }));
    EXPECT_EQ(f.Count(), 1);
}

// The main window on a fake COM1, running, with the DSR events counted.
class FormMainPulseTest : public FormMainHardwareTest {
protected:
    void SetUp() override
    {
        FormMainHardwareTest::SetUp();
        line = ports.Add("COM1");
        settings.Keys["\\Software\\count"]["Port"] = std::int32_t{1};
    }
    TFormMain& Start()
    {
        TFormMain& f = Make();
        EXPECT_TRUE(f.ComPort->Connected());
        WatchDsr();
        f.cmd_StartStopClick();
        return f;
    }
    // DSR levels at these ticks, each taken by the watcher before the next.
    void Changes(const std::vector<std::pair<bool, std::uint32_t>>& levels)
    {
        for (const auto& [on, tick] : levels) {
            line->SetModemStatusAt(on ? MS_DSR_ON : 0u, tick);
            ASSERT_TRUE(line->WaitForWatcher());
        }
    }
    void Handle(int events)
    {
        ASSERT_TRUE(PumpUntil([&] { return dsrEvents == events; }));
    }

    std::shared_ptr<TFakeSerialLine> line;
};

TEST_F(FormMainPulseTest, PulsesWhileTheWindowIsBusyAreCountedAtTheirOwnMoments)
{
    TFormMain& f = Start();
    // Eleven pulses 500 ms apart, all taken while the window handles
    // nothing; the window's own clock stands still meanwhile.
    std::vector<std::pair<bool, std::uint32_t>> levels;
    for (std::uint32_t i = 0; i < 11; ++i) {
        levels.emplace_back(true, 200000 + 500 * i);
        levels.emplace_back(false, 200000 + 500 * i + 100);
    }
    Changes(levels);
    EXPECT_EQ(f.Count(), 0);
    Handle(22);
    EXPECT_EQ(f.Count(), 11);
    EXPECT_TRUE(f.AnalogMeter1->ShowZones());
    EXPECT_FLOAT_EQ(f.AnalogMeter1->Value(), 7200.0f); // 3600000 / 500 ms
}

// The stored debounce time reaches the edge rule (counting/TEdgeRule, whose
// test has the whole table): a chattering closure counts once with it, at
// every bounce without it.
TEST_F(FormMainPulseTest, TheDebounceTimeReachesTheEdgeRule)
{
    const std::uint32_t t = 300000;
    const std::vector<std::pair<bool, std::uint32_t>> levels = {{true, t},      {false, t + 1}, {true, t + 2},
                                                                {false, t + 3}, {true, t + 4},  {false, t + 40}};
    for (const auto& [debounce, counted] : {std::pair{5, 1}, std::pair{0, 3}}) {
        SCOPED_TRACE(debounce);
        settings.Keys["\\Software\\count"]["Debounce"] = std::int32_t{debounce};
        dsrEvents = 0;
        TFormMain& f = Start();
        EXPECT_EQ(f.Debounce, debounce);
        const int before = f.Count();
        Changes(levels);
        Handle(static_cast<int>(levels.size()));
        EXPECT_EQ(f.Count() - before, counted);
        form.reset();
        line->SetModemStatusAt(0, 0); // the next window starts from an open contact
    }
}

TEST_F(FormMainPulseTest, DebounceIsChosenBelowTheEdgeModesAndStored)
{
    TFormMain& f = Start();
    EXPECT_EQ(HardwareItems(), (std::vector<std::string>{"None", "COM1", "-", "0   On", "1   Off", "-", "Debounce off",
                                                         "2 ms", "5 ms", "10 ms", "20 ms"}));
    EXPECT_EQ(f.Debounce, 0);
    EXPECT_TRUE(f.FDebounceItems[0]->isChecked());
    f.FDebounceItems[3]->trigger();
    EXPECT_EQ(f.Debounce, 10);
    EXPECT_TRUE(f.FDebounceItems[3]->isChecked());
    EXPECT_FALSE(f.FDebounceItems[0]->isChecked());
    form.reset();
    EXPECT_EQ(std::get<std::int32_t>(Stored("Debounce")), 10);
    TFormMain& g = Make();
    EXPECT_EQ(g.Debounce, 10);
    EXPECT_TRUE(g.FDebounceItems[3]->isChecked());

    // Out of range counts as missing: off.
    for (std::int32_t bad : {-1, 1001, INT32_MIN}) {
        form.reset();
        settings.Keys["\\Software\\count"]["Debounce"] = bad;
        EXPECT_EQ(Make().Debounce, 0) << bad;
        EXPECT_TRUE(form->FDebounceItems[0]->isChecked()) << bad;
    }
}

TEST_F(FormMainPulseTest, AFloodOfPulsesIsShownAtMostOncePerFrame)
{
    TFormMain& f = Start();
    std::int64_t now = 0;
    f.FramePacer->SetClock([&] { return now; });
    std::vector<std::pair<bool, std::uint32_t>> levels;
    for (std::uint32_t i = 0; i < 1000; ++i) {
        levels.emplace_back(true, 400000 + 2 * i);
        levels.emplace_back(false, 400000 + 2 * i + 1);
    }
    Changes(levels);
    Handle(2000);
    // All counted, each through the whole road; the screen was held after
    // the first, and the latest state shows at the frame.
    EXPECT_EQ(f.Count(), 1000);
    EXPECT_TRUE(f.FramePacer->Holding() || f.FramePacer->HeldFrames() > 0);
    now += TFramePacer::kFrameMs;
    f.FramePacer->Present();
    EXPECT_FALSE(f.FramePacer->Holding());
    EXPECT_TRUE(f.Label_Counter->updatesEnabled());
    EXPECT_TRUE(f.AnalogMeter1->updatesEnabled());
    EXPECT_EQ(f.Label_Counter->Caption(), QStringLiteral("1000"));
    // A pulse after a quiet frame shows at once.
    now += 100;
    f.Test1Click();
    EXPECT_FALSE(f.FramePacer->Holding());
}

TEST_F(FormMainHardwareTest, StoredPortIsOpenedOrForgottenSilently)
{
    ports.Add("COM2");
    settings.Keys["\\Software\\count"]["Port"] = std::int32_t{2};
    settings.Keys["\\Software\\count"]["Alg"] = std::int32_t{1};
    TFormMain& f = Make();
    EXPECT_TRUE(f.ComPort->Connected());
    EXPECT_EQ(f.ComPort->Port(), 2);
    EXPECT_TRUE(f.HardwareMenu->actions()[2]->isChecked());
    EXPECT_TRUE(f.mALG_1->isChecked());
    EXPECT_TRUE(f.mALG_1->isEnabled());

    // The next start: COM2 has gone. No message, "None", and 0 at exit.
    form.reset();
    ports.Add("COM2")->FailOpen("The device is gone.");
    QStringList shown;
    TApplication::ErrorDisplay = [&](const QString& text) { shown << text; };
    TFormMain& g = Make();
    TApplication::ErrorDisplay = nullptr;
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(g.mNoHard->isChecked());
    EXPECT_FALSE(g.ComPort->Connected());
    form.reset();
    EXPECT_EQ(std::get<std::int32_t>(Stored("Port")), 0);
}

TEST_F(FormMainHardwareTest, PortChosenFromTheMenuThatFailsShowsTheError)
{
    auto line = ports.Add("COM1");
    auto other = ports.Add("COM2");
    TFormMain& f = Make();
    line->FailOpen("Access is denied."); // taken by another program since the start
    QStringList shown;
    TApplication::ErrorDisplay = [&](const QString& text) { shown << text; };
    f.HardwareMenu->actions()[1]->trigger();
    EXPECT_EQ(shown, QStringList{"Unable to open com port: Access is denied."});
    EXPECT_TRUE(f.HardwareMenu->actions()[1]->isChecked());
    EXPECT_EQ(f.Hardware1->Tag(), 1); // kept, and stored at exit
    EXPECT_FALSE(f.ComPort->Connected());
    // The edge-mode items keep their state: disabled before, disabled now ...
    EXPECT_FALSE(f.mALG_0->isEnabled());
    EXPECT_FALSE(f.mALG_1->isEnabled());

    // ... and enabled after a port that opened.
    f.HardwareMenu->actions()[2]->trigger();
    ASSERT_TRUE(f.ComPort->Connected());
    ASSERT_TRUE(f.mALG_0->isEnabled());
    f.HardwareMenu->actions()[1]->trigger();
    TApplication::ErrorDisplay = nullptr;
    EXPECT_EQ(shown.size(), 2);
    EXPECT_FALSE(f.ComPort->Connected());
    EXPECT_TRUE(f.mALG_0->isEnabled());
    EXPECT_TRUE(f.mALG_1->isEnabled());
}

// An adapter pulled out mid-run: the window shows it at once, tries again
// every ReconnectMs, and counts on by itself once the device is back.
TEST_F(FormMainHardwareTest, ALostPortIsShownAndFoundAgain)
{
    auto line = ports.Add("COM3");
    settings.Keys["\\Software\\count"]["Port"] = std::int32_t{3};
    TFormMain& f = Make();
    WatchDsr();
    f.cmd_StartStopClick();
    SetDsr(*line, true);
    SetDsr(*line, false);
    SetDsr(*line, true);
    ASSERT_EQ(f.Count(), 2);

    ports.Remove("COM3");
    line->BreakWaits();
    ASSERT_TRUE(PumpUntil([&] { return f.PortLost(); }));
    EXPECT_EQ(f.Label_Counter->FontColor(), ToQColor(clGray));
    EXPECT_FALSE(f.Label_Counter->toolTip().isEmpty());
    EXPECT_EQ(HardwareItems()[3], "COM3 (lost)");
    EXPECT_TRUE(f.HardwareMenu->actions()[3]->isChecked()) << "the choice stays";
    EXPECT_EQ(f.ReconnectTimer->interval(), TFormMain::ReconnectMs);
    EXPECT_TRUE(f.ReconnectTimer->isActive());

    QMetaObject::invokeMethod(f.ReconnectTimer, "timeout"); // not back yet
    EXPECT_TRUE(f.PortLost());

    auto back = ports.Add("COM3");
    QMetaObject::invokeMethod(f.ReconnectTimer, "timeout");
    EXPECT_FALSE(f.PortLost());
    EXPECT_FALSE(f.ReconnectTimer->isActive());
    EXPECT_TRUE(f.ComPort->Connected());
    EXPECT_EQ(HardwareItems()[3], "COM3");
    EXPECT_EQ(f.Label_Counter->FontColor(), ToQColor(clLime));
    WatchDsr();
    SetDsr(*back, true); // the first change of the new device counts
    SetDsr(*back, false);
    SetDsr(*back, true);
    EXPECT_EQ(f.Count(), 4) << "counting goes on";
    form.reset();
    EXPECT_EQ(std::get<std::int32_t>(Stored("Port")), 3);
}

// A lost port keeps its grey digits and tooltip whatever the stoppage watch
// says: no stoppage begins while it is lost (no amber, no needle falling, no
// HALT), and one going on gives way to the lost face. With bit 2 of Ro the
// protocol has "LOST" and "FOUND", in the format of the other event lines;
// without it the protocol is as before.
TEST_F(FormMainHardwareTest, ALostPortIsNoStoppageAndIsReportedWithBitTwo)
{
    for (const std::int32_t ro : {3, 7}) {
        SCOPED_TRACE(ro);
        auto line = ports.Add("COM3");
        settings.Keys["\\Software\\count"]["Port"] = std::int32_t{3};
        settings.Keys["\\Software\\count"]["Ro"] = ro;
        TFormMain& f = Make();
        f.cmd_StartStopClick();
        Pulses(10, 500);
        const float rate = f.AnalogMeter1->Value();
        ASSERT_GT(rate, f.AnalogMeter1->Min());
        auto expectLostFace = [&] {
            EXPECT_EQ(f.Label_Counter->FontColor(), ToQColor(clGray));
            EXPECT_EQ(f.Label_Counter->Color(), ToQColor(clBlack));
            EXPECT_EQ(f.Label_Counter->toolTip(),
                      QStringLiteral("COM3 is lost: reconnecting by itself when the device is back."));
        };
        auto lose = [&] {
            ports.Remove("COM3");
            line->BreakWaits();
            ASSERT_TRUE(PumpUntil([&] { return f.PortLost(); }));
        };
        auto findAgain = [&] {
            line = ports.Add("COM3");
            QMetaObject::invokeMethod(f.ReconnectTimer, "timeout");
            ASSERT_FALSE(f.PortLost());
        };

        lose();
        f.StoppageBegan(); // a watch that does not know of the loss
        EXPECT_FALSE(f.InStoppage());
        EXPECT_EQ(f.AnalogMeter1->Value(), rate) << "the needle stays";
        expectLostFace();
        findAgain();
        EXPECT_EQ(f.Label_Counter->FontColor(), ToQColor(clLime));
        EXPECT_EQ(f.Label_Counter->toolTip(), QStringLiteral("Counter"));

        f.StoppageBegan();
        ASSERT_TRUE(f.InStoppage());
        EXPECT_EQ(f.Label_Counter->Color(), QColor(255, 176, 0));
        lose();
        expectLostFace();
        f.StoppageEnded(false);
        expectLostFace();
        findAgain();

        std::vector<std::string> events;
        for (const std::string& l : Lines()) {
            const std::string word = l.substr(l.find('\t') + 1, l.find('\t', l.find('\t') + 1) - l.find('\t') - 1);
            if (word == "LOST" || word == "FOUND" || word == "HALT" || word == "GO")
                events.push_back(word);
        }
        const std::vector<std::string> expected = ro == 7 ? std::vector<std::string>{"LOST", "FOUND", "HALT", "LOST",
                                                                                     "FOUND"}
                                                          : std::vector<std::string>{"HALT"};
        EXPECT_EQ(events, expected);
        if (ro == 7) {
            EXPECT_EQ(Lines().back(), std::to_string(f.Count()) + "\tFOUND\t14:03:27");
        }
        form.reset();
        ports.Remove("COM3");
        std::filesystem::remove(dir.Path() / "count.txt");
    }
}

TEST_F(FormMainHardwareTest, ChoosingAPortEndsTheRetries)
{
    auto line = ports.Add("COM3");
    settings.Keys["\\Software\\count"]["Port"] = std::int32_t{3};
    TFormMain& f = Make();
    line->BreakWaits();
    ASSERT_TRUE(PumpUntil([&] { return f.PortLost(); }));
    f.mNoHard->trigger();
    EXPECT_FALSE(f.ReconnectTimer->isActive());
    EXPECT_FALSE(f.PortLost());
    EXPECT_EQ(HardwareItems()[3], "COM3");
}

} // namespace
