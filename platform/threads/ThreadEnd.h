#pragma once

// How a thread of our own that used Qt ends.
//
// On Windows (MinGW's runtime) a thread's end runs the thread-local
// destructors of Qt's DLLs, and after a thread used Qt SQL one of them
// crashes there now and then. Such a thread is therefore not ended on
// Windows: once its work is done it sleeps until the process ends, which
// takes it without those destructors. Elsewhere it ends as usual.

// Whether a thread that used Qt may return from its function.
bool ThreadsThatUsedQtMayEnd();

// Sleeps until the process ends (Windows); returns at once elsewhere.
void SleepUntilTheProcessEnds();
