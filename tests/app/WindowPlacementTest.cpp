/*
 * Checks PlaceOnScreens, which takes a window's stored top-left corner, its size and the current
 * screens, and returns where the window should appear. A position that leaves enough of the window
 * on some screen is kept. Otherwise the window is pulled onto the primary screen. The table cases
 * all go through the same call and name themselves on failure.
 */
#include "app/mainwindow/WindowPlacement.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// W and H are the window width and height in every call. Read as left, top, width, height, the
// primary ends at x 1920 and y 40 + 1040 = 1080, so a window pushed to its bottom right lands at
// 1920 - W, 1080 - H.
constexpr int W = 224;
constexpr int H = 243;

TEST(WindowPlacement, AWindowOffEveryScreenComesBackOntoThePrimary)
{
    // The primary screen with a taskbar at the top; a second one on its right.
    const TScreenRect primary{0, 40, 1920, 1040};
    const TScreenRect right{1920, 0, 1280, 1024};
    const std::vector<TScreenRect> both{primary, right};
    const std::vector<TScreenRect> primaryOnly{primary};

    struct Case {
        const char* what;
        TWindowPosition stored;
        const std::vector<TScreenRect>& screens;
        TWindowPosition placed;
    };
    const Case cases[] = {
        {"on the second screen", {2500, 300}, both, {2500, 300}},
        {"second screen removed", {2500, 300}, primaryOnly, {1920 - W, 300}},
        {"across both screens", {1800, 500}, both, {1800, 500}},
        {"enough visible at the left edge", {-W + 32, 100}, primaryOnly, {-W + 32, 100}},
        {"too little visible at the left edge", {-W + 31, 100}, primaryOnly, {0, 100}},
        {"hidden under the top edge", {100, -H + 50}, primaryOnly, {100, 40}},
        {"far below", {100, 5000}, primaryOnly, {100, 1080 - H}},
        {"far away", {INT_MIN, INT_MAX}, both, {0, 1080 - H}},
        {"no screen at all", {5000, 5000}, {}, {1920 - W, 1080 - H}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceOnScreens(c.stored, W, H, c.screens, primary), c.placed) << c.what;
}

TEST(WindowPlacement, AWindowLargerThanThePrimaryShowsItsTopLeftCorner)
{
    const TScreenRect small{100, 100, 200, 200};
    EXPECT_EQ(PlaceOnScreens({-2000, -2000}, W, H, {small}, small), (TWindowPosition{100, 100}));
}

} // namespace
