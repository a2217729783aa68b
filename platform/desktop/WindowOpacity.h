#pragma once

// What the window system keeps of a top-level window's translucency once the
// window is opaque again. Setting full opacity through the toolkit leaves on
// X11 the window's _NET_WM_WINDOW_OPACITY property in place (at full), so a
// compositor goes on treating the window as one to blend; on Windows full
// opacity already takes the layered style away, and nothing is left.

#include <cstdint>

// Removes what is left of the opacity of window `window` (its native id) on
// the display connection `display` (on X11 an Xlib Display*; unused
// elsewhere). True when nothing of it is left.
bool RemoveWindowOpacity(void* display, std::uintptr_t window);
