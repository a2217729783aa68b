#pragma once

#include "record/RecordTypes.h"

#include <cstdint>
#include <vector>

// Where recorded minutes and stoppages can be read from.
class IRecordSource {
public:
    virtual ~IRecordSource() = default;
    // Minutes with fromMinute <= UtcMinute < toMinute, in time order.
    virtual std::vector<TMinuteRecord> Minutes(std::int64_t fromMinute, std::int64_t toMinute) = 0;
    // Stoppages that overlap [fromMs, toMs), in time order; an open one
    // overlaps everything after its beginning.
    virtual std::vector<TStoppageRecord> Stoppages(std::int64_t fromMs, std::int64_t toMs) = 0;
    // Losses of the port, likewise; none from a source that keeps none.
    virtual std::vector<TLossRecord> Losses(std::int64_t fromMs, std::int64_t toMs)
    {
        (void)fromMs, (void)toMs;
        return {};
    }
};
