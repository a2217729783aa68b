/*
 * Keeps minute, stoppage and loss records in plain vectors and answers the IRecordSource range
 * queries from them. Add turns a local QDateTime into a UTC minute index with the offset at that
 * moment, then re-sorts, so Minutes returns records in UtcMinute order. Minutes filters minute
 * indexes by a half-open range. Stoppages and Losses keep each millisecond span that overlaps the
 * range, and an open span counts as still going on.
 */
#pragma once

#include "record/RecordSource.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <algorithm>

// Minutes, stoppages and losses in memory, for the readers of the record.
class TMemorySource final : public IRecordSource {
public:
    std::vector<TMinuteRecord> minutes;
    std::vector<TStoppageRecord> stoppages;
    std::vector<TLossRecord> losses;

    // A minute of `zone`'s local time with its offset at that moment.
    void Add(const QDateTime& local, std::int64_t pieces, std::int64_t runningMs = 60000)
    {
        const std::int64_t ms = local.toMSecsSinceEpoch();
        // Example: 120000 ms since the epoch gives minute 2. Two Adds for the same minute stay as
        // two records, because the sort orders them but does not merge them.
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
        return Overlapping(stoppages, from, to);
    }
    std::vector<TLossRecord> Losses(std::int64_t from, std::int64_t to) override
    {
        return Overlapping(losses, from, to);
    }

private:
    static std::vector<TStoppageRecord> Overlapping(const std::vector<TStoppageRecord>& spans, std::int64_t from,
                                                    std::int64_t to)
    {
        std::vector<TStoppageRecord> out;
        // A span is kept if it begins before `to` and is either open or ends after `from`. So {10,
        // 20} is left out for from = 20 but kept for from = 19.
        for (const TStoppageRecord& s : spans)
            if (s.BeginUtcMs < to && (s.EndUtcMs == TStoppageRecord::Open || s.EndUtcMs > from))
                out.push_back(s);
        return out;
    }
};
