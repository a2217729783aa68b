#include "platform/desktop/WindowOpacity.h"

bool RemoveWindowOpacity(void*, std::uintptr_t)
{
    // Full opacity has taken the layered style away already.
    return true;
}
