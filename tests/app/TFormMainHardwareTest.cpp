#include "tests/app/FormMainFixture.h"

#include "app/TApplication.h"
#include "app/TMenuItem.h"
#include "comms/TComPort.h"

#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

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
    EXPECT_EQ(HardwareItems(), (std::vector<std::string>{"None", "COM1", "(COM2)", "COM3", "-", "(0   On)", "(1   Off)"}));
    EXPECT_TRUE(form->mNoHard->isChecked());
}

TEST_F(FormMainHardwareTest, NoPortLeavesOnlyTheDesignedItems)
{
    Make();
    EXPECT_EQ(HardwareItems(), (std::vector<std::string>{"None", "-", "(0   On)", "(1   Off)"}));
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
    f.cmd_StartStopClick();
    line->SetModemStatus(MS_DSR_ON);
    // The first event after start-up always counts as a change.
    f.ComPortDSR();
    EXPECT_EQ(f.Count(), 1);
    // The same status word again counts nothing.
    f.ComPortDSR();
    EXPECT_EQ(f.Count(), 1);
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

} // namespace
