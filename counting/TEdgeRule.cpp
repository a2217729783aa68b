#include "counting/TEdgeRule.h"

#include "platform/serial/SerialDevice.h"

bool TEdgeRule::Take(std::uint32_t M, std::uint32_t tick, std::int32_t edgeMode, std::int32_t debounceMs)
{
    if (M == LastModemStatus)
        return false;
    LastModemStatus = M;
    const bool dsrOn = (M & MS_DSR_ON) != 0;
    if (!((edgeMode == 0 && dsrOn) || (edgeMode == 1 && !dsrOn))) {
        FLastReleaseEdge = tick;
        return false;
    }
    if (debounceMs > 0) {
        // The contact chatters: an edge sooner than the debounce time after
        // the last counted one, or one whose release was taken in the same
        // millisecond (a bounce the watcher took late, with the bounces
        // before it).
        if (FLastCountedEdge && tick - *FLastCountedEdge < static_cast<std::uint32_t>(debounceMs)) // wraps
            return false;
        if (FLastReleaseEdge && *FLastReleaseEdge == tick)
            return false;
    }
    FLastCountedEdge = tick;
    return true;
}
