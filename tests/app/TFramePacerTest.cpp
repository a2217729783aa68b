#include "app/mainwindow/TFramePacer.h"

#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {

TEST(FramePacer, ShowsAtOnceAfterAQuietFrameAndHoldsFasterChangesUntilTheFrame)
{
    QWidget a, b;
    std::int64_t now = 1000;
    TFramePacer pacer({&a, &b});
    pacer.SetClock([&] { return now; });

    pacer.Changing(); // the first change: shown at once
    EXPECT_FALSE(pacer.Holding());
    now += 5;
    pacer.Changing(); // 5 ms later: held until the frame
    EXPECT_TRUE(pacer.Holding());
    EXPECT_FALSE(a.updatesEnabled());
    EXPECT_FALSE(b.updatesEnabled());
    for (int i = 0; i < 100; ++i)
        pacer.Changing(); // a flood within the frame changes nothing more
    now += 11;
    pacer.Present(); // the frame: the latest state shows
    EXPECT_FALSE(pacer.Holding());
    EXPECT_TRUE(a.updatesEnabled());
    EXPECT_TRUE(b.updatesEnabled());
    EXPECT_EQ(pacer.HeldFrames(), 1);

    now += 1;
    pacer.Changing(); // right after a frame: held again
    EXPECT_TRUE(pacer.Holding());
    pacer.Present();
    now += TFramePacer::kFrameMs;
    pacer.Changing(); // a whole frame later: at once
    EXPECT_FALSE(pacer.Holding());
    pacer.Present(); // nothing held: nothing happens
    EXPECT_EQ(pacer.HeldFrames(), 2);
}

} // namespace
