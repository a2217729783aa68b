#pragma once

#include "app/TStoredSettings.h"
#include "app/mainwindow/TProtocolWriter.h"
#include "counting/CountObserver.h"
#include "counting/TEdgeRule.h"
#include "counting/TRateEstimator.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <array>
#include <memory>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class TAnimated;
class TBitBtnWithColor;
class TTransparentWnd;
class QActionGroup;
class TAnalogMeter;
class TComPort;
class TMenuItem;
class TPanel;
class TReportTimer;
class TFormConfig;
class TFramePacer;
class Tfm_About;

// The main window: the gauge on top, the count below it and a strip of buttons
// at the bottom. It is the program: creating it starts everything, closing it
// ends the program.
class TFormMain : public QWidget {
    Q_OBJECT
public:
    // exePath fixes the protocol file and the settings key; the settings come
    // from the store that makeStore makes. The path is taken as the system
    // names it (on POSIX its bytes, whatever their encoding) and both the
    // protocol file and the key keep those bytes.
    explicit TFormMain(const std::filesystem::path& exePath,
                       const TSettingsStoreFactory& makeStore = CreateSettingsStore, QWidget* parent = nullptr);
    ~TFormMain() override;

    // --- components, in their places ---------------------------------------
    TAnalogMeter* AnalogMeter1 = nullptr;
    TPanel* Label_Counter = nullptr;
    TPanel* Panel1 = nullptr;
    TAnimated* Animated1 = nullptr;
    TBitBtnWithColor* cmd_StartStop = nullptr;
    TPanel* PanelDate = nullptr;
    QPushButton* mMenu = nullptr;
    QPushButton* sbSound = nullptr;
    TPanel* Panel2 = nullptr;
    TReportTimer* Timer = nullptr; // the periodic report
    std::unique_ptr<TTransparentWnd> TransparentWnd1;
    std::unique_ptr<TComPort> ComPort; // its Tag holds the edge mode
    std::array<QImage, 2> ImageList1;  // 0 sound off, 1 sound on

    // Popup menu and its items.
    QMenu* PopupMenu1 = nullptr;
    TMenuItem* Configuration1 = nullptr;
    TMenuItem* Protocol1 = nullptr;
    TMenuItem* History1 = nullptr; // hidden until a history window is offered
    TMenuItem* Hardware1 = nullptr;
    QMenu* HardwareMenu = nullptr;
    TMenuItem* mNoHard = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* mALG_0 = nullptr;
    TMenuItem* mALG_1 = nullptr;
    // Below the edge-mode items: the contact debounce, a radio group.
    TMenuItem* N4 = nullptr;
    std::array<TMenuItem*, 5> FDebounceItems{}; // "Debounce off", "2 ms", .. "20 ms"; Tag: ms
    TMenuItem* Help1 = nullptr;
    TMenuItem* VelmoraHelp1 = nullptr;
    TMenuItem* N3 = nullptr;
    TMenuItem* About1 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* Exit1 = nullptr;

    // The hidden main menu: its items exist for their keyboard shortcuts.
    TMenuItem* mSSR = nullptr;
    TMenuItem* mMMenu = nullptr;
    TMenuItem* mSound = nullptr;
    TMenuItem* mCFG = nullptr;
    TMenuItem* mProtocol = nullptr;
    TMenuItem* mHide = nullptr;
    TMenuItem* mReset = nullptr;
    TMenuItem* Test1 = nullptr;
    TMenuItem* Help2 = nullptr;
    TMenuItem* About2 = nullptr;
    TMenuItem* mHistory = nullptr; // Ctrl+H, enabled with History1

    // The other forms of the program (created by the program body).
    TFormConfig* FormConfig = nullptr;
    Tfm_About* fm_About = nullptr;
    void SetDialogs(TFormConfig* config, Tfm_About* about);
    // Make a dialog the first time it is opened, when none was set; the
    // maker keeps it (the program body sets these).
    std::function<TFormConfig*()> MakeFormConfig;
    std::function<Tfm_About*()> MakeAbout;

    // --- state ---------------------------------------------------------------
    std::string ProtocolFileName;
    std::unique_ptr<TProtocolWriter> Protocol;
    std::string SettingsKey;
    bool SoundOn = true;
    std::int32_t ReportZones = 1;
    std::int32_t ReportCount = 0;
    std::int32_t ReportMinutes = 1;
    bool Dragging = false;
    std::int32_t GrabX = 0;
    std::int32_t GrabY = 0;
    TRateEstimator FRate; // FIntervals, FIntervalIndex, FLastPulseTick
    TEdgeRule FEdgeRule;  // LastModemStatus, and the ticks of the last counted and released DSR edges
    std::array<TMenuItem*, 2> FEdgeItems{};
    // Contact debounce in milliseconds, 0 off: a counted edge sooner than
    // this after the last counted one is taken for chatter. Stored only once
    // chosen (or read).
    std::int32_t Debounce = 0;
    bool DebounceSet = false;
    // Shows the count and the gauge at most once per frame.
    TFramePacer* FramePacer = nullptr;

    // Count and run state, kept in the Tags of their components.
    std::int32_t Count() const;
    std::int32_t RunState() const;
    // The rate multiplier, kept in the gauge's Tag.
    std::int32_t Multiplier() const;

    // --- handlers -----------------------------------------------------------
    void cmd_StartStopClick();
    // A pulse taken at `tick` (a serial line's change), or now.
    void CountPulse(std::optional<std::uint32_t> tick = std::nullopt);
    void Test1Click();
    void mResetClick();

    void WriteProtocol(const std::string& word);
    // Tells the user, once, that protocol lines are being lost. The text goes
    // to ProtocolLostDisplay when set (tests), else to a message box.
    void ProtocolLineLost();
    std::function<void(const QString& text)> ProtocolLostDisplay;
    void PlaySignal(const std::string& name);
    void sbSoundClick();
    void TimerTimer();
    void AnalogMeter1RiseAboveHigh();
    void AnalogMeter1FallBelowHigh();
    void AnalogMeter1FallBelowLow();
    void PopupMenu1Popup();
    void Protocol1Click();

    // The popup's "History .." and Ctrl+H call `open`; without one they are
    // not there.
    void SetHistoryHandler(std::function<void()> open);
    void History1Click();

    // The line stands still during a run: the needle falls to the scale's
    // minimum and the count panel turns amber; with bit 1 of ReportZones a
    // "HALT" line is written. The end restores the count panel (the next
    // piece moves the needle) and, when a piece ended it, writes "GO". While
    // the port is lost no stoppage begins, and the lost port's face wins
    // over one going on.
    void StoppageBegan();
    void StoppageEnded(bool byPiece);
    bool InStoppage() const { return inStoppage_; }

    void MMenuClick();
    void smMinimizeClick();
    void Exit1Click();
    // The end of the program when it does not come from the window: a
    // signal, the session's end, a lost display. A run going on is stopped
    // with its line, as by Exit, and the settings and count are saved.
    void EndOrderly();
    void About1Click();
    void VelmoraHelp1Click() {}
    // A file the about box names besides the protocol file and the
    // settings: what it is and where, asked each time the box opens (an
    // empty path is left out).
    void AddFileInUse(const QString& what, std::function<QString()> where);
    // What the about box shows below the protocol file: the settings, the
    // files added, and the device behind each port of the Hardware menu.
    QList<std::pair<QString, QStringList>> AboutDetails() const;

    // The settings: read at start-up, written at the end, and also at every
    // stop, every reset and within SaveDelayMs of the count last changing.
    void ReadSettings();
    // A failure to save is said on standard error once and shown by
    // SettingsMark until a save succeeds; the next save tries again.
    void WriteSettings();
    static constexpr int SaveDelayMs = 1000;
    QTimer* SaveTimer = nullptr;
    // The quiet mark below the animation, shown while the settings file
    // could not be read whole or the last save failed; its tooltip says why.
    QLabel* SettingsMark = nullptr;
    TSettingsStoreFactory SettingsStoreFactory = CreateSettingsStore;
    void Configuration1Click();
    // A command a link adds: its popup item "<caption> .." with the key's
    // text, put before `before`, and the key acting in this window (an item
    // named <caption>, returned second). `handler` runs guarded while
    // `context` lives; the key runs `keyHandler` where one is given.
    std::pair<TMenuItem*, TMenuItem*> AddCommand(const QString& caption, const QKeySequence& key, QAction* before,
                                                 QObject* context, const std::function<void()>& handler,
                                                 const std::function<void()>& keyHandler = {});
    // Restores the window after a dialog of its own has closed.
    void DialogClosed();

    // Hardware: the serial ports found at start-up, the chosen port and the
    // pulse edge.
    void ProbeComPorts();
    void mCOM1Click(TMenuItem* item);
    void mALG_Click(TMenuItem* item);
    void mDebounceClick(TMenuItem* item);
    void ComPortDSR();
    void OpenChosenPort();
    // The chosen port's device went away: the window shows it (grey digits,
    // "COMn (lost)" in the menu) and the port is opened again every
    // ReconnectMs until the device is back; choosing a port ends that. With
    // bit 2 of ReportZones the protocol gets "LOST" and, once it is back,
    // "FOUND".
    void ComPortLost();
    void ReconnectTimerTimer();
    bool PortLost() const { return portLost_; }
    QTimer* ReconnectTimer = nullptr;
    static constexpr int ReconnectMs = 1500;

    void FormActivate();
    void FormDeactivate();
    void AppActivate();
    void AppDeactivate();
    void AppRestore();

    void Image1MouseDown(int X, int Y);
    void Image1MouseMove(int X, int Y);
    void Image1MouseUp();

    // The popup's place in client coordinates.
    QPoint PopupPoint() const;
    // The window's shape.
    static QRegion WindowRegion(int W, int H, int Hg, int Tc);

    // Translucency of the window (true while another window is active).
    bool Translucent() const;

    // Counting events leave the window through its observers, each told in
    // the order added. An observer outlives its registration.
    void AddCountObserver(ICountObserver* observer);
    void RemoveCountObserver(ICountObserver* observer);
    // The zone of the rate the gauge shows; None while it shows no zones.
    TRateZone RateZone() const;

signals:
    // The configuration dialog's values were taken over (the gauge's
    // caption, multiplier, zones and colours may have changed).
    void ConfigurationTaken();

protected:
    void closeEvent(QCloseEvent* e) override; // FormClose
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A handler wrapped so that what it throws reaches the default error display.
    std::function<void()> Guard(void (TFormMain::*handler)());
    // Connects a menu item to a handler that is told which item was clicked.
    void ConnectItem(TMenuItem* item, void (TFormMain::*handler)(TMenuItem*));
    void CreateComponents();
    void CreateMenus();
    TMenuItem* AddHiddenItem(const QString& caption, const QList<QKeySequence>& keys, void (TFormMain::*handler)());
    void ShapeWindow();
    void SetButtons(bool visible);
    void SetStartStopFace(bool running);
    void ShowSoundGlyph();
    void CountChanged();
    void MakeOpaque();
    void MakeTransparent();
    bool MainWindowHoldsFocus() const;
    bool DialogOpen() const;
    // Another window of the program took the activation (a message box, a
    // dialog, the history): when it goes while it is still the active one,
    // this window is restored as after its own dialogs, with or without a
    // window manager to send the activation back.
    void WatchWindow(QWidget* window);
    void WatchedWindowGone();
    QPointer<QWidget> watched_;
    void EnableEdgeItems();
    QActionGroup* portGroup_ = nullptr;
    template <typename Call> void NotifyObservers(Call call)
    {
        // A copy: an observer may remove itself.
        const std::vector<ICountObserver*> observers = observers_;
        for (ICountObserver* o : observers)
            call(*o);
    }
    std::vector<ICountObserver*> observers_;

    bool appActive_ = true;
    bool portLost_ = false;
    void ShowPortLost(bool lost);
    // The count panel's colours and tooltip for the port's and the run's state.
    void ShowCounterFace();
    bool protocolLossShown_ = false;
    bool inStoppage_ = false;
    std::function<void()> openHistory_;
    std::vector<std::pair<QString, std::function<QString()>>> filesInUse_;

    // Shows `word` in SettingsMark, with `text` in its tooltip and on
    // standard error, or hides the mark when `text` is empty.
    void ShowSettingsProblem(const QString& word, const QString& text);
    bool saveFailing_ = false;
};
