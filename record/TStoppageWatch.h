#pragma once

#include "counting/CountObserver.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <cstdint>
#include <functional>

// Notices stoppages: while a run goes on and no piece has come for
// StopAfter seconds, the line stands still; the next piece, or the end of
// the run, ends that. While the port is lost the watch rests: a lost port is
// no stoppage (one going on ends when the port is lost), and the quiet time
// starts again when it is back. The time comes from the tick count (Ticks()).
// A piece costs one assignment: the timer is armed once and, when it fires
// early, re-armed for the rest.
class TStoppageWatch final : public QObject, public ICountObserver {
    Q_OBJECT
public:
    explicit TStoppageWatch(QObject* parent = nullptr);

    // Seconds without a piece that make a stoppage; 0 switches it off.
    std::int32_t StopAfter() const { return stopAfter_; }
    void SetStopAfter(std::int32_t seconds);

    void OnPiece(std::int32_t count, std::uint32_t tick) override;
    void OnRunChanged(bool running, std::int32_t count) override;
    void OnPortLost(bool lost) override;

    // Looks at the time since the last piece; the timer calls it.
    void Check();
    bool Stopped() const { return stopped_; }
    QTimer& CheckTimer() { return timer_; }

    // A stoppage was noticed (called from the timer).
    std::function<void()> OnBegan;
    // It ended. Called from the event loop right after the piece, the stop
    // or the loss of the port that ended it has been dealt with, never from
    // inside counting; byPiece tells a piece from the others.
    std::function<void(bool byPiece)> OnEnded;

private:
    void Arm(std::int64_t ms);
    // Whether the quiet time is being watched.
    bool Watching() const { return running_ && !portLost_ && stopAfter_ > 0; }
    void End(bool byPiece);
    std::int64_t LimitMs() const { return static_cast<std::int64_t>(stopAfter_) * 1000; }

    QTimer timer_;
    std::int32_t stopAfter_ = 0;
    bool running_ = false;
    bool stopped_ = false;
    bool portLost_ = false;
    std::uint32_t lastTick_ = 0;
};
