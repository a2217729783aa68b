/*
 * Drives the main window through its handlers and keys and checks the protocol lines, sounds,
 * settings and gauge they produce. Every test builds a fresh form with Make from the FormMainTest
 * fixture, whose fakes supply the time written in each line, the tick count, the stored settings
 * and recorders for sounds and shell calls. The rate cases rest on the gauge showing pulses per
 * hour: with the default multiplier of 3600000, pulses 1000 ms apart read 3600. Dialog tests queue
 * their key presses with a zero-delay timer so they run inside the modal dialog's own loop.
 */
#include "tests/app/FormMainFixture.h"

#include "app/TApplication.h"
#include "app/mainwindow/TMenuItem.h"
#include "dialogs/TFormConfig.h"
#include "dialogs/TSpinEdit.h"
#include "dialogs/Tfm_About.h"
#include "app/mainwindow/TPanel.h"
#include "app/mainwindow/TReportTimer.h"
#include "gauge/TAnalogMeter.h"
#include "widgets/TBitBtnWithColor.h"
#include "widgets/TTransparentWnd.h"

#include <QtGui/QCloseEvent>
#include <QtTest/QTest>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

// A first start with empty settings gives count 0, sound on, a gauge range of 10000 captioned
// x1000/hour, a multiplier of 3600000 and no hardware input chosen.
TEST_F(FormMainTest, FirstStartShowsTheDefaults)
{
    TFormMain& f = Make();
    EXPECT_EQ(f.Label_Counter->Caption(), "0");
    EXPECT_TRUE(f.SoundOn);
    EXPECT_EQ(f.AnalogMeter1->Max(), 10000.0f);
    EXPECT_EQ(f.AnalogMeter1->Caption(), "x1000/hour");
    EXPECT_EQ(f.Multiplier(), 3600000);
    EXPECT_TRUE(f.mNoHard->isChecked());
    EXPECT_FALSE(f.mALG_0->isChecked());
    EXPECT_FALSE(f.mALG_1->isChecked());
    EXPECT_TRUE(f.AnalogMeter1->ShowTicksScale());
    EXPECT_EQ(f.size(), QSize(224, 243));
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(FormMainTest, StartAndStopWriteTheirLinesWithTheDate)
{
    TFormMain& f = Make();
    // Tag holds the count and Caption its display; both are set so the START and STOP lines carry
    // 17.
    f.Label_Counter->SetTag(17);
    f.Label_Counter->SetCaption("17");
    f.cmd_StartStopClick();
    EXPECT_EQ(f.RunState(), 1);
    EXPECT_EQ(f.cmd_StartStop->Caption(), "STOP");
    f.cmd_StartStopClick();
    EXPECT_EQ(f.RunState(), 0);
    EXPECT_EQ(f.cmd_StartStop->Caption(), "START");
    // Start and stop lines end with the weekday and date, while the other lines end with the time.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"17\tSTART\t14:03:27\tFri. 11.12.2026",
                                                 "17\tSTOP\t14:03:27\tFri. 11.12.2026"}));
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"start", "stop"}));
}

TEST_F(FormMainTest, PulsesCountOnlyWhileRunning)
{
    TFormMain& f = Make();
    // Before START, pulses neither count nor record a pulse tick, so a run's first interval begins
    // at its own first pulse.
    Pulses(3, 1000);
    EXPECT_EQ(f.Count(), 0);
    EXPECT_EQ(f.FRate.LastPulseTick(), 0u);
    f.cmd_StartStopClick();
    Pulses(3, 1000);
    EXPECT_EQ(f.Count(), 3);
    EXPECT_EQ(f.Label_Counter->Caption(), "3");
}

TEST_F(FormMainTest, TheRateNeedsSixSamples)
{
    TFormMain& f = Make();
    f.cmd_StartStopClick();
    Pulses(6, 1000); // five intervals
    EXPECT_FALSE(f.AnalogMeter1->ShowZones());
    EXPECT_EQ(f.AnalogMeter1->Value(), 0.0f);
    Pulses(1, 1000); // the sixth interval
    EXPECT_TRUE(f.AnalogMeter1->ShowZones());
    // 3600000 ms per hour divided by 1000 ms per pulse gives 3600.
    EXPECT_FLOAT_EQ(f.AnalogMeter1->Value(), 3600.0f);
    Pulses(10, 500);
    // Once the recent intervals are all 500 ms the rate doubles to 7200.
    EXPECT_FLOAT_EQ(f.AnalogMeter1->Value(), 7200.0f);
}

TEST_F(FormMainTest, TickWrapAroundKeepsTheRate)
{
    TFormMain& f = Make();
    // 0xFFFFF000 is 4096 ms before the 32-bit tick counter wraps, so eleven pulses 1000 ms apart
    // cross the wrap; the intervals must still read 1000 ms and the rate 3600.
    ticks.Set(0xFFFFF000u);
    f.cmd_StartStopClick();
    Pulses(11, 1000);
    EXPECT_FLOAT_EQ(f.AnalogMeter1->Value(), 3600.0f);
}

TEST_F(FormMainTest, StopKeepsTheRateAndTheNextRunStartsWithoutInterval)
{
    TFormMain& f = Make();
    f.cmd_StartStopClick();
    Pulses(8, 1000);
    f.cmd_StartStopClick();
    // Stopping leaves the gauge at the last rate.
    EXPECT_FLOAT_EQ(f.AnalogMeter1->Value(), 3600.0f);
    f.cmd_StartStopClick();
    // A minute-long pause before the next run's first pulse must not count as an interval.
    ticks.Advance(60000);
    f.CountPulse();
    EXPECT_EQ(f.Count(), 9);
    EXPECT_EQ(f.FRate.Sum().n, 0u); // the ring was cleared and the first pulse gave no interval
    EXPECT_FLOAT_EQ(f.AnalogMeter1->Value(), 3600.0f);
}

TEST_F(FormMainTest, ZoneLineComesBeforeTheLapLine)
{
    TFormMain& f = Make();
    // A ReportCount of 7 writes a lap line, shown as =, when the count reaches 7.
    f.ReportCount = 7;
    f.cmd_StartStopClick();
    Pulses(7, 1000); // 3600 per hour rises above the low zone (3000) at count 7
    // Both lines come from the same pulse; the zone change is written first, and only the lap
    // plays a sound.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0\tSTART\t14:03:27\tFri. 11.12.2026", "7\tNORMA\t14:03:27",
                                                 "7\t=\t14:03:27"}));
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"start", "lap"}));
}

TEST_F(FormMainTest, ZoneHandlersFollowReportZonesAndSound)
{
    TFormMain& f = Make();
    // With the default zones of 30 and 90 percent of 10000, 5000 lies above the low zone (NORMA),
    // 9500 above the high zone (HIGH) and 1000 below the low zone (LOW).
    f.AnalogMeter1->SetValue(5000);
    f.AnalogMeter1->SetValue(9500);
    f.AnalogMeter1->SetValue(1000);
    f.ReportZones = 2; // bit 0 clear: nothing reported
    f.AnalogMeter1->SetValue(9600);
    f.ReportZones = 1;
    f.SoundOn = false;
    // This change is written with bit 0 set again, but it adds no sound because SoundOn is false.
    f.AnalogMeter1->SetValue(100);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0\tNORMA\t14:03:27", "0\tHIGH\t14:03:27", "0\tLOW\t14:03:27",
                                                 "0\tLOW\t14:03:27"}));
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"reset", "reset"}));
}

TEST_F(FormMainTest, ResetDuringARunKeepsRunning)
{
    TFormMain& f = Make();
    f.cmd_StartStopClick();
    Pulses(5, 1000);
    const std::uint32_t last = f.FRate.LastPulseTick();
    // Resetting mid-run keeps the last pulse tick, so the next interval is measured across the
    // reset.
    f.mResetClick();
    EXPECT_EQ(f.Count(), 0);
    EXPECT_EQ(f.Label_Counter->Caption(), "0");
    EXPECT_EQ(f.RunState(), 1);
    EXPECT_EQ(f.FRate.Sum().n, 0u);
    EXPECT_EQ(f.FRate.LastPulseTick(), last);
    EXPECT_EQ(Lines().back(), "0\t\"0\"\t14:03:27");
    Pulses(1, 700);
    EXPECT_EQ(f.FRate.Sum().S, 700u);                              // measured from the pulse before the reset
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"start"})); // a reset plays nothing
}

TEST_F(FormMainTest, SoundSwitchGatesEverySound)
{
    TFormMain& f = Make();
    // sbSoundClick toggles SoundOn; start and stop lines are still written while it is off.
    f.sbSoundClick();
    EXPECT_FALSE(f.SoundOn);
    f.cmd_StartStopClick();
    f.cmd_StartStopClick();
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(Lines().size(), 2u);
    f.sbSoundClick();
    EXPECT_TRUE(f.SoundOn);
}

TEST_F(FormMainTest, ReportTimerRunsOnlyDuringARun)
{
    // Rt is the report period in minutes, so 2 gives 120000 ms.
    settings.Keys["\\Software\\count"]["Rt"] = std::int32_t{2};
    TFormMain& f = Make();
    EXPECT_EQ(f.Timer->Interval(), 120000u);
    EXPECT_FALSE(f.Timer->Enabled());
    f.cmd_StartStopClick();
    EXPECT_TRUE(f.Timer->Enabled());
    // ShotElapsed stands in for the timer's expiry and writes a TIME line with the current count.
    f.Timer->ShotElapsed();
    EXPECT_EQ(Lines().back(), "0\tTIME\t14:03:27");
    f.cmd_StartStopClick();
    EXPECT_FALSE(f.Timer->Enabled());
    // With ReportMinutes at 0, a new run leaves the timer off.
    f.ReportMinutes = 0;
    f.cmd_StartStopClick();
    EXPECT_FALSE(f.Timer->Enabled());
}

TEST_F(FormMainTest, ReportPeriodCoversTheUnsignedMillisecondRange)
{
    struct Case {
        std::int32_t rt;
        std::uint32_t ms;
    };
    // Each period is Rt times 60000 ms in 32-bit unsigned arithmetic; for example, 35791 minutes
    // give 2147460000 ms, which is just below 2^31.
    const Case cases[] = {
        {1, 60000u},          {35791, 2147460000u}, // still within the event loop's reach
        {35792, 2147520000u},                       // just beyond it
        {40000, 2400000000u},                       // about 27.8 days
        {71582, 4294920000u},                       // the longest period
        {71583, 12704u},                            // 4294980000 wraps around modulo 2^32
        {0, 60000u},                                // off: the designed interval stays
    };
    for (const Case& c : cases) {
        form.reset(); // it would store its own period at exit
        settings.Keys["\\Software\\count"]["Rt"] = c.rt;
        TFormMain& f = Make();
        EXPECT_EQ(f.Timer->Interval(), c.ms) << "Rt " << c.rt;
        f.cmd_StartStopClick();
        EXPECT_EQ(f.Timer->Enabled(), c.rt != 0) << "Rt " << c.rt;
        // Remaining reports the full period right after START, and 0 while the timer stays off.
        EXPECT_EQ(f.Timer->Remaining(), c.rt != 0 ? c.ms : 0u) << "Rt " << c.rt;
    }
}

TEST_F(FormMainTest, ProtocolItemIsEnabledOnlyWhenTheFileExists)
{
    TFormMain& f = Make();
    f.PopupMenu1Popup();
    EXPECT_FALSE(f.Protocol1->isEnabled());
    // A folder in the file's place is no protocol.
    std::filesystem::create_directory(dir.Path() / "count.txt");
    f.PopupMenu1Popup();
    EXPECT_FALSE(f.Protocol1->isEnabled());
    std::filesystem::remove(dir.Path() / "count.txt");
    // A reset writes a line, which creates count.txt as a plain file.
    f.mResetClick();
    f.PopupMenu1Popup();
    EXPECT_TRUE(f.Protocol1->isEnabled());
    f.Protocol1Click();
    ASSERT_EQ(shell.calls.size(), 1u);
    // The item hands the protocol path to the shell to open in a text editor.
    EXPECT_EQ(shell.calls[0], (FakeShell::Call{FakeShell::Kind::TextEditor, (dir.Path() / "count.txt").string()}));
}

TEST_F(FormMainTest, ShortcutsReachTheirHandlers)
{
    TFormMain& f = Make();
    // Shortcuts reach only an active window, so the form is shown and activated first.
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_EQ(QApplication::activeWindow(), &f);

    QTest::keyClick(&f, Qt::Key_Return);
    EXPECT_EQ(f.RunState(), 1);
    // Ctrl+Shift+T counts one pulse while the run is on.
    QTest::keyClick(&f, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&f, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.Count(), 2);
    QTest::keyClick(&f, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&f, Qt::Key_0, Qt::KeypadModifier); // the number pad's 0 leaves the count alone
    EXPECT_EQ(f.Count(), 3);
    QTest::keyClick(&f, Qt::Key_0);
    EXPECT_EQ(f.Count(), 0);
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(f.SoundOn);
    // Ctrl+P opens the protocol, which the reset by 0 has just created.
    QTest::keyClick(&f, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(shell.calls.size(), 1u);
    QTest::keyClick(&f, Qt::Key_F1);
    QTest::keyClick(&f, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(f.RunState(), 0);

    // Enter starts or stops once, also while the button itself has the focus.
    f.cmd_StartStop->setFocus();
    QTest::keyClick(f.cmd_StartStop, Qt::Key_Return);
    EXPECT_EQ(f.RunState(), 1);
    EXPECT_EQ(f.cmd_StartStop->Color(), clRed);
    QTest::keyClick(f.cmd_StartStop, Qt::Key_Return);
    EXPECT_EQ(f.RunState(), 0);
    EXPECT_EQ(f.cmd_StartStop->Color(), clGreen);

    // While another window of the program is active, 0 does not reset.
    f.Label_Counter->SetTag(5);
    f.FormDeactivate();
    QTest::keyClick(&f, Qt::Key_0);
    EXPECT_EQ(f.Count(), 5);
}

TEST_F(FormMainTest, ClosingWhileRunningWritesStop)
{
    TFormMain& f = Make();
    // Closing while stopped writes no line, so count.txt is never created.
    f.close();
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "count.txt"));
    // A second Make replaces the form; the close below goes through the fixture's form pointer,
    // which now holds the running form.
    Make().cmd_StartStopClick();
    form->close();
    EXPECT_EQ(Lines().back(), "0\tSTOP\t14:03:27\tFri. 11.12.2026");
    EXPECT_EQ(form->RunState(), 0);
}

TEST_F(FormMainTest, SettingsSurviveARestart)
{
    TFormMain& f = Make();
    f.Label_Counter->SetTag(1234);
    f.sbSoundClick();
    f.AnalogMeter1->SetMax(20000);
    f.AnalogMeter1->SetCaption("pieces");
    // The gauge's Tag holds the multiplier: 60000 ms makes the rate a rate per minute.
    f.AnalogMeter1->SetTag(60000);
    f.ReportCount = 50;
    form.reset(); // writes the settings
    EXPECT_EQ(settings.Written.size(), 18u) << "the values of a first run, and no more";
    EXPECT_EQ(std::get<std::string>(Stored("Date")), "11.12.2026");

    TFormMain& g = Make();
    EXPECT_EQ(g.Label_Counter->Caption(), "1234");
    EXPECT_FALSE(g.SoundOn);
    EXPECT_EQ(g.AnalogMeter1->Max(), 20000.0f);
    EXPECT_EQ(g.AnalogMeter1->Caption(), "pieces");
    EXPECT_EQ(g.Multiplier(), 60000);
    EXPECT_EQ(g.ReportCount, 50);
    // Zones that were left alone come back at their defaults of 30 and 90.
    EXPECT_EQ(g.AnalogMeter1->LowZone(), 30);
    EXPECT_EQ(g.AnalogMeter1->HighZone(), 90);
}

// The debounce, which the first run does not know, is stored once chosen,
// also when the choice is "Debounce off", and from then on.
TEST_F(FormMainTest, DebounceIsStoredOnlyOnceChosen)
{
    // A first run that never chooses a debounce stores no Debounce value.
    Make();
    form.reset();
    EXPECT_EQ(settings.Keys.at("\\Software\\count").count("Debounce"), 0u);
    // Choosing item 0, debounce off, makes the form store 0 at exit.
    Make().mDebounceClick(form->FDebounceItems[0]);
    form.reset();
    EXPECT_EQ(std::get<std::int32_t>(Stored("Debounce")), 0);
    // A value loaded at start stays with the form, so removing it from the store before exit does
    // not stop it being written back.
    settings.Keys.at("\\Software\\count")["Debounce"] = std::int32_t{5};
    Make();
    settings.Keys.at("\\Software\\count").erase("Debounce");
    form.reset();
    EXPECT_EQ(std::get<std::int32_t>(Stored("Debounce")), 5) << "a stored value is written back";
}

TEST_F(FormMainTest, CountIsSavedAtStopResetAndSoonAfterPulses)
{
    TFormMain& f = Make();
    f.cmd_StartStopClick();
    Pulses(3, 1000);
    EXPECT_TRUE(f.SaveTimer->isActive());
    EXPECT_EQ(f.SaveTimer->interval(), 1000);
    // Firing the timeout by hand stands in for the 1000 ms wait after the last pulse.
    QMetaObject::invokeMethod(f.SaveTimer, "timeout");
    EXPECT_EQ(std::get<std::int32_t>(Stored("Counter")), 3);
    Pulses(2, 1000);
    f.cmd_StartStopClick();
    // Stopping saves the count at once and cancels the pending save.
    EXPECT_EQ(std::get<std::int32_t>(Stored("Counter")), 5);
    EXPECT_FALSE(f.SaveTimer->isActive());
    f.mResetClick();
    EXPECT_EQ(std::get<std::int32_t>(Stored("Counter")), 0);
}

TEST_F(FormMainTest, ConfigurationOkTakesOverAndZoneLinesFollow)
{
    TFormMain& f = Make();
    TFormConfig config(&f);
    Tfm_About about(&f);
    f.SetDialogs(&config, &about);
    f.AnalogMeter1->SetValue(5000); // rises above the low zone: NORMA

    // Esc: nothing is taken over.
    QTimer::singleShot(0, &config, [&] {
        config.seZoneLow->SetValue(60);
        QTest::keyClick(&config, Qt::Key_Escape);
    });
    f.mCFG->trigger();
    EXPECT_EQ(f.AnalogMeter1->LowZone(), 30);

    // OK: the low zone moves above the rate and the LOW line is written.
    QTimer::singleShot(0, &config, [&] {
        // OK takes over a low zone of 60, that is 6000, which is above the gauge's 5000, so a LOW
        // line follows.
        config.seZoneLow->SetValue(60);
        config.bOK->click();
    });
    f.mCFG->trigger();
    EXPECT_EQ(f.AnalogMeter1->LowZone(), 60);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0\tNORMA\t14:03:27", "0\tLOW\t14:03:27"}));
}

TEST_F(FormMainTest, RejectedMultiplierReachesTheErrorDisplay)
{
    TFormMain& f = Make();
    TFormConfig config(&f);
    f.SetDialogs(&config, nullptr);
    QStringList shown;
    // ErrorDisplay is a process-wide hook; it is cleared right after trigger so later tests don't
    // reach this local list.
    TApplication::ErrorDisplay = [&](const QString& text) { shown << text; };
    QTimer::singleShot(0, &config, [&] {
        config.eMul->setText("abc");
        config.seZoneLow->SetValue(40);
        config.bOK->click();
    });
    f.mCFG->trigger();
    TApplication::ErrorDisplay = nullptr;
    // A text that isn't an integer is rejected with this message; the multiplier keeps 3600000,
    // while the low zone of 40 from the same dialog is still taken over.
    EXPECT_EQ(shown, QStringList{"'abc' is not a valid integer value."});
    EXPECT_EQ(f.Multiplier(), 3600000);
    EXPECT_EQ(f.AnalogMeter1->LowZone(), 40);
}

} // namespace
