#pragma once

#include "platform/Types.h"
#include "widgets/AnimationTimer.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

// Plays an animation from one bitmap that holds all frames side by side,
// one frame per timer tick. Frame i is the strip's columns Width()*i to
// Width()*i + Width() - 1.
class TAnimated : public QWidget {
    Q_OBJECT

public:
    explicit TAnimated(QWidget* parent = nullptr);
    ~TAnimated() override;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    int FrameCount() const { return frameCount_; }
    void SetFrameCount(int count) { frameCount_ = count; }
    int Frame() const { return frame_; }
    void SetFrame(int frame); // negative: the last frame; else modulo FrameCount
    const QImage& BitMap() const { return bitmap_; }
    void SetBitMap(const QImage& strip); // the height follows the strip (30 when empty)
    bool Play() const { return play_; }
    void SetPlay(bool play);
    bool Reverse() const { return reverse_; }
    void SetReverse(bool reverse) { reverse_ = reverse; }
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // Negative (also every system colour): none. Pixels of this colour are
    // drawn in the control's colour.
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor color);
    // The control's colour: its palette's window colour (by default the
    // parent's).
    QColor Color() const;

    // The timer's tick: one step forward or back, with the stop rules.
    void NextFrame();
    bool HasTimer() const { return timer_ != nullptr; }
    // Empty: the event-loop timer.
    void SetTimerFactory(TAnimationTimerFactory factory) { timerFactory_ = std::move(factory); }

    // The picture of the current frame as painted, w × h.
    QImage RenderFrame() const;

    TNotifyEvent OnChangeFrame;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void StartTimer();

    int interval_ = 0;
    int frameCount_ = 1;
    int frame_ = 0;
    QImage bitmap_;
    bool play_ = false;
    bool reverse_ = false;
    bool loop_ = true;
    TColor transparentColor_ = -1;
    std::unique_ptr<IAnimationTimer> timer_;
    TAnimationTimerFactory timerFactory_;
};
