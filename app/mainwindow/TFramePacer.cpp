/*
 * Paces the repaints of a set of widgets to one frame of kFrameMs. Changing either lets a change
 * show at once, or switches the widgets' updates off and arms a single-shot precise timer. When
 * that timer fires, it calls Present, which switches updates back on.
 */
#include "app/mainwindow/TFramePacer.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QWidget>

namespace {
std::int64_t MonotonicMs()
{
    // The timer starts on first use, so times count milliseconds from then and never go back.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
} // namespace

TFramePacer::TFramePacer(std::vector<QWidget*> widgets, QObject* parent)
    : QObject(parent)
    , widgets_(std::move(widgets))
    , clock_(MonotonicMs)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TFramePacer::Present);
}

void TFramePacer::Add(QWidget* widget)
{
    widgets_.push_back(widget);
    if (holding_)
        widget->setUpdatesEnabled(false);
}

void TFramePacer::Remove(QWidget* widget)
{
    if (std::erase(widgets_, widget) > 0 && holding_)
        widget->setUpdatesEnabled(true);
}

void TFramePacer::Changing()
{
    if (holding_)
        return;
    const std::int64_t now = clock_();
    const std::int64_t since = now - lastShown_;
    // Example: last shown at 100, a change at 110 gives since = 10, so updates are held and the
    // timer fires 6 ms later; a clock that went back counts as due.
    if (!shownOnce_ || since >= kFrameMs || since < 0) {
        shownOnce_ = true;
        lastShown_ = now;
        return; // shown at once by the widgets themselves
    }
    holding_ = true;
    for (QWidget* w : widgets_)
        w->setUpdatesEnabled(false);
    timer_.start(static_cast<int>(kFrameMs - since));
}

void TFramePacer::Present()
{
    timer_.stop();
    if (!holding_)
        return;
    holding_ = false;
    ++heldFrames_;
    lastShown_ = clock_();
    for (QWidget* w : widgets_)
        w->setUpdatesEnabled(true); // repaints them with their latest state
}
