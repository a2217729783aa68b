#pragma once

// The wall clock as the shifts see it: the present as milliseconds since the
// epoch (UTC), and the local offset from UTC at any moment, both injected, so
// that a plan's local times ("06:00 on the 29th of March") become moments
// with the daylight-saving changes of the place where the line runs.

#include <cstdint>
#include <functional>

class TLocalClock {
public:
    using TUtcNow = std::function<std::int64_t()>;
    // Local time minus UTC, in seconds, at a moment given in UTC milliseconds.
    using TOffsetAt = std::function<std::int32_t(std::int64_t utcMs)>;

    static constexpr std::int64_t DayMs = 86400000;

    TLocalClock(TUtcNow now, TOffsetAt offsetAt);

    std::int64_t NowUtcMs() const { return now_(); }
    std::int32_t OffsetAt(std::int64_t utcMs) const { return offsetAt_(utcMs); }
    // The local wall-clock time of a moment, as milliseconds since the
    // local epoch.
    std::int64_t LocalMs(std::int64_t utcMs) const;
    // The moment a local wall-clock time names. A time the clock skips (the
    // hour lost in spring) is read with the offset before the change, so it
    // lands that much after the change; a time that comes twice (the hour
    // repeated in autumn) is its second coming, in standard time, as the
    // history's days have it.
    std::int64_t UtcMs(std::int64_t localMs) const;
    // The local day (days since the local epoch) of a moment.
    std::int64_t LocalDay(std::int64_t utcMs) const;

private:
    TUtcNow now_;
    TOffsetAt offsetAt_;
};
