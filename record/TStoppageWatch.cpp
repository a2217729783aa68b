#include "record/TStoppageWatch.h"

#include "platform/time/TickSource.h"

#include <algorithm>

namespace {
// About 23 days: the longest a timer can wait; longer limits are checked again.
constexpr std::int64_t kLongestWaitMs = 2000000000;
// Limits above this many seconds are taken as this (about 23 days).
constexpr std::int32_t kLongestStopAfter = 2000000;
} // namespace

TStoppageWatch::TStoppageWatch(QObject* parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
}

void TStoppageWatch::SetStopAfter(std::int32_t seconds)
{
    stopAfter_ = std::clamp(seconds, 0, kLongestStopAfter);
    timer_.stop();
    if (Watching() && !stopped_)
        Check();
}

void TStoppageWatch::Arm(std::int64_t ms)
{
    timer_.start(static_cast<int>(std::clamp<std::int64_t>(ms, 1, kLongestWaitMs)));
}

void TStoppageWatch::OnPiece(std::int32_t, std::uint32_t tick)
{
    lastTick_ = tick;
    if (stopped_)
        End(true);
    if (Watching() && !timer_.isActive())
        Arm(LimitMs());
}

void TStoppageWatch::OnRunChanged(bool running, std::int32_t)
{
    running_ = running;
    if (running) {
        lastTick_ = Ticks().GetTickCount();
        if (Watching())
            Arm(LimitMs());
    } else {
        timer_.stop();
        if (stopped_)
            End(false);
    }
}

void TStoppageWatch::OnPortLost(bool lost)
{
    portLost_ = lost;
    if (lost) {
        timer_.stop();
        if (stopped_)
            End(false);
    } else if (Watching()) {
        // The line could not be seen: its quiet time starts now.
        lastTick_ = Ticks().GetTickCount();
        Arm(LimitMs());
    }
}

void TStoppageWatch::End(bool byPiece)
{
    stopped_ = false;
    QMetaObject::invokeMethod(
        this,
        [this, byPiece] {
            if (OnEnded)
                OnEnded(byPiece);
        },
        Qt::QueuedConnection);
}

void TStoppageWatch::Check()
{
    if (!Watching() || stopped_)
        return;
    // Unsigned 32-bit difference: survives the tick count's wrap-around.
    const std::int64_t quiet = static_cast<std::uint32_t>(Ticks().GetTickCount() - lastTick_);
    if (quiet < LimitMs()) {
        Arm(LimitMs() - quiet);
        return;
    }
    stopped_ = true;
    if (OnBegan)
        OnBegan();
}
