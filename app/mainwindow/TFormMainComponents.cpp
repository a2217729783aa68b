/*
 * Builds the main window's widgets, serial port, timers and menus. The shown handlers reach
 * TFormMain methods through Guard or TApplication::Guarded. The gauge, counter and button panel
 * are stacked in fixed pixel rectangles 224 wide, and the counter and gauge are handed to a frame
 * pacer at the end. Menu actions come in two kinds: popup items that only show shortcut text, and
 * hidden actions added to the window itself that carry the real keys with window scope. Port items
 * share one action group, which other code scans to list and relabel the ports.
 */
#include "app/mainwindow/TFormMain.h"

#include "app/TApplication.h"
#include "app/mainwindow/FormText.h"
#include "app/mainwindow/TFramePacer.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "app/mainwindow/TReportTimer.h"
#include "comms/TComPort.h"
#include "gauge/TAnalogMeter.h"
#include "platform/desktop/SystemColors.h"
#include "platform/serial/SerialDevice.h"
#include "resources/ResourceImage.h"
#include "widgets/TAnimated.h"
#include "widgets/TBitBtnWithColor.h"
#include "widgets/TTransparentWnd.h"

#include <QtGui/QActionGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

// The form's components and menus, made once at start-up.

void TFormMain::CreateComponents()
{
    // The gauge takes the top 129 pixels. The counter starts at 129 and the button panel at 173
    // (129 + 44), so the three stack without a gap down to 243.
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
    // Zones split the scale at 3000 and 9000 with a maximum of 10000. Zone drawing starts off
    // here, and CountPulse turns it on once the rate estimator holds enough samples.
    AnalogMeter1->SetLowZoneValue(3000);
    AnalogMeter1->SetHighZoneValue(9000);
    AnalogMeter1->SetKnobSize(0);
    AnalogMeter1->SetNeedleWidth(3);
    AnalogMeter1->SetShowTicksScale(false);
    AnalogMeter1->SetShowZones(false);
    AnalogMeter1->SetShowFrame(false);
    AnalogMeter1->SetShowBackground(false);
    AnalogMeter1->SetColor(clBtnFace);
    // The image is the gauge's backdrop, since frame, ticks and the gauge's own background drawing
    // are all switched off above.
    AnalogMeter1->SetBackGround(ResourceImage(QStringLiteral("pictures"), QStringLiteral("gauge_background.png")));
    // Set attribute by attribute, as a stored form does: the layout keeps the
    // text height of a new gauge.
    AnalogMeter1->Font() = PixelFont(QStringLiteral("Arial"), 16, true);
    AnalogMeter1->SetFontColor(clNavy);
    AnalogMeter1->onRiseAboveHigh = [this](void*) { AnalogMeter1RiseAboveHigh(); };
    AnalogMeter1->onFallBelowHigh = [this](void*) { AnalogMeter1FallBelowHigh(); };
    // Rising out of the low zone and falling out of the high zone both enter the middle band, so
    // both use the handler that writes the NORMA line.
    AnalogMeter1->onRiseAboveLow = [this](void*) { AnalogMeter1FallBelowHigh(); };
    AnalogMeter1->onFallBelowLow = [this](void*) { AnalogMeter1FallBelowLow(); };
    // Only the coordinates reach the Image1 handlers: button and modifiers are dropped, and the
    // release passes no position at all.
    AnalogMeter1->OnMouseDown = [this](void*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
        Image1MouseDown(X, Y);
    };
    AnalogMeter1->OnMouseMove = [this](void*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
        Image1MouseMove(X, Y);
    };
    AnalogMeter1->OnMouseUp = [this](void*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Image1MouseUp(); };

    // The panel's tag holds the count as a number and its caption holds the text shown. CountPulse
    // and mResetClick keep the two in step, starting from 0.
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

    // A strip of 13 frames at 50 ms. It stands still on frame 3 until cmd_StartStopClick sets it
    // playing, and white pixels are drawn transparent.
    Animated1 = new TAnimated(Panel1);
    Animated1->setGeometry(4, 3, 150, 56);
    Animated1->SetInterval(50);
    Animated1->SetFrameCount(13);
    Animated1->SetBitMap(ResourceImage(QStringLiteral("pictures"), QStringLiteral("strip.bmp")));
    Animated1->SetFrame(3);
    Animated1->SetTransparentColor(clWhite);

    // The default button, so Enter can trigger it. With click focus only, it never takes focus by
    // Tab. SetStartStopFace(false) gives it the START caption in green.
    cmd_StartStop = new TBitBtnWithColor(Panel1);
    cmd_StartStop->setGeometry(159, 6, 60, 26);
    cmd_StartStop->SetDefault(true);
    cmd_StartStop->setFocusPolicy(Qt::ClickFocus); // no tab stop
    cmd_StartStop->setToolTip(QStringLiteral("Press Enter for START/STOP"));
    QFont bold = cmd_StartStop->font();
    bold.setBold(true);
    cmd_StartStop->setFont(bold);
    // The click runs through Guard, like the other handlers built here.
    cmd_StartStop->OnClick = [this](void*) { Guard (&TFormMain::cmd_StartStopClick)(); };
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
    // The date panel starts hidden and nothing here shows it.
    PanelDate->setVisible(false);

    // The menu and sound buttons, like the start button, take focus only by a click.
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

    // A quiet mark in the free strip below the animation, left of the
    // network's: shown only while the settings cannot be read or saved.
    SettingsMark = new QLabel(Panel1);
    // Sits at y 59, in the part of the 70-pixel panel below the 56-pixel animation, with a 9-pixel
    // font to fit its 10-pixel height.
    SettingsMark->setGeometry(4, 59, 58, 10);
    QFont markFont = SettingsMark->font();
    markFont.setPixelSize(9);
    SettingsMark->setFont(markFont);
    SettingsMark->setVisible(false);

    // Index 0 is the sound-off glyph and 1 the sound-on one. ShowSoundGlyph picks by SoundOn with
    // that order.
    ImageList1[0] = ResourceImage(QStringLiteral("pictures"), QStringLiteral("sound_off.png"));
    ImageList1[1] = ResourceImage(QStringLiteral("pictures"), QStringLiteral("sound_on.png"));

    // Half transparent when made transparent. FormActivate and FormDeactivate switch it with the
    // window's activation.
    TransparentWnd1 = std::make_unique<TTransparentWnd>(this);
    TransparentWnd1->SetPercent(50);
    TransparentWnd1->SetAutoOpaque(true);

    ComPort = std::make_unique<TComPort>(&SerialPorts());
    ComPort->SetBaudRate(br9600);
    ComPort->SetBaudRateUser(28800);
    ComPort->SetPort(1);
    ComPort->SetParity(prNone);
    ComPort->SetStopBits(sbOneStopBit);
    ComPort->SetFlowControl(fcNone);
    ComPort->SetDataBits(5);
    // Only DSR changes are asked for. They arrive in ComPortDSR, which is the counting input.
    ComPort->SetEvents(TEvents{evDSR});
    ComPort->SetEnableDTR(true);
    ComPort->SetWriteBufSize(64);
    ComPort->SetReadBufSize(64);
    ComPort->OnDSR = [this](void*) { Guard (&TFormMain::ComPortDSR)(); };
    ComPort->OnLost = [this](void*) {
        // Closing the port ends its watcher: not from inside its callback.
        QTimer::singleShot(0, this, Guard(&TFormMain::ComPortLost));
    };
    // A repeating timer started by ComPortLost. It is stopped when the port reopens, when the user
    // picks a port, or when no port is chosen.
    ReconnectTimer = new QTimer(this);
    ReconnectTimer->setInterval(ReconnectMs);
    connect(ReconnectTimer, &QTimer::timeout, this, Guard(&TFormMain::ReconnectTimerTimer));

    // One-minute interval. cmd_StartStopClick enables it only when ReportMinutes is not 0, and
    // each tick writes a TIME line.
    Timer = new TReportTimer(this);
    Timer->SetInterval(60000);
    Timer->OnTimer = Guard(&TFormMain::TimerTimer);

    // Single shot, so a start gives one WriteSettings after SaveDelayMs. Starting it again while
    // it runs restarts the delay.
    SaveTimer = new QTimer(this);
    SaveTimer->setSingleShot(true);
    SaveTimer->setInterval(SaveDelayMs);
    connect(SaveTimer, &QTimer::timeout, this, Guard(&TFormMain::WriteSettings));

    // CountPulse calls Changing() on the pacer before it updates either widget.
    FramePacer = new TFramePacer({Label_Counter, AnalogMeter1}, this);
}

// The action lives on the window with a window-wide shortcut, so its keys work while the window is
// active without any menu being open. An empty key list leaves the keys to be set later.
TMenuItem* TFormMain::AddHiddenItem(const QString& caption, const QList<QKeySequence>& keys,
                                    void (TFormMain::*handler)())
{
    auto* item = new TMenuItem(caption, this);
    item->setShortcuts(keys);
    item->setShortcutContext(Qt::WindowShortcut);
    connect(item, &QAction::triggered, this, Guard(handler));
    addAction(item);
    return item;
}

// Pairs a popup item with a hidden keyed action. For caption "Export" and Ctrl+E, the popup shows
// "Export ..\tCtrl+E", inserted before the given action. Both run inside Guarded.
std::pair<TMenuItem*, TMenuItem*> TFormMain::AddCommand(const QString& caption, const QKeySequence& key,
                                                        QAction* before, QObject* context,
                                                        const std::function<void()>& handler,
                                                        const std::function<void()>& keyHandler)
{
    const auto run = [handler] { TApplication::Guarded(handler); };
    // Without a separate key handler, the key runs the same handler as the popup item.
    const auto runKey = [key = keyHandler ? keyHandler : handler] { TApplication::Guarded(key); };
    auto* item = new TMenuItem(caption + QStringLiteral(" ..\t") + key.toString(QKeySequence::PortableText),
                               PopupMenu1);
    PopupMenu1->insertAction(before, item);
    // context is the receiver, so Qt drops these connections when context is destroyed.
    connect(item, &QAction::triggered, context, run);
    auto* keyItem = new TMenuItem(caption, this);
    keyItem->setShortcut(key);
    keyItem->setShortcutContext(Qt::WindowShortcut);
    connect(keyItem, &QAction::triggered, context, runKey);
    addAction(keyItem);
    return {item, keyItem};
}

void TFormMain::CreateMenus()
{
    // The popup shows the shortcuts beside its items; the keys themselves act
    // through the hidden main menu.
    PopupMenu1 = new QMenu(this);
    // The tab in the text makes the menu show the shortcut text at the right edge, but no shortcut
    // is set on the item itself. A null handler leaves the item unconnected, for submenu holders
    // or for items wired through ConnectItem.
    auto popupItem = [this](QMenu* menu, const QString& caption, const QString& shortcutText,
                            void (TFormMain::*handler)()) {
        auto* item = new TMenuItem(shortcutText.isEmpty() ? caption : caption + QLatin1Char('\t') + shortcutText, menu);
        if (handler)
            connect(item, &QAction::triggered, this, Guard(handler));
        menu->addAction(item);
        return item;
    };
    Configuration1 = popupItem(PopupMenu1, QStringLiteral("Configuration .."), QStringLiteral("Ctrl+C"),
                               &TFormMain::Configuration1Click);
    Protocol1 = popupItem(PopupMenu1, QStringLiteral("Protocol .."), QStringLiteral("Ctrl+P"),
                          &TFormMain::Protocol1Click);
    History1 = popupItem(PopupMenu1, QStringLiteral("History .."), QStringLiteral("Ctrl+H"), &TFormMain::History1Click);
    // Hidden until SetHistoryHandler supplies a handler.
    History1->setVisible(false);

    HardwareMenu = new QMenu(PopupMenu1);
    HardwareMenu->setToolTipsVisible(true); // the device behind each port
    Hardware1 = popupItem(PopupMenu1, QStringLiteral("Hardware"), QString(), nullptr);
    Hardware1->setMenu(HardwareMenu);
    portGroup_ = new QActionGroup(this);
    // "None" must stay first in the submenu. ProbeComPorts inserts the COM items before
    // actions().value(1), the action right after it. ShowPortLost skips items whose tag is not
    // above 0.
    mNoHard = popupItem(HardwareMenu, QStringLiteral("None"), QString(), nullptr);
    mNoHard->setCheckable(true);
    mNoHard->setChecked(true);
    mNoHard->setActionGroup(portGroup_);
    ConnectItem(mNoHard, &TFormMain::mCOM1Click);
    N1 = new TMenuItem(HardwareMenu);
    N1->setSeparator(true);
    HardwareMenu->addAction(N1);
    // Edge-mode choices start disabled in their own exclusive group. mALG_Click copies the checked
    // item's tag onto the port.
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
    // The loop runs to FDebounceItems' size and reads the table at the same index, so that size
    // must not exceed the table's five entries. Each item's tag is its settle time in
    // milliseconds.
    for (std::size_t i = 0; i < FDebounceItems.size(); ++i) {
        TMenuItem* item = popupItem(HardwareMenu, debounceChoices[i].first, QString(), nullptr);
        item->SetTag(debounceChoices[i].second);
        item->setCheckable(true);
        // Only the zero entry, "Debounce off", starts checked.
        item->setChecked(debounceChoices[i].second == 0);
        item->setActionGroup(debounceGroup);
        ConnectItem(item, &TFormMain::mDebounceClick);
        FDebounceItems[i] = item;
    }

    auto* helpMenu = new QMenu(PopupMenu1);
    Help1 = popupItem(PopupMenu1, QStringLiteral("Help"), QString(), nullptr);
    Help1->setMenu(helpMenu);
    VelmoraHelp1 = popupItem(helpMenu, QStringLiteral("Help"), QStringLiteral("F1"), &TFormMain::VelmoraHelp1Click);
    // The F1 help item and its separator start hidden, so the Help submenu shows only About.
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
    // The popup re-enables Protocol each time it opens, depending on whether the protocol file
    // exists.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });

    // The hidden main menu. Enter, Ctrl+Space and 0 are set by the start-up.
    mSSR = AddHiddenItem(QStringLiteral("SSR"), {}, &TFormMain::cmd_StartStopClick);
    // These keys match the shortcut text the popup items display.
    mMMenu = AddHiddenItem(QStringLiteral("MMenu"), {QKeySequence(Qt::CTRL | Qt::Key_M)}, &TFormMain::MMenuClick);
    mSound = AddHiddenItem(QStringLiteral("Sound"), {QKeySequence(Qt::CTRL | Qt::Key_S)}, &TFormMain::sbSoundClick);
    mCFG = AddHiddenItem(QStringLiteral("CFG"), {QKeySequence(Qt::CTRL | Qt::Key_C)}, &TFormMain::Configuration1Click);
    mProtocol = AddHiddenItem(QStringLiteral("Protocol"), {QKeySequence(Qt::CTRL | Qt::Key_P)},
                              &TFormMain::Protocol1Click);
    // Hide and reset get no keys here. FormActivate and FormDeactivate enable and disable both
    // with the window's activation.
    mHide = AddHiddenItem(QStringLiteral("Hide"), {}, &TFormMain::smMinimizeClick);
    mReset = AddHiddenItem(QStringLiteral("0"), {}, &TFormMain::mResetClick);
    // Ctrl+Shift+T runs Test1Click, which counts one pulse at the current tick.
    Test1 = AddHiddenItem(QStringLiteral("Test"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
                          &TFormMain::Test1Click);
    Help2 = AddHiddenItem(QStringLiteral("Help"), {QKeySequence(Qt::Key_F1)}, &TFormMain::VelmoraHelp1Click);
    About2 = AddHiddenItem(QStringLiteral("About"), {QKeySequence(Qt::CTRL | Qt::Key_A)}, &TFormMain::About1Click);
    mHistory = AddHiddenItem(QStringLiteral("History"), {QKeySequence(Qt::CTRL | Qt::Key_H)},
                             &TFormMain::History1Click);
    // Stays disabled until SetHistoryHandler gives a handler.
    mHistory->setEnabled(false);
}
