#pragma once

#include "record/RecordSource.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <algorithm>

// Minutes and stoppages in memory, for the readers of the record.
class TMemorySource final : public IRecordSource {
public:
    std::vector<TMinuteRecord> minutes;
    std::vector<TStoppageRecord> stoppages;

    // A minute of `zone`'s local time with its offset at that moment.
    void Add(const QDateTime& local, std::int64_t pieces, std::int64_t runningMs = 60000)
    {
        const std::int64_t ms = local.toMSecsSinceEpoch();
        minutes.push_back({ms / 60000, local.offsetFromUtc(), pieces, runningMs});
        std::sort(minutes.begin(), minutes.end(),
                  [](const TMinuteRecord& a, const TMinuteRecord& b) { return a.UtcMinute < b.UtcMinute; });
    }

    std::vector<TMinuteRecord> Minutes(std::int64_t from, std::int64_t to) override
    {
        std::vector<TMinuteRecord> out;
        for (const TMinuteRecord& m : minutes)
            if (m.UtcMinute >= from && m.UtcMinute < to)
                out.push_back(m);
        return out;
    }
    std::vector<TStoppageRecord> Stoppages(std::int64_t from, std::int64_t to) override
    {
        std::vector<TStoppageRecord> out;
        for (const TStoppageRecord& s : stoppages)
            if (s.BeginUtcMs < to && (s.EndUtcMs == TStoppageRecord::Open || s.EndUtcMs > from))
                out.push_back(s);
        return out;
    }
};
