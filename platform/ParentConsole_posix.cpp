/*
 * On POSIX builds UseParentConsole is an empty function and does nothing.
 */
#include "platform/ParentConsole.h"

void UseParentConsole()
{
}
