#pragma once

// Where the scoreboard's window goes when it opens: on the screen it was on
// last, with its size and full-screen state, where that screen is still
// there; on the primary screen, not full screen, when it has gone (a TV
// switched off); on the main window's screen the first time. Without Qt.

#include "app/mainwindow/WindowPlacement.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A screen: its name and the area windows may take on it.
struct TBoardScreen {
    std::string Name;
    TScreenRect Area;
};

// The board's place: the screen, its normal (not full-screen) geometry, and
// whether it is full screen there.
struct TBoardPlace {
    std::string Screen;
    TScreenRect Normal;
    bool Full = false;
};

// The smallest board; smaller stored sizes grow to it.
constexpr int MinBoardWidth = 320;
constexpr int MinBoardHeight = 180;

// `stored` as kept from the last time, if any; `screens` those attached now,
// `primary` and `mainScreen` indexes into them (the main window's screen).
TBoardPlace PlaceBoard(const std::optional<TBoardPlace>& stored, const std::vector<TBoardScreen>& screens,
                       std::size_t primary, std::size_t mainScreen);

// Full screen on the main window's screen (F11 in the main window), with the
// stored normal geometry where it lies on that screen.
TBoardPlace PlaceBoardFullOn(const std::optional<TBoardPlace>& stored, const std::vector<TBoardScreen>& screens,
                             std::size_t screen);
