/*
 * Drives a TAnimated through injected fake timers, so a tick happens only when a test calls it.
 * The tests check frame stepping, looping, reverse play, frame wrapping, timer lifetime, sizing to
 * the bitmap and transparent-colour rendering. The fixture installs the timer factory before any
 * play starts, then sets 13 frames, a 50 ms interval and frame 3. Each OnChangeFrame call appends
 * the new frame to shown, so a test compares the recorded sequence. The last test uses the
 * widget's own timer and steps it by calling NextFrame directly.
 */
#include "widgets/TAnimated.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Timers that tick only when the test says so.
struct FakeTimers {
    // Counts itself in owner->alive for its whole life, so tests can see when the widget creates
    // or destroys its timer.
    struct Timer : IAnimationTimer {
        FakeTimers* owner;
        explicit Timer(FakeTimers* o)
            : owner(o)
        {
            ++owner->alive;
        }
        ~Timer() override { --owner->alive; }
    };
    int created = 0;
    int alive = 0;
    int interval = 0;
    // Holds the callback of the most recently created timer and is not cleared when that timer
    // dies, which is why Tick checks HasTimer first.
    std::function<void()> tick;

    // The returned factory captures this, so the FakeTimers must outlive every timer it makes;
    // each call counts a creation and records the requested interval and tick.
    TAnimationTimerFactory Factory()
    {
        return [this](int ms, std::function<void()> t) {
            ++created;
            interval = ms;
            tick = std::move(t);
            return std::make_unique<Timer>(this);
        };
    }
};

class Animated : public ::testing::Test {
protected:
    void SetUp() override
    {
        anim.SetTimerFactory(timers.Factory());
        anim.SetFrameCount(13);
        anim.SetInterval(50);
        anim.SetFrame(3);
        anim.OnChangeFrame = [this](void* sender) {
            EXPECT_EQ(sender, &anim);
            shown.push_back(anim.Frame());
        };
    }
    void Tick(int n)
    {
        // Stops early once the widget has dropped its timer, e.g. when a non-looping play reaches
        // its end, so n is only an upper bound on the ticks delivered.
        for (int i = 0; i < n && anim.HasTimer(); ++i)
            timers.tick();
    }

    // Declared before anim so it is destroyed after it: members go in reverse order, and the
    // widget's timer decrements alive on its owner while being destroyed.
    FakeTimers timers;
    TAnimated anim;
    std::vector<int> shown;
};

TEST_F(Animated, LoopsThroughAllFramesUntilStopped)
{
    EXPECT_FALSE(anim.HasTimer());
    anim.SetPlay(true);
    EXPECT_EQ(timers.alive, 1);
    EXPECT_EQ(timers.interval, 50);
    // From frame 3, eleven ticks run 4 to 12 and then wrap past the 13th frame to 0 and 1.
    Tick(11);
    EXPECT_EQ(shown, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 1}));
    anim.SetPlay(false);
    EXPECT_EQ(timers.alive, 0);
    // Stopping keeps the current frame, so restarting continues from 1 to 2.
    EXPECT_EQ(anim.Frame(), 1);
    anim.SetPlay(true);
    Tick(1);
    EXPECT_EQ(anim.Frame(), 2);
}

TEST_F(Animated, WithoutLoopStopsAtTheEndFrame)
{
    anim.SetLoop(false);
    anim.SetFrame(10);
    shown.clear();
    anim.SetPlay(true);
    // Only two of the five ticks are delivered: 11 and 12, and reaching the last frame ends play
    // and drops the timer.
    Tick(5);
    EXPECT_EQ(shown, (std::vector<int>{11, 12}));
    EXPECT_FALSE(anim.Play());
    EXPECT_EQ(timers.alive, 0);

    // Started on the last frame: wraps and plays the whole strip again.
    shown.clear();
    anim.SetPlay(true);
    Tick(20);
    EXPECT_EQ(shown.size(), 13u);
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(anim.Frame(), 12);
}

TEST_F(Animated, ReverseRunsBackwardAndStopsAtFrameZero)
{
    anim.SetReverse(true);
    anim.SetPlay(true);
    Tick(5);
    // Backwards from 3 with looping on, frame 0 wraps to 12.
    EXPECT_EQ(shown, (std::vector<int>{2, 1, 0, 12, 11}));
    anim.SetLoop(false);
    // Play continues while SetFrame moves the position; from 2 the ticks give 1 and 0, where the
    // backward run stops.
    anim.SetFrame(2);
    shown.clear();
    Tick(5);
    EXPECT_EQ(shown, (std::vector<int>{1, 0}));
    EXPECT_FALSE(anim.Play());
}

TEST_F(Animated, FrameSetterWrapsAndReportsOnlyChanges)
{
    // Each pair is the written value and the expected frame for 13 frames: 27 and 13 wrap by
    // remainder to 1 and 0, while both -7 and -1 give 12, the last frame.
    const std::vector<std::pair<int, int>> cases = {{-7, 12}, {27, 1}, {-1, 12}, {13, 0}, {5, 5}};
    for (const auto& [written, expected] : cases) {
        anim.SetFrame(written);
        EXPECT_EQ(anim.Frame(), expected) << written;
    }
    shown.clear();
    anim.SetFrame(5);
    // 18 wraps to 5, the current frame, so neither write fires OnChangeFrame.
    anim.SetFrame(18);
    EXPECT_TRUE(shown.empty());
    anim.SetFrameCount(0);
    // With no frames the write is ignored and the frame stays 5.
    anim.SetFrame(2);
    EXPECT_EQ(anim.Frame(), 5);
}

TEST_F(Animated, TimerExistsOnlyWhilePlayingWithAPositiveInterval)
{
    anim.SetInterval(0);
    anim.SetPlay(true);
    // A zero interval gets no timer even while playing; a positive one creates it at once.
    EXPECT_FALSE(anim.HasTimer());
    anim.SetInterval(50);
    EXPECT_TRUE(anim.HasTimer());
    const int made = timers.created;
    anim.SetInterval(50);
    EXPECT_EQ(timers.created, made);
    anim.SetInterval(20);
    // A different interval while playing still leaves exactly one live timer, now at 20 ms.
    EXPECT_EQ(timers.alive, 1);
    EXPECT_EQ(timers.interval, 20);
    anim.SetPlay(false);
    anim.SetInterval(30);
    EXPECT_FALSE(anim.HasTimer());
}

TEST_F(Animated, HeightFollowsTheBitmap)
{
    anim.resize(150, 30);
    anim.SetBitMap(QImage(1950, 56, QImage::Format_RGB32));
    // The bitmap's 56-pixel height replaces the widget's and the width is left alone; an empty
    // bitmap restores the earlier height of 30.
    EXPECT_EQ(anim.height(), 56);
    EXPECT_EQ(anim.width(), 150);
    anim.SetBitMap(QImage());
    EXPECT_EQ(anim.height(), 30);
    EXPECT_EQ(anim.width(), 150);
}

TEST_F(Animated, TransparentColourPixelsShowTheControlColour)
{
    // Two frames of 2 × 1: white/red and red/white.
    QImage strip(4, 1, QImage::Format_RGB32);
    strip.setPixel(0, 0, qRgb(255, 255, 255));
    strip.setPixel(1, 0, qRgb(255, 0, 0));
    strip.setPixel(2, 0, qRgb(255, 0, 0));
    strip.setPixel(3, 0, qRgb(255, 255, 255));
    anim.SetFrameCount(2);
    anim.resize(2, 1);
    anim.SetBitMap(strip);
    QPalette pal = anim.palette();
    pal.setColor(anim.backgroundRole(), QColor(10, 20, 30));
    anim.setPalette(pal);
    // Frame 1 is the right half of the strip, red then white.
    anim.SetFrame(1);

    EXPECT_EQ(anim.RenderFrame().pixel(1, 0), qRgb(255, 255, 255)); // none by default
    anim.SetTransparentColor(clWhite);
    QImage shownImage = anim.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shownImage.pixel(0, 0), qRgb(255, 0, 0));
    // White pixels appear in the background colour set through the palette; this is read from the
    // painted widget.
    EXPECT_EQ(shownImage.pixel(1, 0), qRgb(10, 20, 30));
    anim.SetTransparentColor(clBtnFace); // a system colour counts as none
    EXPECT_EQ(anim.RenderFrame().pixel(1, 0), qRgb(255, 255, 255));

    anim.SetBitMap(QImage());
    // Even with no bitmap, RenderFrame yields an image whose first pixel is white.
    EXPECT_EQ(anim.RenderFrame().pixel(0, 0), qRgb(255, 255, 255));
}

TEST(AnimatedTimer, RealTimerMayBeDroppedInsideItsTick)
{
    TAnimated anim;
    anim.SetFrameCount(3);
    anim.SetLoop(false);
    anim.SetInterval(1000);
    anim.SetPlay(true);
    ASSERT_TRUE(anim.HasTimer());
    // With no factory installed the widget makes its own timer; from frame 0, two steps reach
    // frame 2, the last of three, and play ends.
    anim.NextFrame();
    anim.NextFrame(); // reaches the last frame: stops and drops its timer
    EXPECT_FALSE(anim.HasTimer());
    EXPECT_FALSE(anim.Play());
}

} // namespace
