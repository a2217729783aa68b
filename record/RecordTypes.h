#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the shift record keeps. Times are UTC (milliseconds or minutes since
// 1970-01-01 00:00 UTC) with the local offset from UTC, in seconds, that held
// at that moment, so that a change of daylight-saving time or of time zone
// neither merges nor loses minutes.

// One minute of counting.
struct TMinuteRecord {
    std::int64_t UtcMinute = 0;     // minutes since the epoch, UTC
    std::int32_t OffsetSeconds = 0; // local time - UTC at that minute
    std::int64_t Pieces = 0;
    std::int64_t RunningMs = 0; // milliseconds of the minute a run went on
    bool operator==(const TMinuteRecord&) const = default;
};

// One line of the protocol.
struct TEventRecord {
    std::int64_t UtcMs = 0;
    std::int32_t OffsetSeconds = 0;
    std::string Word;
    std::int32_t Count = 0;
    bool operator==(const TEventRecord&) const = default;
};

// A time while a run went on and no piece came: from the last piece (or the
// start of the run) to the next piece (or the end of the run).
struct TStoppageRecord {
    static constexpr std::int64_t Open = -1;
    std::int64_t BeginUtcMs = 0;
    std::int64_t EndUtcMs = Open;   // Open while it lasts
    std::int32_t OffsetSeconds = 0; // at its beginning
    bool operator==(const TStoppageRecord&) const = default;
};

// A time while a run went on and its port was lost (the device gone): from
// the loss (or the start of the run) to the port's return (or the end of the
// run). Kept apart from the stoppages, which it never overlaps.
using TLossRecord = TStoppageRecord;

// What was recorded since the last write: the minutes' increments, the new
// events and the stoppages and losses begun or ended.
struct TRecordBatch {
    std::vector<TMinuteRecord> Minutes; // increments, to add to what is stored
    std::vector<TEventRecord> Events;
    std::vector<TStoppageRecord> Stoppages; // replace those with the same beginning
    std::vector<TLossRecord> Losses;        // likewise
    bool Empty() const { return Minutes.empty() && Events.empty() && Stoppages.empty() && Losses.empty(); }
};
