#include "app/BoardPlacement.h"

#include <algorithm>

namespace {

// A window of that size, within the area's, centred on it.
TScreenRect Centred(int width, int height, const TScreenRect& area)
{
    width = std::clamp(width, std::min(MinBoardWidth, area.Width), std::max(area.Width, 1));
    height = std::clamp(height, std::min(MinBoardHeight, area.Height), std::max(area.Height, 1));
    return {area.Left + (area.Width - width) / 2, area.Top + (area.Height - height) / 2, width, height};
}

// Half the area across and down, centred on it.
TScreenRect FirstPlace(const TScreenRect& area)
{
    return Centred(area.Width / 2, area.Height / 2, area);
}

// The stored geometry, its size within the screen's, moved onto the screen
// where too little of it lies there.
TScreenRect OnScreen(const TScreenRect& normal, const TScreenRect& area)
{
    const int width = std::clamp(normal.Width, std::min(MinBoardWidth, area.Width), std::max(area.Width, 1));
    const int height = std::clamp(normal.Height, std::min(MinBoardHeight, area.Height), std::max(area.Height, 1));
    const TWindowPosition p = PlaceOnScreens({normal.Left, normal.Top}, width, height, {area}, area);
    return {p.Left, p.Top, width, height};
}

std::optional<std::size_t> Find(const std::vector<TBoardScreen>& screens, const std::string& name)
{
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].Name == name)
            return i;
    return std::nullopt;
}

} // namespace

TBoardPlace PlaceBoard(const std::optional<TBoardPlace>& stored, const std::vector<TBoardScreen>& screens,
                       std::size_t primary, std::size_t mainScreen)
{
    if (screens.empty())
        return stored.value_or(TBoardPlace{{}, {0, 0, 640, 360}, false});
    primary = std::min(primary, screens.size() - 1);
    mainScreen = std::min(mainScreen, screens.size() - 1);
    if (!stored) {
        const TBoardScreen& s = screens[mainScreen];
        return {s.Name, FirstPlace(s.Area), false};
    }
    if (const std::optional<std::size_t> there = Find(screens, stored->Screen))
        return {stored->Screen, OnScreen(stored->Normal, screens[*there].Area), stored->Full};
    // Its screen has gone: where the user sees it, and not over everything.
    const TBoardScreen& s = screens[primary];
    return {s.Name, Centred(stored->Normal.Width, stored->Normal.Height, s.Area), false};
}

TBoardPlace PlaceBoardFullOn(const std::optional<TBoardPlace>& stored, const std::vector<TBoardScreen>& screens,
                             std::size_t screen)
{
    if (screens.empty())
        return {{}, stored ? stored->Normal : TScreenRect{0, 0, 640, 360}, true};
    const TBoardScreen& s = screens[std::min(screen, screens.size() - 1)];
    const TScreenRect normal = stored && stored->Screen == s.Name ? OnScreen(stored->Normal, s.Area)
                                                                  : FirstPlace(s.Area);
    return {s.Name, normal, true};
}
