/*
 * Checks TTransparentWnd, which turns a percent into an alpha value and applies it as the opacity
 * of the top-level window of the widget it is given. A new percent takes effect only at the next
 * MakeTransparent, MakeOpaque removes the layer, and AutoOpaque decides whether zero percent keeps
 * one.
 */
#include "widgets/TTransparentWnd.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TransparentWnd, AlphaTable)
{
    // Each expected alpha is 255 × (100 − percent) / 100 rounded down, e.g. 10 gives 229.5, so
    // 229.
    const std::pair<int, int> table[] = {{0, 255}, {10, 229}, {25, 191}, {50, 127}, {75, 63}, {100, 0}};
    for (const auto& [percent, alpha] : table)
        EXPECT_EQ(TTransparentWnd::AlphaFor(percent), alpha) << percent;
}

TEST(TransparentWnd, FormValuesGiveHalfTranslucencyAndOpaqueRemovesTheLayer)
{
    QWidget window;
    TTransparentWnd t(&window);
    t.SetPercent(50);
    t.SetAutoOpaque(true);
    // Setting values alone does not layer the window.
    EXPECT_FALSE(t.Layered());
    t.MakeOpaque(); // never translucent: nothing changes
    EXPECT_FALSE(t.Layered());
    t.MakeTransparent();
    EXPECT_TRUE(t.Layered());
    EXPECT_EQ(t.Alpha(), 127);
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 127 / 255.0);
    t.SetPercent(10); // no effect until the next MakeTransparent
    EXPECT_EQ(t.Alpha(), 127);
    t.MakeOpaque();
    EXPECT_FALSE(t.Layered());
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
}

TEST(TransparentWnd, ZeroPercentDependsOnAutoOpaque)
{
    QWidget window;
    TTransparentWnd t(&window);
    t.SetPercent(50);
    t.MakeTransparent();
    t.SetPercent(0);
    t.MakeTransparent();
    // Without AutoOpaque, zero percent keeps the layer at full alpha.
    EXPECT_TRUE(t.Layered());
    EXPECT_EQ(t.Alpha(), 255);
    t.SetAutoOpaque(true);
    t.MakeTransparent();
    EXPECT_FALSE(t.Layered());
    t.SetPercent(250);
    EXPECT_EQ(t.Percent(), 100);
}

TEST(TransparentWnd, ActsOnTheOwnersWindowAndLeavesAVanishedOneAlone)
{
    auto window = std::make_unique<QWidget>();
    auto* child = new QWidget(window.get());
    // Given a child, it sets the opacity of the child's top-level window: 25 percent gives
    // 191/255.
    TTransparentWnd t(child);
    t.SetPercent(25);
    t.MakeTransparent();
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 191 / 255.0);
    // Once that window is gone, both calls leave the state as it was.
    window.reset();
    t.MakeTransparent();
    t.MakeOpaque();
    EXPECT_TRUE(t.Layered());
}

} // namespace
