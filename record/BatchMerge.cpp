/*
 * Merges parts of the record. Minute increments are summed by UtcMinute, a span replaces the
 * stored span with the same beginning, and events are appended. Both helpers filter extra by a
 * range and leave rows sorted by time. MergeBatch passes the full int64 range, so nothing is
 * filtered out.
 */
#include "record/BatchMerge.h"

#include <algorithm>
#include <limits>
#include <map>

void AddMinutes(std::vector<TMinuteRecord>& rows, const std::vector<TMinuteRecord>& extra, std::int64_t fromMinute,
                std::int64_t toMinute)
{
    // The map sums duplicates within extra first: two entries for one minute with 3 and 2 pieces
    // become one entry with 5. The OffsetSeconds of the first entry is kept.
    std::map<std::int64_t, TMinuteRecord> added;
    for (const TMinuteRecord& m : extra) {
        if (m.UtcMinute < fromMinute || m.UtcMinute >= toMinute)
            continue;
        auto [it, fresh] = added.try_emplace(m.UtcMinute, m);
        if (!fresh) {
            it->second.Pieces += m.Pieces;
            it->second.RunningMs += m.RunningMs;
        }
    }
    if (added.empty())
        return;
    // Matched entries are erased, so only minutes that are new to rows are appended below. If rows
    // holds a minute twice, only the first copy receives the increment.
    for (TMinuteRecord& m : rows) {
        if (auto it = added.find(m.UtcMinute); it != added.end()) {
            m.Pieces += it->second.Pieces;
            m.RunningMs += it->second.RunningMs;
            added.erase(it);
        }
    }
    for (auto& [key, m] : added)
        rows.push_back(m);
    std::sort(rows.begin(), rows.end(),
              [](const TMinuteRecord& a, const TMinuteRecord& b) { return a.UtcMinute < b.UtcMinute; });
}

void AddSpans(std::vector<TStoppageRecord>& rows, const std::vector<TStoppageRecord>& extra, std::int64_t fromMs,
              std::int64_t toMs)
{
    for (const TStoppageRecord& s : extra) {
        // An open span (EndUtcMs == Open) reaches indefinitely, so only its beginning is tested.
        // Any other span is kept if it begins before toMs and ends after fromMs.
        if (s.BeginUtcMs >= toMs || (s.EndUtcMs != TStoppageRecord::Open && s.EndUtcMs <= fromMs))
            continue;
        auto same = std::find_if(rows.begin(), rows.end(),
                                 [&](const TStoppageRecord& o) { return o.BeginUtcMs == s.BeginUtcMs; });
        // The whole record is replaced, end and offset included; a span that now has an end
        // replaces its open state.
        if (same != rows.end())
            *same = s;
        else
            rows.push_back(s);
    }
    std::sort(rows.begin(), rows.end(),
              [](const TStoppageRecord& a, const TStoppageRecord& b) { return a.BeginUtcMs < b.BeginUtcMs; });
}

void MergeBatch(TRecordBatch& earlier, const TRecordBatch& later)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    AddMinutes(earlier.Minutes, later.Minutes, lowest, highest);
    // Events are appended in order without any check for duplicates.
    earlier.Events.insert(earlier.Events.end(), later.Events.begin(), later.Events.end());
    AddSpans(earlier.Stoppages, later.Stoppages, lowest, highest);
    AddSpans(earlier.Losses, later.Losses, lowest, highest);
}
