/*
 * Threads that used Qt may end here; there is nothing to wait for.
 */
#include "platform/threads/ThreadEnd.h"

bool ThreadsThatUsedQtMayEnd()
{
    return true;
}

void SleepUntilTheProcessEnds()
{
}
