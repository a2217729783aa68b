/*
 * A widget that advances a frame index on each tick of a timer and paints the matching slice of a
 * horizontal frame strip. Play and Interval together decide whether a timer exists: one runs only
 * while playing with a positive interval, and dropping the timer stops the ticks. Each tick goes
 * through NextFrame and SetFrame, which raise OnChangeFrame and schedule a repaint.
 */
#include "widgets/TAnimated.h"

#include "platform/desktop/SystemColors.h"
#include "widgets/MaskPaint.h"

#include <QtGui/QPainter>

TAnimated::TAnimated(QWidget* parent)
    : QWidget(parent)
{
    resize(30, 30);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TAnimated::~TAnimated() = default;

void TAnimated::StartTimer()
{
    auto tick = [this] { NextFrame(); };
    // Assigning replaces and destroys any previous timer, so at most one runs at a time.
    timer_ = timerFactory_ ? timerFactory_(interval_, tick) : MakeEventLoopTimer(interval_, tick);
}

void TAnimated::SetInterval(int ms)
{
    if (ms == interval_)
        return;
    // The running timer is always dropped because its interval is stale; an interval of 0 or less
    // leaves no timer.
    timer_.reset();
    interval_ = ms;
    if (play_ && ms > 0)
        StartTimer();
}

void TAnimated::SetFrame(int frame)
{
    // With no frames, nothing changes and no event is raised.
    if (frameCount_ <= 0)
        return;
    // Example with 4 frames: 5 becomes 1 and -1 becomes 3, so stepping forward from 3 to 4 wraps
    // to 0.
    const int next = frame < 0 ? frameCount_ - 1 : frame % frameCount_;
    if (next == frame_)
        return;
    frame_ = next;
    Raise(OnChangeFrame, this);
    update();
}

void TAnimated::SetBitMap(const QImage& strip)
{
    bitmap_ = strip;
    const int h = bitmap_.height() > 0 ? bitmap_.height() : 30;
    resize(width(), h);
    update();
}

void TAnimated::SetPlay(bool play)
{
    if (play == play_)
        return;
    play_ = play;
    if (play && interval_ > 0)
        StartTimer();
    else if (!play)
        timer_.reset();
}

void TAnimated::SetTransparentColor(TColor color)
{
    if (color == transparentColor_)
        return;
    transparentColor_ = color;
    update();
}

QColor TAnimated::Color() const
{
    return palette().color(backgroundRole());
}

void TAnimated::NextFrame()
{
    if (!reverse_) {
        SetFrame(frame_ + 1);
        // Without looping, playback stops on reaching the last frame going forward or frame 0
        // going back. With looping, SetFrame's wrap carries it round.
        if (frame_ == frameCount_ - 1 && !loop_)
            SetPlay(false);
    } else {
        SetFrame(frame_ - 1);
        if (frame_ == 0 && !loop_)
            SetPlay(false);
    }
}

QImage TAnimated::RenderFrame() const
{
    const int w = width();
    const int h = height();
    if (bitmap_.height() <= 0) {
        QImage white(w, h, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }
    // Columns beyond the strip's right edge come out black.
    QImage picture = bitmap_.copy(w * frame_, 0, w, h).convertToFormat(QImage::Format_RGB32);
    if (transparentColor_ >= 0)
        ReplaceColor(picture, ToQColor(transparentColor_).rgb(), Color().rgb());
    return picture;
}

void TAnimated::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, RenderFrame());
}
