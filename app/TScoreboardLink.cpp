/*
 * Keeps a scoreboard window in step with the main window. As a count observer and through the
 * shift link it feeds model_ with count, rate, zone, stoppage, lost port, title and pace; the
 * board is made from model_ on first show and added to the window's frame pacer. The board's place
 * (screen name, normal rect, full screen) and whether it is open are stored in the window's
 * settings key when it closes, when the main window closes and when the link goes; a board open at
 * the end is shown again there at the next start. The popup item shows or raises it, F11 toggles
 * full screen on the main window's screen, and a removed screen moves the board.
 */
#include "app/TScoreboardLink.h"

#include "app/TApplication.h"
#include "app/TShiftLink.h"
#include "app/TStoredSettings.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mainwindow/TFramePacer.h"
#include "app/mainwindow/TMenuItem.h"
#include "gauge/TAnalogMeter.h"
#include "platform/desktop/SystemColors.h"
#include "platform/time/RegionalFormats.h"
#include "scoreboard/TScoreboard.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>

#include <tuple>

namespace {

// Field by field, each way, between the settings rect and QRect.
QRect ToQRect(const TScreenRect& r)
{
    return QRect(r.Left, r.Top, r.Width, r.Height);
}

TScreenRect FromQRect(const QRect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

TScoreboardLink::TScoreboardLink(TFormMain& form)
    : form_(form)
{
    const TStoredSettings s = ReadStoredSettings(form.SettingsKey, form.SettingsStoreFactory);
    // A place only when all five values are stored; a missing ScoreboardFull reads as not full
    // screen.
    if (s.ScoreboardScreen && s.ScoreboardLeft && s.ScoreboardTop && s.ScoreboardWidth && s.ScoreboardHeight)
        stored_ = TBoardPlace{*s.ScoreboardScreen,
                              {*s.ScoreboardLeft, *s.ScoreboardTop, *s.ScoreboardWidth, *s.ScoreboardHeight},
                              s.ScoreboardFull.value_or(false)};
    // Reopening needs a stored place as well as the open flag.
    reopen_ = stored_ && s.ScoreboardOpen.value_or(false);

    // "Scoreboard .." right after "History .." in the popup menu, and F11.
    const QList<QAction*> items = form.PopupMenu1->actions();
    const qsizetype history = items.indexOf(form.History1);
    // items.value takes the item after History1, or Hardware1 when History1 is the last; an absent
    // History1 gives index -1, so the first item is taken.
    std::tie(Scoreboard1, mScoreboard) = form.AddCommand(
        QStringLiteral("Scoreboard"), QKeySequence(Qt::Key_F11), items.value(history + 1, form.Hardware1), this,
        [this] { Scoreboard1Click(); }, [this] { mScoreboardClick(); });

    TakeSettings();
    // Seeded from the window's present state, so a board shown before the next count event is
    // already right.
    model_.SetStoppage(form.InStoppage());
    model_.SetRate(form.AnalogMeter1->Value(), form.RateZone());
    connect(&form, &TFormMain::ConfigurationTaken, this, [this] { TakeSettings(); });
    connect(qApp, &QGuiApplication::screenRemoved, this, &TScoreboardLink::ScreenRemoved);
    form.AddCountObserver(this);
    // The filter sees the main window's Close, which marks the program's end.
    form.installEventFilter(this);

    // Back where it was when the program ended, once the main window shows.
    if (reopen_)
        QTimer::singleShot(0, this, [this] {
            TApplication::Guarded([this] {
                Show(PlaceBoard(stored_, Screens(), IndexOf(QGuiApplication::primaryScreen()), IndexOf(form_.screen())),
                     false);
            });
        });
}

TScoreboardLink::~TScoreboardLink()
{
    form_.RemoveCountObserver(this);
    form_.removeEventFilter(this);
    if (board_) {
        // A board still shown when the link goes is stored as open, so it comes back next start.
        if (board_->isVisible())
            Store(true);
        form_.FramePacer->Remove(board_.get());
        // Cleared so the board's close during its destruction, after this body, does not call into
        // the link.
        board_->OnClosed = nullptr;
    }
}

bool TScoreboardLink::eventFilter(QObject* watched, QEvent* e)
{
    // The main window closes: the program ends, and the board is closed
    // with the other windows (at an end request) or stays shown.
    if (watched == &form_ && e->type() == QEvent::Close && board_ && board_->isVisible()) {
        // ending_ keeps the board's later OnClosed from storing it as closed over this open entry.
        ending_ = true;
        TApplication::Guarded([this] { Store(true); });
    }
    // The event is never swallowed: the window still handles its close.
    return QObject::eventFilter(watched, e);
}

void TScoreboardLink::TakeSettings()
{
    model_.SetTitle(form_.AnalogMeter1->Caption());
    // A multiplier of exactly 3600000 gives "Pieces per hour"; any other gives "Rate".
    model_.SetRateCaption(form_.Multiplier() == 3600000 ? "Pieces per hour" : "Rate");
    // With no board yet only the model is set; MakeBoard calls this again for the colors.
    if (board_)
        board_->SetZoneColors(ToQColor(form_.AnalogMeter1->LowZoneColor()), ToQColor(form_.AnalogMeter1->OKZoneColor()),
                              ToQColor(form_.AnalogMeter1->HighZoneColor()));
}

void TScoreboardLink::ShowPace(const std::optional<TShiftState>& pace)
{
    model_.SetPace(pace);
}

void TScoreboardLink::FollowShifts(const TShiftLink& shifts)
{
    const auto take = [this, &shifts] {
        const TShiftState& state = shifts.State();
        // A state without a target clears the pace; take runs once now and then at each
        // PaceChanged.
        ShowPace(state.Target ? std::optional<TShiftState>(state) : std::nullopt);
    };
    connect(&shifts, &TShiftLink::PaceChanged, this, take);
    take();
}

std::vector<TBoardScreen> TScoreboardLink::Screens() const
{
    std::vector<TBoardScreen> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens.push_back({s->name().toStdString(), FromQRect(s->availableGeometry())});
    return screens;
}

std::size_t TScoreboardLink::IndexOf(const QScreen* screen) const
{
    const qsizetype i = QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen));
    // A null or unlisted screen counts as index 0.
    return i < 0 ? 0 : static_cast<std::size_t>(i);
}

void TScoreboardLink::MakeBoard()
{
    if (board_)
        return;
    // The board draws from model_, which is the link's and outlives it.
    board_ = std::make_unique<TScoreboard>(model_);
    board_->OnClosed = [this] {
        // Closed by the program's end (all windows close after the main
        // window): it was shown when the program ended.
        if (!ending_)
            TApplication::Guarded([this] { Store(false); });
    };
    form_.FramePacer->Add(board_.get());
    TakeSettings();
}

void TScoreboardLink::Show(const TBoardPlace& place, bool activate)
{
    MakeBoard();
    QScreen* screen = nullptr;
    // The last screen with the stored name wins; no match leaves null for ShowOn.
    for (QScreen* s : QGuiApplication::screens())
        if (s->name().toStdString() == place.Screen)
            screen = s;
    board_->ShowOn(screen, ToQRect(place.Normal), place.Full, activate);
}

void TScoreboardLink::Scoreboard1Click()
{
    // A visible board is only brought forward; its place stays as it is.
    if (board_ && board_->isVisible()) {
        board_->raise();
        board_->activateWindow();
        return;
    }
    Show(PlaceBoard(Current(), Screens(), IndexOf(QGuiApplication::primaryScreen()), IndexOf(form_.screen())), true);
}

void TScoreboardLink::mScoreboardClick()
{
    // A board already full on the main window's screen leaves full screen; in any other case it
    // goes full on that screen.
    if (board_ && board_->isVisible() && board_->FullScreen() && board_->screen() == form_.screen()) {
        board_->SetFullScreen(false);
        return;
    }
    Show(PlaceBoardFullOn(Current(), Screens(), IndexOf(form_.screen())), false);
}

std::optional<TBoardPlace> TScoreboardLink::Current() const
{
    // Hidden or never made: the last stored place, which may be none.
    if (!board_ || !board_->isVisible())
        return stored_;
    // The normal geometry is kept while full screen, so the stored rect is the one to come back
    // to.
    const QRect normal = board_->NormalGeometry();
    const QScreen* screen = board_->screen();
    return TBoardPlace{screen ? screen->name().toStdString() : std::string(), FromQRect(normal), board_->FullScreen()};
}

void TScoreboardLink::Store(bool open)
{
    const std::optional<TBoardPlace> place = Current();
    // Nothing is written before the board has ever had a place.
    if (!place)
        return;
    // Remembered so Current can give it while the board is hidden.
    stored_ = place;
    TStoredSettings values;
    values.ScoreboardScreen = place->Screen;
    values.ScoreboardLeft = place->Normal.Left;
    values.ScoreboardTop = place->Normal.Top;
    values.ScoreboardWidth = place->Normal.Width;
    values.ScoreboardHeight = place->Normal.Height;
    values.ScoreboardFull = place->Full;
    values.ScoreboardOpen = open;
    WriteStoredSettings(form_.SettingsKey, values, RegionalFormats().ShortDate(Clock().Now()),
                        form_.SettingsStoreFactory);
}

void TScoreboardLink::ScreenRemoved(QScreen* screen)
{
    // A TV switched off: the board comes to the primary screen, not full
    // screen.
    if (!board_ || !board_->isVisible() || board_->screen() != screen)
        return;
    std::vector<TBoardScreen> screens = Screens();
    // The screen being removed may still be listed, so it is dropped by name.
    std::erase_if(screens, [&](const TBoardScreen& s) { return s.Name == screen->name().toStdString(); });
    const QScreen* primary = QGuiApplication::primaryScreen();
    std::size_t primaryIndex = 0;
    // primaryIndex stays 0 when the primary is the removed screen or is not found; it serves as
    // both primary and main window index.
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (primary && primary != screen && screens[i].Name == primary->name().toStdString())
            primaryIndex = i;
    Show(PlaceBoard(Current(), screens, primaryIndex, primaryIndex), false);
}

// --- the counting ------------------------------------------------------------

void TScoreboardLink::OnPiece(std::int32_t count, std::uint32_t)
{
    // A piece, a run change and a count set each only update the count shown.
    model_.SetCount(count);
}

void TScoreboardLink::OnRunChanged(bool, std::int32_t count)
{
    model_.SetCount(count);
}

void TScoreboardLink::OnCountSet(std::int32_t count)
{
    model_.SetCount(count);
}

void TScoreboardLink::OnRateChanged(double rate, TRateZone zone)
{
    // Rate and zone go together, so the board colors the rate by its zone.
    model_.SetRate(rate, zone);
}

void TScoreboardLink::OnPortLost(bool lost)
{
    // The board shows whether the counting port is lost.
    model_.SetPortLost(lost);
}

void TScoreboardLink::OnStoppage(bool still)
{
    // True while the stoppage lasts, false when it ends.
    model_.SetStoppage(still);
}
