#pragma once

#include "app/BoardPlacement.h"
#include "counting/CountObserver.h"
#include "scoreboard/TScoreboardModel.h"

#include <QtCore/QObject>

#include <memory>
#include <optional>

class QAction;
class QScreen;
class TFormMain;
class TScoreboard;
class TShiftLink;

// Joins the scoreboard to the main window: the popup's "Scoreboard .." (the
// board where it was last), F11 in the main window (the board full screen on
// the main window's screen, without taking the keyboard from the main
// window), the board's model fed as one of the window's count observers, its
// repainting paced with the count panel's, and its place kept in the
// window's settings key (ScoreboardScreen, ScoreboardLeft, ScoreboardTop,
// ScoreboardWidth, ScoreboardHeight, ScoreboardFull, ScoreboardOpen), written
// only once the board was shown. A board shown when the program ended shows
// again at the next start. The window is made the first time it opens. The
// link must go before the window.
class TScoreboardLink : public QObject, public ICountObserver {
    Q_OBJECT
public:
    explicit TScoreboardLink(TFormMain& form);
    ~TScoreboardLink() override;
    TScoreboardLink(const TScoreboardLink&) = delete;
    TScoreboardLink& operator=(const TScoreboardLink&) = delete;

    QAction* Scoreboard1 = nullptr; // "Scoreboard .." in the popup menu
    QAction* mScoreboard = nullptr; // F11
    // Shows the board where it was last (or raises it).
    void Scoreboard1Click();
    // Shows the board full screen on the main window's screen; again, while
    // it is full screen there, leaves full screen.
    void mScoreboardClick();

    // The board, once made.
    TScoreboard* Board() const { return board_.get(); }
    const TScoreboardModel& Model() const { return model_; }
    // The shift in progress, for the shift and pace rows; none hides them.
    void ShowPace(const std::optional<TShiftState>& pace);
    // The board shows the pace of the shifts' link from now on: this
    // shift's count, and the expected count and the difference, while the
    // shift has a target (then its count includes what the record holds of
    // it from before the start); without one, the board shows no shift row.
    void FollowShifts(const TShiftLink& shifts);
    // The title, the rate's unit and the zone colours, taken again from the
    // window's settings.
    void TakeSettings();

    void OnPiece(std::int32_t count, std::uint32_t tick) override;
    void OnRunChanged(bool running, std::int32_t count) override;
    void OnCountSet(std::int32_t count) override;
    void OnRateChanged(double rate, TRateZone zone) override;
    void OnPortLost(bool lost) override;
    void OnStoppage(bool still) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Show(const TBoardPlace& place, bool activate);
    void MakeBoard();
    std::vector<TBoardScreen> Screens() const;
    std::size_t IndexOf(const QScreen* screen) const;
    // The board's place now; empty while it was never shown.
    std::optional<TBoardPlace> Current() const;
    void Store(bool open);
    void ScreenRemoved(QScreen* screen);

    TFormMain& form_;
    TScoreboardModel model_;
    std::unique_ptr<TScoreboard> board_;
    std::optional<TBoardPlace> stored_;
    bool reopen_ = false;
    bool ending_ = false; // the main window closed while the board was shown
};
