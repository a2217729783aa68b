/*
 * Threads that used Qt never return here; they sleep until the process exits.
 */
#include "platform/threads/ThreadEnd.h"

#include <windows.h>

bool ThreadsThatUsedQtMayEnd()
{
    return false;
}

void SleepUntilTheProcessEnds()
{
    for (;;)
        ::Sleep(INFINITE);
}
