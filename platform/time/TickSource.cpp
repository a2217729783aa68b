/*
 * Supplies the process-wide 32-bit millisecond tick source, either GetTickCount or the steady
 * clock, behind a pointer that can be replaced.
 */
#include "platform/time/TickSource.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#endif

std::uint32_t TSystemTickSource::GetTickCount()
{
#ifdef _WIN32
    return ::GetTickCount();
#else
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Only the low 32 bits are kept, so the count wraps roughly every 49.7 days.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
#endif
}

namespace {
TSystemTickSource g_system;
ITickSource* g_current = &g_system;
} // namespace

ITickSource& Ticks()
{
    return *g_current;
}
void SetTicks(ITickSource* source)
{
    // A null argument restores the system source.
    g_current = source ? source : &g_system;
}
