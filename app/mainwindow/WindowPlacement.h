#pragma once

#include <vector>

// A rectangle on the desktop in screen pixels.
struct TScreenRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The top-left corner of a window in screen pixels.
struct TWindowPosition {
    int Left = 0;
    int Top = 0;
    bool operator==(const TWindowPosition&) const = default;
};

// How much of the window, across and down, must lie on one screen for the
// user to grab it there.
constexpr int MinVisiblePixels = 32;

// Where a window goes that was stored at `stored` with the given size, given
// the available areas of the screens attached now. A position from which too
// little of the window lies on any screen (a monitor removed, the resolution
// lowered) is moved onto `primary` by the least shift that puts the whole
// window inside it (its top-left corner, if the window is the larger). Any
// other position stays as stored.
TWindowPosition PlaceOnScreens(TWindowPosition stored, int width, int height, const std::vector<TScreenRect>& screens,
                               const TScreenRect& primary);
