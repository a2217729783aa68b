/*
 * Both calls do nothing: POSIX streams need no attaching or mode change.
 */
#include "platform/desktop/ParentConsole.h"

void UseParentConsole()
{
}

void UseBinaryStandardOutput()
{
}
