#include "app/mainwindow/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace {

// The overlap of two spans, in 64 bits so that no stored position overflows.
std::int64_t Overlap(std::int64_t a, std::int64_t aLength, std::int64_t b, std::int64_t bLength)
{
    return std::max<std::int64_t>(0, std::min(a + aLength, b + bLength) - std::max(a, b));
}

bool Grabbable(TWindowPosition p, int width, int height, const TScreenRect& screen)
{
    const std::int64_t needX = std::min(width, MinVisiblePixels);
    const std::int64_t needY = std::min(height, MinVisiblePixels);
    return Overlap(p.Left, width, screen.Left, screen.Width) >= needX &&
           Overlap(p.Top, height, screen.Top, screen.Height) >= needY;
}

// `pos` moved by the least that puts [pos, pos + length) inside the screen's span;
// the start wins where the window is the longer one.
int Clamp(int pos, int length, int start, int screenLength)
{
    const std::int64_t lastStart = static_cast<std::int64_t>(start) + screenLength - length;
    return static_cast<int>(std::max<std::int64_t>(start, std::min<std::int64_t>(pos, lastStart)));
}

} // namespace

TWindowPosition PlaceOnScreens(TWindowPosition stored, int width, int height, const std::vector<TScreenRect>& screens,
                               const TScreenRect& primary)
{
    const bool visible = std::any_of(screens.begin(), screens.end(),
                                     [&](const TScreenRect& s) { return Grabbable(stored, width, height, s); });
    if (visible)
        return stored;
    return {Clamp(stored.Left, width, primary.Left, primary.Width),
            Clamp(stored.Top, height, primary.Top, primary.Height)};
}
