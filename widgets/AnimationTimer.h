#pragma once

#include <functional>
#include <memory>

// A running periodic timer; it stops when destroyed.
class IAnimationTimer {
public:
    virtual ~IAnimationTimer() = default;
};

// Starts a timer that calls `tick` every `intervalMs` milliseconds.
using TAnimationTimerFactory =
    std::function<std::unique_ptr<IAnimationTimer>(int intervalMs, std::function<void()> tick)>;

// The event-loop timer (QTimer). It may be destroyed from inside its own tick.
std::unique_ptr<IAnimationTimer> MakeEventLoopTimer(int intervalMs, std::function<void()> tick);
