/*
 * Runs the counting: a start and stop toggle, and pulses that raise the count and feed the rate
 * estimator behind the gauge. It also covers the reset, the protocol lines with their sounds, and
 * stoppages. Pulses come from ComPortDSR with the tick of the line change, or from the test key
 * with the current tick. Outside a run they are ignored. Events are written through Protocol and
 * also passed to the count observers through NotifyObservers. Bits of ReportZones choose what is
 * logged: 1 zone crossings, 2 halts and restarts, 4 lost and found ports.
 */
#include "app/mainwindow/TFormMain.h"

#include "app/TApplication.h"
#include "app/mainwindow/FormText.h"
#include "app/mainwindow/TFramePacer.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "app/mainwindow/TReportTimer.h"
#include "gauge/TAnalogMeter.h"
#include "platform/desktop/Shell.h"
#include "platform/desktop/SystemColors.h"
#include "platform/sound/Sounds.h"
#include "platform/time/TickSource.h"
#include "widgets/TAnimated.h"
#include "widgets/TBitBtnWithColor.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

// Counting: start and stop, the pieces and the rate, the reset, the
// protocol's lines with their sounds, and the stoppages of a run.

// --- counting ---------------------------------------------------------------

void TFormMain::SetStartStopFace(bool running)
{
    cmd_StartStop->SetCaption(running ? QStringLiteral("STOP") : QStringLiteral("START"));
    cmd_StartStop->SetColor(running ? clRed : clGreen);
}

void TFormMain::cmd_StartStopClick()
{
    // Read before the face flips, so starting logs "START" and stopping logs "STOP".
    const std::string word = cmd_StartStop->Caption().toStdString();
    if (RunState() == 0) {
        PlaySignal("start");
        // A new run starts with an empty ring, so old intervals never enter its rate.
        FRate.ClearRing();
        WriteProtocol(word);
        Timer->SetEnabled(ReportMinutes != 0);
        SetStartStopFace(true);
        Animated1->SetPlay(true);
        cmd_StartStop->SetTag(1);
        NotifyObservers([&](ICountObserver& o) { o.OnRunChanged(true, Count()); });
    } else {
        PlaySignal("stop");
        WriteProtocol(word);
        SetStartStopFace(false);
        // The next run's first pulse then gives no interval spanning the pause.
        FRate.ForgetLastPulse();
        Timer->SetEnabled(false);
        Animated1->SetPlay(false);
        cmd_StartStop->SetTag(0);
        NotifyObservers([&](ICountObserver& o) { o.OnRunChanged(false, Count()); });
        // Settings are saved at each stop.
        WriteSettings();
    }
}

void TFormMain::CountPulse(std::optional<std::uint32_t> tick)
{
    if (RunState() == 0)
        return;
    FramePacer->Changing();
    // The increment wraps through unsigned, so after 2147483647 comes -2147483648 without signed
    // overflow.
    const std::int32_t count = static_cast<std::int32_t>(static_cast<std::uint32_t>(Count()) + 1u);
    Label_Counter->SetTag(count);
    Label_Counter->SetCaption(QString::number(count));
    CountChanged();

    const std::uint32_t at = tick ? *tick : Ticks().GetTickCount();
    const bool interval = FRate.AddPulse(at);
    NotifyObservers([&](ICountObserver& o) { o.OnPiece(count, at); });
    if (!interval)
        return; // the first pulse of a run gives no interval, no rate, no lap

    const TRateEstimator::Samples s = FRate.Sum();
    const bool hadZones = AnalogMeter1->ShowZones();
    const float before = AnalogMeter1->Value();
    // Zones and a rate appear only with more than 5 samples. With 5 the gauge keeps its value;
    // with 6 it shows the measured rate.
    AnalogMeter1->SetShowZones(s.n > 5);
    if (AnalogMeter1->ShowZones()) {
        const float rate = TRateEstimator::Rate(Multiplier(), s);
        NotifyObservers([&](ICountObserver& o) { o.OnRateMeasured(rate); });
        AnalogMeter1->SetValue(rate);
    }
    // Observers hear of a rate change only when zone display toggled or the needle actually moved.
    if (AnalogMeter1->ShowZones() != hadZones || AnalogMeter1->Value() != before)
        NotifyObservers([&](ICountObserver& o) { o.OnRateChanged(AnalogMeter1->Value(), RateZone()); });

    // With ReportCount 50, counts 50, 100 and so on play "lap" and write "=". 0 turns this off,
    // and the remainder is taken in 64 bits.
    if (ReportCount != 0 && static_cast<std::int64_t>(count) % ReportCount == 0) {
        PlaySignal("lap");
        WriteProtocol("=");
    }
}

void TFormMain::Test1Click()
{
    CountPulse();
}

void TFormMain::mResetClick()
{
    Label_Counter->SetTag(0);
    Label_Counter->SetCaption(QStringLiteral("0"));
    FRate.ClearRing();
    NotifyObservers([](ICountObserver& o) { o.OnCountSet(0); });
    // Written after the caption is set, so the line carries the new 0.
    WriteProtocol("\"0\"");
    WriteSettings();
}

// --- protocol and sounds ----------------------------------------------------

void TFormMain::WriteProtocol(const std::string& word)
{
    // The line carries the caption, the count as shown at that moment.
    if (!Protocol->WriteProtocol(Label_Counter->Caption().toStdString(), word))
        ProtocolLineLost();
    NotifyObservers([&](ICountObserver& o) { o.OnEvent(word, Count()); });
}

void TFormMain::ProtocolLineLost()
{
    // Counting goes on; the user hears of it once, at the first lost line.
    if (protocolLossShown_)
        return;
    // Set before anything is shown, and nothing here clears it, so at most one notice is shown.
    protocolLossShown_ = true;
    const QString text = QStringLiteral("The protocol file cannot be written:\n%1\n\n"
                                        "Counting goes on, but protocol lines are lost.")
                             .arg(PathText(Protocol->ProtocolFileName()));
    // A set display hook takes the place of the message box.
    if (ProtocolLostDisplay) {
        ProtocolLostDisplay(text);
        return;
    }
    // Window-modal and without an event loop of its own: the pulses and
    // timers go on while it is up.
    auto* box = new QMessageBox(QMessageBox::Warning, TApplication::Title(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TFormMain::PlaySignal(const std::string& name)
{
    if (SoundOn)
        Sounds().Play(name);
}

void TFormMain::ShowSoundGlyph()
{
    // Index 1 when sound is on, 0 when off, as filled in CreateComponents.
    const QImage& img = ImageList1[SoundOn ? 1 : 0];
    sbSound->setIcon(QIcon(QPixmap::fromImage(img)));
}

void TFormMain::sbSoundClick()
{
    SoundOn = !SoundOn;
    ShowSoundGlyph();
}

void TFormMain::TimerTimer()
{
    WriteProtocol("TIME");
}

void TFormMain::AnalogMeter1RiseAboveHigh()
{
    // Bit 1 of ReportZones enables zone-crossing sounds and lines.
    if (ReportZones & 1) {
        PlaySignal("reset");
        WriteProtocol("HIGH");
    }
}

void TFormMain::AnalogMeter1FallBelowHigh()
{
    if (ReportZones & 1)
        WriteProtocol("NORMA");
}

void TFormMain::AnalogMeter1FallBelowLow()
{
    if (ReportZones & 1) {
        PlaySignal("reset");
        WriteProtocol("LOW");
    }
}

void TFormMain::PopupMenu1Popup()
{
    Protocol1->setEnabled(Protocol->ProtocolExists());
}

void TFormMain::Protocol1Click()
{
    Shell().OpenInTextEditor(ProtocolFileName);
}

// --- shift record -----------------------------------------------------------

void TFormMain::SetHistoryHandler(std::function<void()> open)
{
    openHistory_ = std::move(open);
    History1->setVisible(static_cast<bool>(openHistory_));
    mHistory->setEnabled(static_cast<bool>(openHistory_));
}

void TFormMain::History1Click()
{
    if (openHistory_)
        openHistory_();
}

void TFormMain::StoppageBegan()
{
    // A lost port is no stoppage: the line cannot be seen.
    if (RunState() == 0 || inStoppage_ || portLost_)
        return;
    inStoppage_ = true;
    ShowCounterFace();
    const bool hadZones = AnalogMeter1->ShowZones();
    const float before = AnalogMeter1->Value();
    // The needle drops to the gauge's minimum. The observers are told of a zero rate only if a
    // rate had been shown.
    AnalogMeter1->SetValue(AnalogMeter1->Min());
    if (hadZones)
        NotifyObservers([](ICountObserver& o) { o.OnRateMeasured(0); });
    if (AnalogMeter1->Value() != before && hadZones)
        NotifyObservers([&](ICountObserver& o) { o.OnRateChanged(AnalogMeter1->Value(), RateZone()); });
    NotifyObservers([](ICountObserver& o) { o.OnStoppage(true); });
    // Bit 2 of ReportZones logs the halt.
    if (ReportZones & 2)
        WriteProtocol("HALT");
}

void TFormMain::StoppageEnded(bool byPiece)
{
    if (!inStoppage_)
        return;
    inStoppage_ = false;
    ShowCounterFace();
    NotifyObservers([](ICountObserver& o) { o.OnStoppage(false); });
    // GO is written only when a piece ends the stoppage, not when other callers end it.
    if (byPiece && (ReportZones & 2))
        WriteProtocol("GO");
}

void TFormMain::ShowCounterFace()
{
    // A lost port's grey digits and tooltip win over a stoppage's amber.
    const bool amber = inStoppage_ && !portLost_;
    // Amber background with black digits marks a stoppage. Otherwise the background is black with
    // lime digits, or grey digits for a lost port.
    Label_Counter->SetColor(amber ? QColor(255, 176, 0) : ToQColor(clBlack));
    Label_Counter->SetFontColor(ToQColor(portLost_ ? clGray : amber ? clBlack : clLime));
    Label_Counter->setToolTip(
        portLost_
            ? QStringLiteral("COM%1 is lost: reconnecting by itself when the device is back.").arg(Hardware1->Tag())
            : QStringLiteral("Counter"));
}
