#include "app/mainwindow/TFormMain.h"

#include "app/TApplication.h"
#include "app/mainwindow/FormText.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "app/mainwindow/TProtocolLocation.h"
#include "comms/TComPort.h"
#include "gauge/TAnalogMeter.h"
#include "platform/desktop/SystemColors.h"
#include "platform/files/UserDataFolder.h"
#include "widgets/TBitBtnWithColor.h"
#include "widgets/TTransparentWnd.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

// The form: its start-up and end, its observers, the state kept in the
// components' Tags, its shape, the popup and dragging.

TFormMain::TFormMain(const std::filesystem::path& exe, const TSettingsStoreFactory& makeStore, QWidget* parent)
    : QWidget(parent)
    , SettingsStoreFactory(makeStore)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(224, 243);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(pal);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11, false));
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(TApplication::Title());

    CreateComponents();
    CreateMenus();

    // The start-up sequence.
    // 1. The protocol file: beside the executable, or in the user's data
    // folder when the executable's folder cannot be written.
    Protocol = std::make_unique<TProtocolWriter>(TProtocolLocation::Choose(exe, UserDataFolder()));
    ProtocolFileName = Protocol->ProtocolFileName().string();
    Protocol->OnPanelDateChange = [this](const std::string& text) {
        PanelDate->SetCaption(QString::fromLocal8Bit(text));
    };
    // 2. The settings key, named after the executable.
    SettingsKey = SettingsKeyFor(exe.string());
    // 3. The serial ports.
    ProbeComPorts();
    // 4. The counting state.
    FRate.ClearRing();
    FRate.ForgetLastPulse();
    FEdgeItems = {mALG_0, mALG_1};
    // 5. The settings.
    ReadSettings();
    // 6. The gauge's tick labels.
    AnalogMeter1->SetShowTicksScale(true);
    // 7. The sound glyph.
    ShowSoundGlyph();
    // 8. The window's shape.
    ShapeWindow();
    // 9. The shortcuts made here: Ctrl+Space, the 0 key and Enter.
    mHide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
    mReset->setShortcut(QKeySequence(Qt::Key_0));
    mSSR->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // 10. The date panel.
    PanelDate->SetCaption(QString::fromLocal8Bit(Protocol->CurrentPanelDate()));
    // 11. The application's activation.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) {
            if (!appActive_) {
                appActive_ = true;
                TApplication::Guarded([this] { AppActivate(); });
            }
        } else if (appActive_) {
            appActive_ = false;
            TApplication::Guarded([this] { AppDeactivate(); });
        }
    });
    // 12. The chosen port.
    OpenChosenPort();
    // 13. The count.
    Label_Counter->SetCaption(QString::number(Count()));
}

void TFormMain::AddCountObserver(ICountObserver* observer)
{
    observers_.push_back(observer);
    observer->OnCountSet(Count());
    if (portLost_)
        observer->OnPortLost(true);
}

void TFormMain::RemoveCountObserver(ICountObserver* observer)
{
    std::erase(observers_, observer);
}

TRateZone TFormMain::RateZone() const
{
    if (!AnalogMeter1->ShowZones())
        return TRateZone::None;
    const float v = AnalogMeter1->Value();
    if (v < AnalogMeter1->LowZoneValue())
        return TRateZone::Low;
    if (v > AnalogMeter1->HighZoneValue())
        return TRateZone::High;
    return TRateZone::Ok;
}

TFormMain::~TFormMain()
{
    // FormDestroy: the settings, then the port.
    TApplication::Guarded([this] { WriteSettings(); });
    ComPort->Close();
}

std::function<void()> TFormMain::Guard(void (TFormMain::*handler)())
{
    return [this, handler] { TApplication::Guarded([this, handler] { (this->*handler)(); }); };
}

void TFormMain::ConnectItem(TMenuItem* item, void (TFormMain::*handler)(TMenuItem*))
{
    connect(item, &QAction::triggered, this,
            [this, item, handler] { TApplication::Guarded([this, item, handler] { (this->*handler)(item); }); });
}

// --- state kept in Tags -----------------------------------------------------

std::int32_t TFormMain::Count() const
{
    return Label_Counter->Tag();
}
std::int32_t TFormMain::RunState() const
{
    return cmd_StartStop->Tag();
}
std::int32_t TFormMain::Multiplier() const
{
    return AnalogMeter1->Tag();
}

// --- window shape, popup, dragging -----------------------------------------

QRegion TFormMain::WindowRegion(int W, int H, int Hg, int Tc)
{
    // The ellipse's bounding box runs from (8, 8) to (W - 8, 2 Hg - 48),
    // right and bottom edges excluded.
    const QRegion ellipse(QRect(QPoint(8, 8), QPoint(W - 8 - 1, 2 * Hg - 48 - 1)), QRegion::Ellipse);
    const QRegion rect(QRect(QPoint(0, Tc), QPoint(W - 1, H - 1)));
    return ellipse.united(rect);
}

void TFormMain::ShapeWindow()
{
    const QRegion r = WindowRegion(width(), height(), AnalogMeter1->height(), Label_Counter->y());
    if (!r.isEmpty())
        setMask(r);
}

QPoint TFormMain::PopupPoint() const
{
    return QPoint(72, Panel1->y() - 30);
}

void TFormMain::MMenuClick()
{
    PopupMenu1->popup(mapToGlobal(PopupPoint()));
}

void TFormMain::Image1MouseDown(int X, int Y)
{
    Dragging = true;
    GrabX = X;
    GrabY = Y;
}

void TFormMain::Image1MouseMove(int X, int Y)
{
    if (!Dragging)
        return;
    const QPoint S = AnalogMeter1->mapToGlobal(QPoint(X, Y));
    move(S.x() - GrabX, S.y() - GrabY);
}

void TFormMain::Image1MouseUp()
{
    Dragging = false;
}
