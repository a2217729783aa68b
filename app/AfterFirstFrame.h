#pragma once

#include <functional>

class QWidget;

// Runs `work` once, right after `window` has painted its first frame (or
// after `fallbackMs` should it never paint), on the user-interface thread.
// What the window does not need to show itself can so wait until it is seen.
void AfterFirstFrame(QWidget* window, std::function<void()> work, int fallbackMs = 1000);
