#include "app/mainwindow/TFormMain.h"

#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "comms/TComPortProbe.h"
#include "comms/TComPort.h"
#include "platform/serial/SerialDevice.h"

#include <QtGui/QActionGroup>
#include <QtWidgets/QMenu>

// The hardware: the serial ports found at start-up, the chosen port and its
// reconnection when it was lost, the edge mode and the contact debounce.

// --- hardware ---------------------------------------------------------------

void TFormMain::ProbeComPorts()
{
    const TComPortProbe found = ::ProbeComPorts(SerialPorts());
    // From the highest port down, each inserted right after "None": the
    // items end up in ascending order.
    QAction* before = HardwareMenu->actions().value(1); // the item after "None"
    for (int k = found.Highest; k >= 1; --k) {
        auto* item = new TMenuItem(QStringLiteral("COM%1").arg(k), HardwareMenu);
        item->SetTag(k);
        item->setCheckable(true);
        item->setActionGroup(portGroup_);
        item->setEnabled((found.Found >> (k - 1)) & 1u);
        ConnectItem(item, &TFormMain::mCOM1Click);
        HardwareMenu->insertAction(before, item);
        before = item;
    }
}

void TFormMain::EnableEdgeItems()
{
    for (TMenuItem* item : FEdgeItems)
        item->setEnabled(ComPort->Connected());
}

void TFormMain::ShowPortLost(bool lost)
{
    portLost_ = lost;
    const int port = Hardware1->Tag();
    ShowCounterFace();
    for (QAction* a : portGroup_->actions())
        if (auto* item = qobject_cast<TMenuItem*>(a); item && item->Tag() > 0)
            item->setText(lost && item->Tag() == port ? QStringLiteral("COM%1 (lost)").arg(item->Tag())
                                                      : QStringLiteral("COM%1").arg(item->Tag()));
    NotifyObservers([&](ICountObserver& o) { o.OnPortLost(lost); });
}

void TFormMain::ComPortLost()
{
    if (Hardware1->Tag() <= 0 || !ComPort->Connected())
        return;
    ComPort->Close();
    ShowPortLost(true);
    if (ReportZones & 4)
        WriteProtocol("LOST");
    ReconnectTimer->start();
}

void TFormMain::ReconnectTimerTimer()
{
    if (Hardware1->Tag() <= 0) {
        ReconnectTimer->stop();
        return;
    }
    try {
        ComPort->SetPort(static_cast<std::uint8_t>(Hardware1->Tag()));
        ComPort->Open();
    } catch (const std::exception&) {
        return; // not back yet
    }
    ReconnectTimer->stop();
    // The line's state before the loss says nothing of the device now: its
    // first change counts, as after a start.
    FEdgeRule.ForgetStatus();
    ShowPortLost(false);
    if (ReportZones & 4)
        WriteProtocol("FOUND");
    EnableEdgeItems();
}

void TFormMain::mCOM1Click(TMenuItem* item)
{
    // A choice ends the waiting for a lost port.
    ReconnectTimer->stop();
    if (portLost_)
        ShowPortLost(false);
    item->setChecked(true);
    Hardware1->SetTag(item->Tag());
    if (Hardware1->Tag() > 0) {
        ComPort->SetPort(static_cast<std::uint8_t>(Hardware1->Tag()));
        // A port that cannot be opened leaves the edge-mode items as they are.
        ComPort->Open();
        EnableEdgeItems();
    }
}

void TFormMain::mALG_Click(TMenuItem* item)
{
    item->setChecked(true);
    ComPort->SetTag(item->Tag());
}

void TFormMain::OpenChosenPort()
{
    if (Hardware1->Tag() > 0) {
        try {
            ComPort->SetPort(static_cast<std::uint8_t>(Hardware1->Tag()));
            ComPort->Open();
            EnableEdgeItems();
            return;
        } catch (const std::exception&) {
            // A port that cannot be opened at start-up is forgotten silently.
        }
    }
    mCOM1Click(mNoHard);
}

void TFormMain::mDebounceClick(TMenuItem* item)
{
    item->setChecked(true);
    Debounce = item->Tag();
    // The port hands a closure's chatter over with the tick of its first
    // change, however late its watcher wakes.
    ComPort->SetSettleTime(static_cast<std::uint32_t>(Debounce));
}

void TFormMain::ComPortDSR()
{
    // The line as it stood at this change, however late the change is
    // handled here.
    const std::uint32_t tick = ComPort->EventTick();
    if (FEdgeRule.Take(ComPort->EventModemStatus(), tick, ComPort->Tag(), Debounce))
        CountPulse(tick);
}
