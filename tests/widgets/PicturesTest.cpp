/*
 * Checks that the pictures and icons carried as resources load with their expected sizes. It also
 * checks that the animation strip renders in a TAnimated with its white pixels shown in the panel
 * colour.
 */
#include "resources/Resources.h"
#include "widgets/TAnimated.h"

#include <gtest/gtest.h>

namespace {

QImage Picture(const char* folder, const char* name)
{
    // A missing or unreadable resource gives a null image, whose empty size fails the check.
    return QImage(ResourcePath(QString::fromLatin1(folder), QString::fromLatin1(name)));
}

TEST(Pictures, CarriedPicturesHaveTheirSizes)
{
    const struct {
        const char* folder;
        const char* name;
        QSize size;
    } pictures[] = {
        {"pictures", "strip.bmp", {1950, 56}},
        {"pictures", "menu.png", {16, 16}},
        {"pictures", "sound_on.png", {16, 16}},
        {"pictures", "sound_off.png", {16, 16}},
        {"pictures", "gauge_background.png", {224, 129}},
        {"pictures", "TBITBTNWITHCOLOR.bmp", {24, 24}},
        {"icons", "piececount-16.png", {16, 16}},
        {"icons", "piececount-32.png", {32, 32}},
        {"icons", "piececount-48.png", {48, 48}},
        {"icons", "piececount-64.png", {64, 64}},
        {"icons", "piececount-128.png", {128, 128}},
        {"icons", "piececount-256.png", {256, 256}},
    };
    for (const auto& p : pictures)
        EXPECT_EQ(Picture(p.folder, p.name).size(), p.size) << p.name;
}

TEST(Pictures, StripPlaysOnTheWindowsPanel)
{
    const QImage strip = Picture("pictures", "strip.bmp");
    // The strip is 8-bit indexed with at most 16 colours, and its top-left pixel is white.
    ASSERT_EQ(strip.format(), QImage::Format_Indexed8);
    EXPECT_LE(strip.colorCount(), 16);
    EXPECT_EQ(strip.pixel(0, 0), qRgb(255, 255, 255));

    TAnimated anim;
    anim.resize(150, 30);
    // 1950 / 13 = 150, the widget width, so each of the 13 frames is 150 by 56.
    anim.SetFrameCount(13);
    anim.SetBitMap(strip);
    anim.SetFrame(3);
    anim.SetTransparentColor(clWhite);
    QPalette pal = anim.palette();
    pal.setColor(anim.backgroundRole(), QColor(192, 192, 192));
    anim.setPalette(pal);
    EXPECT_EQ(anim.height(), 56);
    const QImage frame = anim.RenderFrame();
    // The white corner of frame 3 shows the gray panel colour.
    EXPECT_EQ(frame.pixel(0, 0), qRgb(192, 192, 192));
    // Every frame shows the beam's receiver, in red.
    bool red = false;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            red = red || frame.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(red);
}

} // namespace
