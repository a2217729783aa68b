#pragma once

#include <QtCore/QObject>

#include <cstdint>
#include <functional>

class QTimer;

// The periodic report timer: an interval of up to 2^32 - 1 milliseconds
// (about 49.7 days), 0 for none. The event loop's timers reach only
// 2^31 - 1 ms, so a longer interval runs as a chain of shorter shots.
// Enabling it, or setting the interval while enabled, starts a full interval.
class TReportTimer : public QObject {
    Q_OBJECT
public:
    // The longest single shot of the event loop, in milliseconds.
    static constexpr std::uint32_t MaxShot = 0x7FFFFFFFu;

    explicit TReportTimer(QObject* parent = nullptr);

    std::uint32_t Interval() const { return interval_; }
    void SetInterval(std::uint32_t ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // Raised once per interval while enabled.
    std::function<void()> OnTimer;

    // The shots: by default one single-shot event-loop timer. A test puts
    // its own in place and calls ShotElapsed when it decides a shot is over.
    std::function<void(std::uint32_t ms)> StartShot;
    std::function<void()> StopShot;
    void ShotElapsed();

    // Milliseconds of the current interval still to run (0 when not running).
    std::uint32_t Remaining() const { return running_ ? remaining_ : 0; }

private:
    void Restart();
    void NextShot();

    QTimer* shot_ = nullptr;
    std::uint32_t interval_ = 0;
    bool enabled_ = false;
    bool running_ = false;
    std::uint32_t remaining_ = 0; // of the interval, the current shot included
    std::uint32_t shotLength_ = 0;
};
