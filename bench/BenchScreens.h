#pragma once

class QScreen;

// Before the application object exists: unless a platform was chosen, run
// headless on two screens, the first at device pixel ratio 1, the second at 2.
void UseBenchScreens();

// The screen of that device pixel ratio (1 or 2); the primary screen when
// there is no such screen.
QScreen* BenchScreen(int devicePixelRatio);
