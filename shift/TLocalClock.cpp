#include "shift/TLocalClock.h"

#include <algorithm>

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

TLocalClock::TLocalClock(TUtcNow now, TOffsetAt offsetAt)
    : now_(std::move(now))
    , offsetAt_(std::move(offsetAt))
{
}

std::int64_t TLocalClock::LocalMs(std::int64_t utcMs) const
{
    return utcMs + std::int64_t{OffsetAt(utcMs)} * 1000;
}

std::int64_t TLocalClock::UtcMs(std::int64_t localMs) const
{
    // The offsets a day before and a day after: around a change they are
    // the offsets on either side of it, elsewhere the same.
    const std::int64_t before = localMs - std::int64_t{OffsetAt(localMs - DayMs)} * 1000;
    const std::int64_t after = localMs - std::int64_t{OffsetAt(localMs + DayMs)} * 1000;
    const bool beforeHolds = LocalMs(before) == localMs;
    const bool afterHolds = LocalMs(after) == localMs;
    if (beforeHolds && afterHolds)
        return std::max(before, after);
    if (afterHolds)
        return after;
    return before; // it holds, or the time was skipped
}

std::int64_t TLocalClock::LocalDay(std::int64_t utcMs) const
{
    return FloorDiv(LocalMs(utcMs), DayMs);
}
