/*
 * Restores and stores the main window's settings and its count. ReadSettings applies each stored
 * value only when the store had it, so a missing entry leaves the widget's current value. It also
 * moves the window back onto an attached screen and passes the debounce, report and port values to
 * the port, the timer and the menus. WriteSettings gathers the same values and writes them with a
 * short date. It reports the outcome through ShowSettingsProblem, which shows or hides one red
 * mark. CountChanged arms SaveTimer so that a changed count is saved soon after.
 */
#include "app/mainwindow/TFormMain.h"

#include "app/TApplication.h"

#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "app/mainwindow/TReportTimer.h"
#include "app/mainwindow/WindowPlacement.h"
#include "comms/TComPort.h"
#include "gauge/TAnalogMeter.h"
#include "platform/time/RegionalFormats.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <cstdio>

// The settings and the count kept between runs: read at start-up, written
// at the end, at every stop and reset, and soon after the count changed.

void TFormMain::ReadSettings()
{
    std::string problem;
    const TStoredSettings s = ReadStoredSettings(SettingsKey, SettingsStoreFactory, &problem);
    // A read problem is only shown; the values that could be read are still applied below.
    if (!problem.empty())
        ShowSettingsProblem(QStringLiteral("settings"),
                            QStringLiteral("The settings cannot be read: %1. The file is kept as it is and "
                                           "not written over; the program goes on with the values it could read.")
                                .arg(QString::fromLocal8Bit(problem)));
    // The position is restored only when both coordinates were stored.
    if (s.Left && s.Top) {
        std::vector<TScreenRect> screens;
        for (const QScreen* sc : QGuiApplication::screens()) {
            const QRect g = sc->availableGeometry();
            screens.push_back({g.x(), g.y(), g.width(), g.height()});
        }
        // The first listed screen serves as the primary when Qt reports none, and a fixed
        // rectangle is used when no screen is listed at all.
        TScreenRect primary = screens.empty() ? TScreenRect{0, 0, 1024, 768} : screens.front();
        if (const QScreen* p = QGuiApplication::primaryScreen()) {
            const QRect g = p->availableGeometry();
            primary = {g.x(), g.y(), g.width(), g.height()};
        }
        // PlaceOnScreens keeps the stored corner when enough of the window lies on any screen;
        // otherwise it shifts the window onto the primary screen's available area.
        const TWindowPosition pos = PlaceOnScreens({*s.Left, *s.Top}, width(), height(), screens, primary);
        move(pos.Left, pos.Top);
    }
    if (s.Counter)
        Label_Counter->SetTag(*s.Counter);
    if (s.Sound)
        SoundOn = *s.Sound;
    if (s.Mul)
        AnalogMeter1->SetTag(*s.Mul);
    if (s.Max)
        AnalogMeter1->SetMax(*s.Max);
    if (s.ZLow)
        AnalogMeter1->SetLowZone(*s.ZLow);
    if (s.ZHi)
        AnalogMeter1->SetHighZone(*s.ZHi);
    if (s.CLow)
        AnalogMeter1->SetLowZoneColor(*s.CLow);
    if (s.CHi)
        AnalogMeter1->SetHighZoneColor(*s.CHi);
    if (s.COk)
        AnalogMeter1->SetOKZoneColor(*s.COk);
    if (s.Title)
        AnalogMeter1->SetCaption(*s.Title);
    if (s.Ro)
        ReportZones = *s.Ro;
    if (s.Rc)
        ReportCount = *s.Rc;
    if (s.Rt)
        ReportMinutes = *s.Rt;
    if (ReportMinutes != 0) {
        // Unsigned 32-bit milliseconds, as the timer takes them: up to about
        // 49.7 days. The product wraps around modulo 2^32.
        Timer->SetInterval(static_cast<std::uint32_t>(ReportMinutes) * 60000u);
    }
    // DebounceSet makes WriteSettings store the debounce; while it is false, no debounce entry is
    // written.
    if (s.Debounce) {
        Debounce = *s.Debounce;
        DebounceSet = true;
    }
    // The settle time is applied whether or not the store had a debounce, so the port always runs
    // with the current Debounce, and only the menu items whose Tag equals it are checked.
    ComPort->SetSettleTime(static_cast<std::uint32_t>(Debounce));
    for (TMenuItem* item : FDebounceItems)
        item->setChecked(item->Tag() == Debounce);
    if (s.Port)
        Hardware1->SetTag(*s.Port);
    if (s.Alg) {
        ComPort->SetTag(*s.Alg);
        FEdgeItems[static_cast<std::size_t>(*s.Alg)]->setChecked(true);
    }
    // A port Tag of 3 checks the hardware menu action whose text is COM3, compared without case; a
    // Tag of 0 or less checks none.
    if (Hardware1->Tag() > 0) {
        const QString caption = QStringLiteral("COM%1").arg(Hardware1->Tag());
        for (QAction* a : HardwareMenu->actions())
            if (a->text().compare(caption, Qt::CaseInsensitive) == 0)
                a->setChecked(true);
    }
}

void TFormMain::WriteSettings()
{
    TStoredSettings s;
    s.Left = x();
    s.Top = y();
    s.Sound = SoundOn;
    s.Counter = Count();
    s.Port = Hardware1->Tag();
    s.Max = AnalogMeter1->Max();
    s.Mul = Multiplier();
    s.ZLow = AnalogMeter1->LowZone();
    s.CLow = AnalogMeter1->LowZoneColor();
    s.ZHi = AnalogMeter1->HighZone();
    s.CHi = AnalogMeter1->HighZoneColor();
    s.COk = AnalogMeter1->OKZoneColor();
    s.Title = AnalogMeter1->Caption();
    s.Ro = ReportZones;
    s.Rc = ReportCount;
    s.Rt = ReportMinutes;
    s.Alg = ComPort->Tag();
    if (DebounceSet)
        s.Debounce = Debounce;
    std::string problem;
    const bool saved = WriteStoredSettings(SettingsKey, s, RegionalFormats().ShortDate(Clock().Now()),
                                           SettingsStoreFactory, &problem);
    // Any pending delayed save is dropped, since this write just tried to save everything, whether
    // it succeeded or not.
    SaveTimer->stop();
    if (saved) {
        saveFailing_ = false;
        ShowSettingsProblem({}, {});
    } else if (!saveFailing_) {
        // Once, until a save succeeds again.
        saveFailing_ = true;
        ShowSettingsProblem(QStringLiteral("not saved"),
                            QStringLiteral("The count and settings cannot be saved: %1. Counting goes on; saving "
                                           "is tried again at the next stop, reset or piece.")
                                .arg(QString::fromLocal8Bit(problem)));
    }
}

void TFormMain::ShowSettingsProblem(const QString& word, const QString& text)
{
    // An empty text hides the mark. Any other text is printed to standard error and shown as a red
    // dot with the word, and the full text goes in the tooltip.
    if (text.isEmpty()) {
        SettingsMark->setVisible(false);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", TApplication::Title().toLocal8Bit().constData(), text.toLocal8Bit().constData());
    SettingsMark->setText(QStringLiteral("<span style=\"color:#d00000\">&#9679;</span> %1").arg(word));
    SettingsMark->setToolTip(text);
    SettingsMark->setVisible(true);
}

// Only an idle timer is started, so a run of quick changes does not keep pushing the save back;
// the delay counts from the first unsaved change.
void TFormMain::CountChanged()
{
    // At most the last SaveDelayMs of counting can be lost in a crash.
    if (!SaveTimer->isActive())
        SaveTimer->start();
}
