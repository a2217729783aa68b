/*
 * Runs the report interval as a chain of single-shot timers, each no longer than MaxShot, counting
 * down remaining_ until a shot brings it to zero.
 */
#include "app/mainwindow/TReportTimer.h"

#include <QtCore/QTimer>

#include <algorithm>

TReportTimer::TReportTimer(QObject* parent)
    : QObject(parent)
    , shot_(new QTimer(this))
{
    shot_->setSingleShot(true);
    shot_->setTimerType(Qt::CoarseTimer);
    connect(shot_, &QTimer::timeout, this, [this] { ShotElapsed(); });
    StartShot = [this](std::uint32_t ms) { shot_->start(static_cast<int>(ms)); };
    StopShot = [this] { shot_->stop(); };
}

void TReportTimer::SetInterval(std::uint32_t ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    Restart();
}

void TReportTimer::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    Restart();
}

void TReportTimer::Restart()
{
    if (running_ && StopShot)
        StopShot();
    running_ = enabled_ && interval_ != 0;
    if (!running_)
        return;
    remaining_ = interval_;
    NextShot();
}

void TReportTimer::NextShot()
{
    // Example: an interval of 3,000,000,000 ms runs a shot of 2,147,483,647 ms, then one of
    // 852,516,353 ms, before OnTimer is raised.
    shotLength_ = std::min(remaining_, MaxShot);
    if (StartShot)
        StartShot(shotLength_);
}

void TReportTimer::ShotElapsed()
{
    // A timeout that arrives after the timer was stopped or disabled is ignored.
    if (!running_)
        return;
    remaining_ -= shotLength_;
    if (remaining_ != 0) {
        NextShot();
        return;
    }
    // The next interval starts before the handler runs, as a periodic timer's does.
    remaining_ = interval_;
    NextShot();
    if (OnTimer)
        OnTimer();
}
