/*
 * Raises the calling thread to time-critical priority; true when Windows accepts it.
 */
#include "platform/serial/WatcherPriority.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

bool RaiseWatcherPriority()
{
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != 0;
}
