/*
 * Drives a small frameless counter window that stays on top. Serial-port DSR changes or test
 * pulses become counted pieces in CountPulse. CountPulse advances the counter, updates the rate
 * gauge from the rate estimator, tells the observers, writes lap lines and schedules a delayed
 * settings save. Much of the state lives in widgets' Tags: the count, the run state, the
 * multiplier, the chosen port and the edge mode. The constructor builds the widgets and menus,
 * then runs numbered start-up steps whose order matters: ports are probed before the settings are
 * read, so the stored port's menu item exists, and the port is opened last. Activation changes
 * switch the buttons and the transparency, and a lost port is retried by a timer.
 */
#include "app/TFormMain.h"

#include "app/TApplication.h"
#include "app/TFramePacer.h"
#include "app/TMenuItem.h"
#include "app/TPanel.h"
#include "app/TProtocolLocation.h"
#include "app/TReportTimer.h"
#include "comms/ComPortProbe.h"
#include "comms/TComPort.h"
#include "dialogs/TFormConfig.h"
#include "dialogs/Tfm_About.h"
#include "gauge/TAnalogMeter.h"
#include "app/WindowPlacement.h"
#include "platform/RegionalFormats.h"
#include "platform/Shell.h"
#include "platform/Sounds.h"
#include "platform/SystemColors.h"
#include "platform/TickSource.h"
#include "platform/UserDataFolder.h"
#include "resources/ResourceImage.h"
#include "widgets/TAnimated.h"
#include "widgets/TBitBtnWithColor.h"
#include "widgets/TTransparentWnd.h"

#include <QtCore/QFile>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <filesystem>
#include <type_traits>

namespace {

// A path as the user reads it. Where a path is bytes, those that are not
// UTF-8 show as replacement characters (converting the path to UTF-16 would
// throw instead); a path of wide characters is taken as it is.
template <class TPath>
QString PathText(const TPath& path)
{
    // Chosen at compile time, so only the branch that matches the platform's path character type
    // is instantiated.
    if constexpr (std::is_same_v<typename TPath::value_type, wchar_t>)
        return QString::fromStdWString(path.native());
    else
        return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

QFont PixelFont(const QString& family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

// Widgets and menus are built first, because every numbered start-up step below fills or reads
// them.
TFormMain::TFormMain(const std::filesystem::path& exe, const TSettingsStoreFactory& makeStore, QWidget* parent)
    : QWidget(parent)
    , SettingsStoreFactory(makeStore)
{
    // With no frame, the window is moved by dragging the gauge (the Image1Mouse handlers) and gets
    // its outline from ShapeWindow.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // 243 is the sum of the stacked children's heights: gauge 129, counter 44 and lower panel 70.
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
    // Kept as a string for Protocol1Click, which opens the file in the text editor.
    ProtocolFileName = Protocol->ProtocolFileName().string();
    // The writer calls this when its panel date changes; step 10 sets the first caption directly.
    Protocol->OnPanelDateChange = [this](const std::string& text) {
        PanelDate->SetCaption(QString::fromLocal8Bit(text));
    };
    // 2. The settings key, named after the executable.
    SettingsKey = SettingsKeyFor(exe.string());
    // 3. The serial ports.
    ProbeComPorts();
    // 4. The counting state.
    FRate.ClearRing();
    // With no last pulse, the first pulse of a run yields no interval (see CountPulse).
    FRate.ForgetLastPulse();
    // Must be set before ReadSettings, which checks the stored edge mode's item by indexing this
    // array.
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
    // The same observer added twice is notified twice, and RemoveCountObserver removes both
    // entries.
    observers_.push_back(observer);
    // A new observer gets the current count at once, and the lost state if the port is lost now,
    // so it needs no separate query.
    observer->OnCountSet(Count());
    if (portLost_)
        observer->OnPortLost(true);
}

void TFormMain::RemoveCountObserver(ICountObserver* observer)
{
    std::erase(observers_, observer);
}

template <typename Call> void TFormMain::NotifyObservers(Call call)
{
    // A copy: an observer may remove itself.
    const std::vector<ICountObserver*> observers = observers_;
    for (ICountObserver* o : observers)
        call(*o);
}

// None while the gauge hides its zones, that is until CountPulse has more than five samples.
// Otherwise the zone is Low below LowZoneValue, High above HighZoneValue, and Ok in between, both
// limits counting as Ok.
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

void TFormMain::ReadSettings()
{
    // Every stored field is optional: a missing one leaves the default set by CreateComponents or
    // by the member's initializer.
    const TStoredSettings s = ReadStoredSettings(SettingsKey, SettingsStoreFactory);
    // The position is used only when both coordinates are stored, and PlaceOnScreens moves it onto
    // an attached screen's available area.
    if (s.Left && s.Top) {
        std::vector<TScreenRect> screens;
        for (const QScreen* sc : QGuiApplication::screens()) {
            const QRect g = sc->availableGeometry();
            screens.push_back({g.x(), g.y(), g.width(), g.height()});
        }
        // If no screen is listed, the fallback area is 1024 x 768 at the origin, replaced by the
        // primary screen when there is one.
        TScreenRect primary = screens.empty() ? TScreenRect{0, 0, 1024, 768} : screens.front();
        if (const QScreen* p = QGuiApplication::primaryScreen()) {
            const QRect g = p->availableGeometry();
            primary = {g.x(), g.y(), g.width(), g.height()};
        }
        const TWindowPosition pos = PlaceOnScreens({*s.Left, *s.Top}, width(), height(), screens, primary);
        move(pos.Left, pos.Top);
    }
    // The count lives in the counter panel's Tag; the constructor's last step sets the caption
    // from it.
    if (s.Counter)
        Label_Counter->SetTag(*s.Counter);
    if (s.Sound)
        SoundOn = *s.Sound;
    // The multiplier lives in the gauge's Tag, with 3600000 as the default from CreateComponents.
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
    // Zero keeps the 60000 ms interval from CreateComponents, and a start then never enables the
    // report timer.
    if (ReportMinutes != 0) {
        // Unsigned 32-bit milliseconds, as the timer takes them: up to about
        // 49.7 days. The product wraps around modulo 2^32.
        Timer->SetInterval(static_cast<std::uint32_t>(ReportMinutes) * 60000u);
    }
    if (s.Debounce)
        Debounce = *s.Debounce;
    // Checks the debounce item whose Tag equals the stored value.
    for (TMenuItem* item : FDebounceItems)
        item->setChecked(item->Tag() == Debounce);
    if (s.Port)
        Hardware1->SetTag(*s.Port);
    StopAfterSetting = s.StopAfter;
    ShiftsSetting = s.Shifts;
    if (s.Alg) {
        ComPort->SetTag(*s.Alg);
        // The stored edge mode indexes FEdgeItems directly, so it must be 0 or 1.
        FEdgeItems[static_cast<std::size_t>(*s.Alg)]->setChecked(true);
    }
    // The port's item is found by its caption "COMn", which ProbeComPorts at step 3 created; a
    // stored port with no matching item leaves "None" checked.
    if (Hardware1->Tag() > 0) {
        const QString caption = QStringLiteral("COM%1").arg(Hardware1->Tag());
        for (QAction* a : HardwareMenu->actions())
            if (a->text().compare(caption, Qt::CaseInsensitive) == 0)
                a->setChecked(true);
    }
}

void TFormMain::WriteSettings()
{
    // Every field is written each time, together with today's date in the regional short format.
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
    s.Debounce = Debounce;
    s.StopAfter = StopAfterSetting;
    s.Shifts = ShiftsSetting;
    WriteStoredSettings(SettingsKey, s, RegionalFormats().ShortDate(Clock().Now()), SettingsStoreFactory);
    // A pending delayed save is cancelled, because this write already covers it.
    SaveTimer->stop();
}

// The single-shot timer starts only when it is idle, so a burst of pieces saves once, SaveDelayMs
// after its first piece.
void TFormMain::CountChanged()
{
    // At most the last SaveDelayMs of counting can be lost in a crash.
    if (!SaveTimer->isActive())
        SaveTimer->start();
}

void TFormMain::CreateComponents()
{
    AnalogMeter1 = new TAnalogMeter(this);
    AnalogMeter1->setGeometry(0, 0, 224, 129);
    AnalogMeter1->setToolTip(QStringLiteral("Speedometr"));
    AnalogMeter1->SetTag(3600000);
    AnalogMeter1->SetCaption("x1000/hour");
    AnalogMeter1->SetCaptionVertAdj(23);
    AnalogMeter1->SetMax(10000);
    AnalogMeter1->SetTickDigits(0);
    AnalogMeter1->SetTickValAbbr(true);
    AnalogMeter1->SetValueDigits(0);
    AnalogMeter1->SetAngularRange(180);
    AnalogMeter1->SetTickCount(11);
    AnalogMeter1->SetLowZone(30);
    AnalogMeter1->SetHighZoneColor(clYellow);
    AnalogMeter1->SetLowZoneColor(clRed);
    AnalogMeter1->SetOKZoneColor(clLime);
    AnalogMeter1->SetLowZoneValue(3000);
    AnalogMeter1->SetHighZoneValue(9000);
    AnalogMeter1->SetKnobSize(0);
    AnalogMeter1->SetNeedleWidth(3);
    AnalogMeter1->SetShowTicksScale(false);
    // Zones and value stay hidden until CountPulse has enough samples for a rate.
    AnalogMeter1->SetShowZones(false);
    AnalogMeter1->SetShowFrame(false);
    AnalogMeter1->SetShowBackground(false);
    AnalogMeter1->SetColor(clBtnFace);
    AnalogMeter1->SetBackGround(ResourceImage(QStringLiteral("pictures"), QStringLiteral("gauge_background.png")));
    // Set attribute by attribute, as a stored form does: the layout keeps the
    // text height of a new gauge.
    AnalogMeter1->Font() = PixelFont(QStringLiteral("Arial"), 16, true);
    AnalogMeter1->SetFontColor(clNavy);
    // The AnalogMeter1 handlers turn zone crossings into sounds and protocol lines, but only when
    // bit 0 of ReportZones is set.
    AnalogMeter1->onRiseAboveHigh = [this](void*) { AnalogMeter1RiseAboveHigh(); };
    AnalogMeter1->onFallBelowHigh = [this](void*) { AnalogMeter1FallBelowHigh(); };
    AnalogMeter1->onRiseAboveLow = [this](void*) { AnalogMeter1FallBelowHigh(); };
    AnalogMeter1->onFallBelowLow = [this](void*) { AnalogMeter1FallBelowLow(); };
    // Mouse coordinates are the gauge's own; dragging it moves the whole window.
    AnalogMeter1->OnMouseDown = [this](void*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) { Image1MouseDown(X, Y); };
    AnalogMeter1->OnMouseMove = [this](void*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) { Image1MouseMove(X, Y); };
    AnalogMeter1->OnMouseUp = [this](void*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Image1MouseUp(); };

    Label_Counter = new TPanel(this);
    Label_Counter->setGeometry(0, 129, 224, 44);
    Label_Counter->setToolTip(QStringLiteral("Counter"));
    Label_Counter->SetCaption(QStringLiteral("0"));
    Label_Counter->SetBevelInner(TPanel::bvLowered);
    Label_Counter->SetBevelOuter(TPanel::bvNone);
    Label_Counter->SetBevelWidth(3);
    Label_Counter->SetColor(ToQColor(clBlack));
    Label_Counter->SetFontColor(ToQColor(clLime));
    Label_Counter->setFont(PixelFont(QStringLiteral("Arial"), 27, true));

    Panel1 = new TPanel(this);
    Panel1->setGeometry(0, 173, 224, 70);
    Panel1->SetBevelWidth(2);

    // Animated1 is set playing by a start and stopped by a stop (cmd_StartStopClick).
    Animated1 = new TAnimated(Panel1);
    Animated1->setGeometry(4, 3, 150, 56);
    Animated1->SetInterval(50);
    Animated1->SetFrameCount(13);
    Animated1->SetBitMap(ResourceImage(QStringLiteral("pictures"), QStringLiteral("strip.bmp")));
    Animated1->SetFrame(3);
    Animated1->SetTransparentColor(clWhite);

    cmd_StartStop = new TBitBtnWithColor(Panel1);
    cmd_StartStop->setGeometry(159, 6, 60, 26);
    cmd_StartStop->SetDefault(true);
    cmd_StartStop->setFocusPolicy(Qt::ClickFocus); // no tab stop
    cmd_StartStop->setToolTip(QStringLiteral("Press Enter for START/STOP"));
    QFont bold = cmd_StartStop->font();
    bold.setBold(true);
    cmd_StartStop->setFont(bold);
    cmd_StartStop->OnClick = [this](void*) { Guard(&TFormMain::cmd_StartStopClick)(); };
    SetStartStopFace(false);

    PanelDate = new TPanel(Panel1);
    PanelDate->setGeometry(34, 8, 101, 25);
    PanelDate->SetCaption(QStringLiteral("Date"));
    PanelDate->setToolTip(QStringLiteral("Show Calendar"));
    PanelDate->SetBevelInner(TPanel::bvLowered);
    PanelDate->SetBevelWidth(3);
    PanelDate->SetColor(ToQColor(clBlack));
    PanelDate->SetFontColor(ToQColor(clSilver));
    PanelDate->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13, false));
    PanelDate->setVisible(false);

    mMenu = new QPushButton(Panel1);
    mMenu->setGeometry(192, 37, 27, 26);
    mMenu->setToolTip(QStringLiteral("Main Menu"));
    mMenu->setFocusPolicy(Qt::ClickFocus);
    mMenu->setIcon(QIcon(QPixmap::fromImage(ResourceImage(QStringLiteral("pictures"), QStringLiteral("menu.png")))));
    connect(mMenu, &QPushButton::clicked, this, Guard(&TFormMain::MMenuClick));

    sbSound = new QPushButton(Panel1);
    sbSound->setGeometry(161, 37, 27, 26);
    sbSound->setToolTip(QStringLiteral("Sound ON/OFF"));
    sbSound->setFocusPolicy(Qt::ClickFocus);
    connect(sbSound, &QPushButton::clicked, this, Guard(&TFormMain::sbSoundClick));

    Panel2 = new TPanel(Panel1);
    Panel2->setGeometry(63, 58, 5, 10);
    Panel2->SetColor(ToQColor(clBlack));
    Panel2->SetBevelOuter(TPanel::bvNone);

    ImageList1[0] = ResourceImage(QStringLiteral("pictures"), QStringLiteral("sound_off.png"));
    ImageList1[1] = ResourceImage(QStringLiteral("pictures"), QStringLiteral("sound_on.png"));

    TransparentWnd1 = std::make_unique<TTransparentWnd>(this);
    TransparentWnd1->SetPercent(50);
    TransparentWnd1->SetAutoOpaque(true);

    // Five data bits at 9600 with no flow control; only the DSR line matters to counting.
    ComPort = std::make_unique<TComPort>(&SerialPorts());
    ComPort->SetBaudRate(br9600);
    ComPort->SetBaudRateUser(28800);
    ComPort->SetPort(1);
    ComPort->SetParity(prNone);
    ComPort->SetStopBits(sbOneStopBit);
    ComPort->SetFlowControl(fcNone);
    ComPort->SetDataBits(5);
    // Only DSR changes raise events, and ComPortDSR turns them into pieces.
    ComPort->SetEvents(TEvents{evDSR});
    ComPort->SetEnableDTR(true);
    ComPort->SetWriteBufSize(64);
    ComPort->SetReadBufSize(64);
    ComPort->OnDSR = [this](void*) { Guard(&TFormMain::ComPortDSR)(); };
    ComPort->OnLost = [this](void*) {
        // Closing the port ends its watcher: not from inside its callback.
        QTimer::singleShot(0, this, Guard(&TFormMain::ComPortLost));
    };
    // Runs only while a chosen port is lost: ComPortLost starts it, and a successful reopen or a
    // choice in the menu stops it.
    ReconnectTimer = new QTimer(this);
    ReconnectTimer->setInterval(ReconnectMs);
    connect(ReconnectTimer, &QTimer::timeout, this, Guard(&TFormMain::ReconnectTimerTimer));

    // While a run goes on and ReportMinutes is not zero, it writes a TIME line at each interval.
    Timer = new TReportTimer(this);
    Timer->SetInterval(60000);
    Timer->OnTimer = Guard(&TFormMain::TimerTimer);

    SaveTimer = new QTimer(this);
    SaveTimer->setSingleShot(true);
    SaveTimer->setInterval(SaveDelayMs);
    connect(SaveTimer, &QTimer::timeout, this, Guard(&TFormMain::WriteSettings));

    // The pacer is told before each change of these two widgets (CountPulse calls Changing).
    FramePacer = new TFramePacer({Label_Counter, AnalogMeter1}, this);
}

// Returns a callable that runs the member handler through TApplication::Guarded. An exception it
// throws thus ends at the error display, and the timer, signal or port callback that called it
// goes on.
std::function<void()> TFormMain::Guard(void (TFormMain::*handler)())
{
    return [this, handler] { TApplication::Guarded([this, handler] { (this->*handler)(); }); };
}

// Like Guard, for handlers that need to know which item was triggered.
void TFormMain::ConnectItem(TMenuItem* item, void (TFormMain::*handler)(TMenuItem*))
{
    connect(item, &QAction::triggered, this,
            [this, item, handler] { TApplication::Guarded([this, item, handler] { (this->*handler)(item); }); });
}

// Hidden items are actions of the window, not of a menu: they show nowhere, and their keys act
// only while this window is active.
TMenuItem* TFormMain::AddHiddenItem(const QString& caption, const QList<QKeySequence>& keys,
                                    void (TFormMain::*handler)())
{
    auto* item = new TMenuItem(caption, this);
    item->setShortcuts(keys);
    item->setShortcutContext(Qt::WindowShortcut);
    connect(item, &QAction::triggered, this,
            Guard(handler));
    addAction(item);
    return item;
}

void TFormMain::CreateMenus()
{
    // The popup shows the shortcuts beside its items; the keys themselves act
    // through the hidden main menu.
    PopupMenu1 = new QMenu(this);
    // A tab followed by the shortcut text draws the key in the menu's shortcut column without
    // binding any key.
    auto popupItem = [this](QMenu* menu, const QString& caption, const QString& shortcutText,
                            void (TFormMain::*handler)()) {
        auto* item = new TMenuItem(shortcutText.isEmpty() ? caption : caption + QLatin1Char('\t') + shortcutText, menu);
        // A null handler is used for submenu holders and for items that ConnectItem wires up with
        // the item passed along.
        if (handler)
            connect(item, &QAction::triggered, this, Guard(handler));
        menu->addAction(item);
        return item;
    };
    Configuration1 = popupItem(PopupMenu1, QStringLiteral("Configuration .."), QStringLiteral("Ctrl+C"),
                               &TFormMain::Configuration1Click);
    Protocol1 = popupItem(PopupMenu1, QStringLiteral("Protocol .."), QStringLiteral("Ctrl+P"),
                          &TFormMain::Protocol1Click);
    History1 = popupItem(PopupMenu1, QStringLiteral("History .."), QStringLiteral("Ctrl+H"),
                         &TFormMain::History1Click);
    // Shown only once SetHistoryHandler supplies a handler.
    History1->setVisible(false);

    HardwareMenu = new QMenu(PopupMenu1);
    Hardware1 = popupItem(PopupMenu1, QStringLiteral("Hardware"), QString(), nullptr);
    Hardware1->setMenu(HardwareMenu);
    // One exclusive group holds "None" and every COMn item that ProbeComPorts adds.
    portGroup_ = new QActionGroup(this);
    mNoHard = popupItem(HardwareMenu, QStringLiteral("None"), QString(), nullptr);
    mNoHard->setCheckable(true);
    mNoHard->setChecked(true);
    mNoHard->setActionGroup(portGroup_);
    // "None" also goes through mCOM1Click; its Tag is not set above 0, so no port is opened.
    ConnectItem(mNoHard, &TFormMain::mCOM1Click);
    N1 = new TMenuItem(HardwareMenu);
    N1->setSeparator(true);
    HardwareMenu->addAction(N1);
    // Edge mode: Tag 0 counts DSR turning on, Tag 1 counts DSR turning off (ComPortDSR). Both
    // items stay disabled until a port is connected.
    mALG_0 = popupItem(HardwareMenu, QStringLiteral("0   On"), QString(), nullptr);
    mALG_1 = popupItem(HardwareMenu, QStringLiteral("1   Off"), QString(), nullptr);
    mALG_1->SetTag(1);
    auto* edgeGroup = new QActionGroup(this);
    for (TMenuItem* item : {mALG_0, mALG_1}) {
        item->setCheckable(true);
        item->setEnabled(false);
        item->setActionGroup(edgeGroup);
        ConnectItem(item, &TFormMain::mALG_Click);
    }
    N4 = new TMenuItem(HardwareMenu);
    N4->setSeparator(true);
    HardwareMenu->addAction(N4);
    auto* debounceGroup = new QActionGroup(this);
    const std::pair<QString, int> debounceChoices[] = {
        {QStringLiteral("Debounce off"), 0}, {QStringLiteral("2 ms"), 2},   {QStringLiteral("5 ms"), 5},
        {QStringLiteral("10 ms"), 10},       {QStringLiteral("20 ms"), 20},
    };
    // FDebounceItems must hold exactly as many items as debounceChoices, because one index runs
    // over both.
    for (std::size_t i = 0; i < FDebounceItems.size(); ++i) {
        TMenuItem* item = popupItem(HardwareMenu, debounceChoices[i].first, QString(), nullptr);
        item->SetTag(debounceChoices[i].second);
        item->setCheckable(true);
        // "Debounce off" starts checked; ReadSettings then checks the stored value's item.
        item->setChecked(debounceChoices[i].second == 0);
        item->setActionGroup(debounceGroup);
        ConnectItem(item, &TFormMain::mDebounceClick);
        FDebounceItems[i] = item;
    }

    auto* helpMenu = new QMenu(PopupMenu1);
    Help1 = popupItem(PopupMenu1, QStringLiteral("Help"), QString(), nullptr);
    Help1->setMenu(helpMenu);
    VelmoraHelp1 = popupItem(helpMenu, QStringLiteral("Help"), QStringLiteral("F1"), &TFormMain::VelmoraHelp1Click);
    VelmoraHelp1->setVisible(false);
    N3 = new TMenuItem(helpMenu);
    N3->setSeparator(true);
    N3->setVisible(false);
    helpMenu->addAction(N3);
    About1 = popupItem(helpMenu, QStringLiteral("About"), QStringLiteral("Ctrl+A"), &TFormMain::About1Click);

    N2 = new TMenuItem(PopupMenu1);
    N2->setSeparator(true);
    PopupMenu1->addAction(N2);
    Exit1 = popupItem(PopupMenu1, QStringLiteral("Exit"), QString(), &TFormMain::Exit1Click);
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });

    // The hidden main menu. Enter, Ctrl+Space and 0 are set by the start-up.
    mSSR = AddHiddenItem(QStringLiteral("SSR"), {}, &TFormMain::cmd_StartStopClick);
    mMMenu = AddHiddenItem(QStringLiteral("MMenu"), {QKeySequence(Qt::CTRL | Qt::Key_M)}, &TFormMain::MMenuClick);
    mSound = AddHiddenItem(QStringLiteral("Sound"), {QKeySequence(Qt::CTRL | Qt::Key_S)}, &TFormMain::sbSoundClick);
    // While the window is active, Ctrl+C opens the configuration and is not a copy key.
    mCFG = AddHiddenItem(QStringLiteral("CFG"), {QKeySequence(Qt::CTRL | Qt::Key_C)}, &TFormMain::Configuration1Click);
    mProtocol = AddHiddenItem(QStringLiteral("Protocol"), {QKeySequence(Qt::CTRL | Qt::Key_P)},
                              &TFormMain::Protocol1Click);
    mHide = AddHiddenItem(QStringLiteral("Hide"), {}, &TFormMain::smMinimizeClick);
    // FormDeactivate disables the reset key and FormActivate enables it again, so 0 clears the
    // count only while this window is the active one.
    mReset = AddHiddenItem(QStringLiteral("0"), {}, &TFormMain::mResetClick);
    Test1 = AddHiddenItem(QStringLiteral("Test"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
                          &TFormMain::Test1Click);
    Help2 = AddHiddenItem(QStringLiteral("Help"), {QKeySequence(Qt::Key_F1)}, &TFormMain::VelmoraHelp1Click);
    About2 = AddHiddenItem(QStringLiteral("About"), {QKeySequence(Qt::CTRL | Qt::Key_A)}, &TFormMain::About1Click);
    mHistory = AddHiddenItem(QStringLiteral("History"), {QKeySequence(Qt::CTRL | Qt::Key_H)},
                             &TFormMain::History1Click);
    // Enabled by SetHistoryHandler.
    mHistory->setEnabled(false);
}

// --- state kept in Tags -----------------------------------------------------

std::int32_t TFormMain::Count() const { return Label_Counter->Tag(); }
// The run state lives in the start/stop button's Tag: 0 stopped, 1 running.
std::int32_t TFormMain::RunState() const { return cmd_StartStop->Tag(); }
std::int32_t TFormMain::Multiplier() const { return AnalogMeter1->Tag(); }

// --- window shape, popup, dragging -----------------------------------------

QRegion TFormMain::WindowRegion(int W, int H, int Hg, int Tc)
{
    // The ellipse's bounding box runs from (8, 8) to (W - 8, 2 Hg - 48),
    // right and bottom edges excluded.
    const QRegion ellipse(QRect(QPoint(8, 8), QPoint(W - 8 - 1, 2 * Hg - 48 - 1)), QRegion::Ellipse);
    // The rectangle runs from the counter's top to the window's bottom. For example, with W 224, H
    // 243, Hg 129 and Tc 129, the ellipse spans (8, 8) to (215, 209) and the rectangle (0, 129) to
    // (223, 242).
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
    // A point 72 pixels in and 30 above the lower panel, in window coordinates; MMenuClick maps it
    // to the screen.
    return QPoint(72, Panel1->y() - 30);
}

void TFormMain::MMenuClick()
{
    PopupMenu1->popup(mapToGlobal(PopupPoint()));
}

void TFormMain::Image1MouseDown(int X, int Y)
{
    // The grab point is in the gauge's coordinates; Image1MouseMove keeps it under the cursor.
    Dragging = true;
    GrabX = X;
    GrabY = Y;
}

void TFormMain::Image1MouseMove(int X, int Y)
{
    if (!Dragging)
        return;
    const QPoint S = AnalogMeter1->mapToGlobal(QPoint(X, Y));
    // The gauge sits at the window's origin, so the grab point in its coordinates is also the
    // cursor's offset within the window.
    move(S.x() - GrabX, S.y() - GrabY);
}

void TFormMain::Image1MouseUp()
{
    Dragging = false;
}

// --- activation -------------------------------------------------------------

void TFormMain::SetButtons(bool visible)
{
    cmd_StartStop->setVisible(visible);
    mMenu->setVisible(visible);
    sbSound->setVisible(visible);
}

bool TFormMain::DialogOpen() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    // The main window itself being the modal widget does not count as a dialog.
    return modal != nullptr && modal != this;
}

bool TFormMain::MainWindowHoldsFocus() const
{
    // While a dialog is up, the dialog is the program's active window.
    if (DialogOpen())
        return false;
    const QWidget* f = focusWidget();
    // The window holds focus when no child widget has it, or when the window itself does.
    return f == nullptr || f == this;
}

void TFormMain::MakeOpaque()
{
    TransparentWnd1->MakeOpaque();
}

void TFormMain::MakeTransparent()
{
    TransparentWnd1->MakeTransparent();
}

bool TFormMain::Translucent() const
{
    return TransparentWnd1->Layered();
}

// The active look: buttons shown, the reset and hide keys enabled, fully opaque. FormDeactivate
// undoes each of these steps.
void TFormMain::FormActivate()
{
    SetButtons(true);
    mReset->setEnabled(true);
    mHide->setEnabled(true);
    MakeOpaque();
}

void TFormMain::FormDeactivate()
{
    SetButtons(false);
    mReset->setEnabled(false);
    mHide->setEnabled(false);
    MakeTransparent();
}

void TFormMain::AppActivate()
{
    // Back to a dialog: the window stays as the dialog's opening left it.
    if (DialogOpen())
        return;
    SetButtons(true);
    // Opaque only when the window itself holds focus; otherwise it keeps the look it had when
    // deactivated.
    if (MainWindowHoldsFocus())
        MakeOpaque();
}

void TFormMain::AppDeactivate()
{
    // The buttons stay visible only if the window held focus at the moment the program lost
    // activation.
    SetButtons(MainWindowHoldsFocus());
    MakeTransparent();
}

void TFormMain::AppRestore()
{
    // A window restored from minimized is made opaque whatever has focus.
    MakeOpaque();
}

bool TFormMain::event(QEvent* e)
{
    // The reset key is the 0 of the main keyboard only: the number pad's 0
    // is taken here before it can reach the shortcut, and goes nowhere.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_0 && (key->modifiers() & Qt::KeypadModifier)) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void TFormMain::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            // Back from a window of the program; coming back from another
            // program is the application's activation. A click on the window
            // while a dialog is up does not count.
            if (QGuiApplication::applicationState() == Qt::ApplicationActive && appActive_ && !DialogOpen())
                TApplication::Guarded([this] { FormActivate(); });
        } else {
            // Only a switch to another window of this program; a switch to another program leaves
            // activeWindow null and is handled by AppDeactivate.
            QWidget* active = QApplication::activeWindow();
            if (active != nullptr && active != this)
                TApplication::Guarded([this] { FormDeactivate(); });
        }
    } else if (e->type() == QEvent::WindowStateChange) {
        auto* sc = static_cast<QWindowStateChangeEvent*>(e);
        // Only the change out of the minimized state counts, not other state changes.
        if ((sc->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
            TApplication::Guarded([this] { AppRestore(); });
    }
}

void TFormMain::smMinimizeClick()
{
    showMinimized();
}

void TFormMain::Exit1Click()
{
    // close() goes through closeEvent, which first stops a run that is going on.
    close();
}

void TFormMain::EndOrderly()
{
    TApplication::Guarded([this] {
        // The changes the port's watcher has taken but the window has not
        // yet seen are counted before the run is stopped.
        ComPort->Close();
        // Runs closeEvent, so a running run writes its STOP line before the settings are written
        // here.
        close();
        WriteSettings();
    });
}

void TFormMain::closeEvent(QCloseEvent* e)
{
    // FormClose: a run going on is stopped first, with its sound and line.
    TApplication::Guarded([this] {
        if (RunState() == 1)
            cmd_StartStop->click();
    });
    // Accepted in every case: a stop that throws is shown and does not keep the window open.
    e->accept();
}

// --- counting ---------------------------------------------------------------

void TFormMain::SetStartStopFace(bool running)
{
    cmd_StartStop->SetCaption(running ? QStringLiteral("STOP") : QStringLiteral("START"));
    cmd_StartStop->SetColor(running ? clRed : clGreen);
}

void TFormMain::cmd_StartStopClick()
{
    // The caption is read before the face changes: it is START on a start and STOP on a stop, so
    // the protocol line names the action taken.
    const std::string word = cmd_StartStop->Caption().toStdString();
    if (RunState() == 0) {
        PlaySignal("start");
        // A new run starts with an empty rate ring, so the gauge reflects only the new run's
        // pulses.
        FRate.ClearRing();
        WriteProtocol(word);
        // The report timer runs only during a run, and only when ReportMinutes is not zero.
        Timer->SetEnabled(ReportMinutes != 0);
        SetStartStopFace(true);
        Animated1->SetPlay(true);
        cmd_StartStop->SetTag(1);
        NotifyObservers([&](ICountObserver& o) { o.OnRunChanged(true, Count()); });
    } else {
        PlaySignal("stop");
        WriteProtocol(word);
        SetStartStopFace(false);
        // The next run's first pulse then yields no interval, so the pause between runs is never
        // measured as one.
        FRate.ForgetLastPulse();
        Timer->SetEnabled(false);
        Animated1->SetPlay(false);
        cmd_StartStop->SetTag(0);
        NotifyObservers([&](ICountObserver& o) { o.OnRunChanged(false, Count()); });
        // A stop saves at once instead of waiting for the save delay.
        WriteSettings();
    }
}

void TFormMain::CountPulse(std::optional<std::uint32_t> tick)
{
    // Pulses while stopped are dropped: neither counted nor timed.
    if (RunState() == 0)
        return;
    FramePacer->Changing();
    // Counted in unsigned arithmetic, so 2147483647 + 1 wraps to -2147483648 through modular
    // conversion.
    const std::int32_t count = static_cast<std::int32_t>(static_cast<std::uint32_t>(Count()) + 1u);
    Label_Counter->SetTag(count);
    Label_Counter->SetCaption(QString::number(count));
    CountChanged();

    // A port edge brings the tick at which the watcher took it; a test pulse reads the current
    // tick.
    const std::uint32_t at = tick ? *tick : Ticks().GetTickCount();
    const bool interval = FRate.AddPulse(at);
    NotifyObservers([&](ICountObserver& o) { o.OnPiece(count, at); });
    if (!interval)
        return; // the first pulse of a run gives no interval, no rate, no lap

    const TRateEstimator::Samples s = FRate.Sum();
    const bool hadZones = AnalogMeter1->ShowZones();
    const float before = AnalogMeter1->Value();
    // Zones and value show only while the estimator holds more than five samples; with fewer, the
    // value is left as it was.
    AnalogMeter1->SetShowZones(s.n > 5);
    if (AnalogMeter1->ShowZones())
        AnalogMeter1->SetValue(TRateEstimator::Rate(Multiplier(), s));
    // Observers hear of the rate only when the zones' visibility or the shown value has changed.
    if (AnalogMeter1->ShowZones() != hadZones || AnalogMeter1->Value() != before)
        NotifyObservers([&](ICountObserver& o) { o.OnRateChanged(AnalogMeter1->Value(), RateZone()); });

    // A lap comes every ReportCount pieces: with ReportCount 100, the counts 100, 200 and so on
    // each give a lap sound and an "=" line.
    if (ReportCount != 0 && static_cast<std::int64_t>(count) % ReportCount == 0) {
        PlaySignal("lap");
        WriteProtocol("=");
    }
}

void TFormMain::Test1Click()
{
    // Counts like a port edge, but only during a run, and timed by the current tick.
    CountPulse();
}

void TFormMain::mResetClick()
{
    Label_Counter->SetTag(0);
    Label_Counter->SetCaption(QStringLiteral("0"));
    // Only the ring is emptied, as at a start; the last pulse is forgotten only by a stop.
    FRate.ClearRing();
    NotifyObservers([](ICountObserver& o) { o.OnCountSet(0); });
    WriteProtocol("\"0\"");
    // A reset is saved at once, with a "0" protocol line written before.
    WriteSettings();
}

// --- protocol and sounds ----------------------------------------------------

void TFormMain::WriteProtocol(const std::string& word)
{
    // The caption is written, not the Tag: the line carries the count as the user sees it.
    if (!Protocol->WriteProtocol(Label_Counter->Caption().toStdString(), word))
        ProtocolLineLost();
    // Observers get every event word, whether or not the line reached the file.
    NotifyObservers([&](ICountObserver& o) { o.OnEvent(word, Count()); });
}

void TFormMain::ProtocolLineLost()
{
    // Counting goes on; the user hears of it once, at the first lost line.
    if (protocolLossShown_)
        return;
    protocolLossShown_ = true;
    const QString text = QStringLiteral("The protocol file cannot be written:\n%1\n\n"
                                        "Counting goes on, but protocol lines are lost.")
                             .arg(PathText(Protocol->ProtocolFileName()));
    // When set, ProtocolLostDisplay takes the message in place of the box.
    if (ProtocolLostDisplay) {
        ProtocolLostDisplay(text);
        return;
    }
    // Window-modal and without an event loop of its own: the pulses and
    // timers go on while it is up.
    auto* box = new QMessageBox(QMessageBox::Warning, TApplication::Title(), text, QMessageBox::Ok, this);
    // Deletes itself when closed, so the window keeps no pointer to it.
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
    // Index 1 is the sound-on image and 0 the sound-off image (CreateComponents).
    const QImage& img = ImageList1[SoundOn ? 1 : 0];
    sbSound->setIcon(QIcon(QPixmap::fromImage(img)));
}

void TFormMain::sbSoundClick()
{
    // The choice is stored with the next WriteSettings, not at once.
    SoundOn = !SoundOn;
    ShowSoundGlyph();
}

void TFormMain::TimerTimer()
{
    WriteProtocol("TIME");
}

void TFormMain::AnalogMeter1RiseAboveHigh()
{
    // Bit 0 of ReportZones reports zone crossings; bit 1 reports halts (StoppageBegan and
    // StoppageEnded).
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
    // Checked each time the popup opens: the Protocol item is usable only while the file exists.
    Protocol1->setEnabled(Protocol->ProtocolExists());
}

void TFormMain::Protocol1Click()
{
    Shell().OpenInTextEditor(ProtocolFileName);
}

// --- shift record -----------------------------------------------------------

void TFormMain::SetHistoryHandler(std::function<void()> open)
{
    // An empty handler hides the History item and disables Ctrl+H.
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
    // A stoppage begins only during a run, and only once until StoppageEnded.
    if (RunState() == 0 || inStoppage_)
        return;
    inStoppage_ = true;
    // While stopped, the counter turns amber with black text, and the gauge drops to its minimum.
    Label_Counter->SetColor(QColor(255, 176, 0));
    Label_Counter->SetFontColor(ToQColor(clBlack));
    const bool hadZones = AnalogMeter1->ShowZones();
    const float before = AnalogMeter1->Value();
    AnalogMeter1->SetValue(AnalogMeter1->Min());
    // Observers hear only if the value moved while the zones were showing.
    if (AnalogMeter1->Value() != before && hadZones)
        NotifyObservers([&](ICountObserver& o) { o.OnRateChanged(AnalogMeter1->Value(), RateZone()); });
    if (ReportZones & 2)
        WriteProtocol("HALT");
}

void TFormMain::StoppageEnded(bool byPiece)
{
    if (!inStoppage_)
        return;
    inStoppage_ = false;
    Label_Counter->SetColor(ToQColor(clBlack));
    // The text goes back to lime, or to gray while the port is lost.
    Label_Counter->SetFontColor(ToQColor(portLost_ ? clGray : clLime));
    // GO is written only when a piece ended the stoppage and bit 1 of ReportZones is set.
    if (byPiece && (ReportZones & 2))
        WriteProtocol("GO");
}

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
        // Found is a bit mask with bit k-1 set for COMk. For example, Highest 3 with Found 0b101
        // lists COM1 to COM3, with COM2 disabled.
        item->setEnabled((found.Found >> (k - 1)) & 1u);
        ConnectItem(item, &TFormMain::mCOM1Click);
        // Each item goes in front of the previous one: COM3 before the item after "None", then
        // COM2 before COM3, then COM1 before COM2.
        HardwareMenu->insertAction(before, item);
        before = item;
    }
}

void TFormMain::EnableEdgeItems()
{
    // The edge-mode items are usable only while the port is connected.
    for (TMenuItem* item : FEdgeItems)
        item->setEnabled(ComPort->Connected());
}

void TFormMain::ShowPortLost(bool lost)
{
    // Kept so that a new observer learns of the loss (AddCountObserver) and StoppageEnded picks
    // the counter's text colour.
    portLost_ = lost;
    const int port = Hardware1->Tag();
    Label_Counter->SetFontColor(ToQColor(lost ? clGray : clLime));
    Label_Counter->setToolTip(lost ? QStringLiteral("COM%1 is lost: reconnecting by itself when the device is back.")
                                         .arg(port)
                                   : QString());
    // Only port items (Tag above 0) are renamed: the chosen one gets "(lost)" and every other one
    // goes back to "COMn".
    for (QAction* a : portGroup_->actions())
        if (auto* item = qobject_cast<TMenuItem*>(a); item && item->Tag() > 0)
            item->setText(lost && item->Tag() == port ? QStringLiteral("COM%1 (lost)").arg(item->Tag())
                                                      : QStringLiteral("COM%1").arg(item->Tag()));
    NotifyObservers([&](ICountObserver& o) { o.OnPortLost(lost); });
}

void TFormMain::ComPortLost()
{
    // Ignored when no port is chosen or the port is already closed, so a second loss report does
    // nothing.
    if (Hardware1->Tag() <= 0 || !ComPort->Connected())
        return;
    ComPort->Close();
    ShowPortLost(true);
    ReconnectTimer->start();
}

void TFormMain::ReconnectTimerTimer()
{
    if (Hardware1->Tag() <= 0) {
        ReconnectTimer->stop();
        return;
    }
    try {
        // Open throws while the device is still absent, and the timer tries again after
        // ReconnectMs.
        ComPort->SetPort(static_cast<std::uint8_t>(Hardware1->Tag()));
        ComPort->Open();
    } catch (const std::exception&) {
        return; // not back yet
    }
    ReconnectTimer->stop();
    // The line's state before the loss says nothing of the device now: its
    // first change counts, as after a start.
    LastModemStatus = 0x55555555u;
    ShowPortLost(false);
    EnableEdgeItems();
}

void TFormMain::mCOM1Click(TMenuItem* item)
{
    // A choice ends the waiting for a lost port.
    ReconnectTimer->stop();
    // The old port's "(lost)" label and gray counter are cleared before the new choice is applied.
    if (portLost_)
        ShowPortLost(false);
    item->setChecked(true);
    Hardware1->SetTag(item->Tag());
    if (Hardware1->Tag() > 0) {
        // Open may throw; the exception reaches the error display through the item's guard, with
        // the item already checked and its Tag stored.
        ComPort->SetPort(static_cast<std::uint8_t>(Hardware1->Tag()));
        // A port that cannot be opened leaves the edge-mode items as they are.
        ComPort->Open();
        EnableEdgeItems();
    }
}

void TFormMain::mALG_Click(TMenuItem* item)
{
    item->setChecked(true);
    // Takes effect at the next DSR change, since ComPortDSR reads the Tag each time.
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
    // With no port, or one that failed to open, the choice falls back to "None", which also stops
    // the reconnect timer.
    mCOM1Click(mNoHard);
}

void TFormMain::mDebounceClick(TMenuItem* item)
{
    item->setChecked(true);
    Debounce = item->Tag();
}

void TFormMain::ComPortDSR()
{
    // The line as it stood at this change, however late the change is
    // handled here.
    const std::uint32_t M = ComPort->EventModemStatus();
    // An event that leaves the modem status unchanged is no edge.
    if (M == LastModemStatus)
        return;
    LastModemStatus = M;
    const bool dsrOn = (M & MS_DSR_ON) != 0;
    const std::uint32_t tick = ComPort->EventTick();
    // The edge that does not count (off in mode 0, on in mode 1) is a release: its tick is kept
    // for the same-millisecond check below.
    if (!((ComPort->Tag() == 0 && dsrOn) || (ComPort->Tag() == 1 && !dsrOn))) {
        FLastReleaseEdge = tick;
        return;
    }
    if (Debounce > 0) {
        // The contact chatters: an edge sooner than the debounce time after
        // the last counted one, or one whose release was taken in the same
        // millisecond (a bounce the watcher took late, with the bounces
        // before it).
        if (FLastCountedEdge && tick - *FLastCountedEdge < static_cast<std::uint32_t>(Debounce)) // wraps
            return;
        if (FLastReleaseEdge && *FLastReleaseEdge == tick)
            return;
    }
    // Only counted edges move the debounce reference. For example, with Debounce 5 and the last
    // count at tick 1000, an edge at 1003 is dropped, and one at 1005 counts and becomes the new
    // reference.
    FLastCountedEdge = tick;
    CountPulse(tick);
}

// --- dialogs ----------------------------------------------------------------

void TFormMain::Configuration1Click()
{
    // The dialog is made on first use when a factory is set; without one, the item does nothing.
    if (!FormConfig && MakeFormConfig)
        SetDialogs(MakeFormConfig(), fm_About);
    if (!FormConfig)
        return;
    // Filled from the gauge and the report settings each time; only an accepted dialog writes them
    // back through TakeOver.
    FormConfig->Fill(*AnalogMeter1, ReportZones, ReportCount, ReportMinutes);
    const int result = FormConfig->exec();
    // Runs before the result is applied, so the window is active and opaque again first.
    DialogClosed();
    if (result == QDialog::Accepted)
        FormConfig->TakeOver(*AnalogMeter1, ReportZones, ReportCount, ReportMinutes);
}

void TFormMain::About1Click()
{
    if (!fm_About && MakeAbout)
        SetDialogs(FormConfig, MakeAbout());
    if (!fm_About)
        return;
    fm_About->exec();
    DialogClosed();
}

void TFormMain::DialogClosed()
{
    // The window becomes the active one again. Without a window manager no
    // activation event comes, so the window is restored here as well.
    if (DialogOpen())
        return;
    activateWindow();
    FormActivate();
}

void TFormMain::SetDialogs(TFormConfig* config, Tfm_About* about)
{
    // Both pointers are replaced; callers pass the current other dialog to keep it.
    FormConfig = config;
    fm_About = about;
    if (fm_About)
        fm_About->SetProtocolPath(PathText(Protocol->ProtocolFileName()));
    // When the About dialog closes, the window is made opaque and repainted at once.
    if (fm_About)
        fm_About->OnFormClose = [this] {
            MakeOpaque();
            repaint();
        };
}
