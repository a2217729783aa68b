#pragma once

#include "record/RecordTypes.h"

#include <cstdint>
#include <vector>

// Putting parts of the record together: what is stored with what is still on
// its way to the disk, and a batch that could not be written with the next.

// Adds `later` to `earlier` as if both had been recorded as one batch: the
// minutes add up, the events follow, and a later state of a stoppage or a
// loss replaces the earlier one.
void MergeBatch(TRecordBatch& earlier, const TRecordBatch& later);

// Adds the minutes of `extra` with fromMinute <= UtcMinute < toMinute to
// `rows`; the rows are in time order afterwards.
void AddMinutes(std::vector<TMinuteRecord>& rows, const std::vector<TMinuteRecord>& extra, std::int64_t fromMinute,
                std::int64_t toMinute);

// Puts the spans (stoppages or losses) of `extra` that overlap [fromMs, toMs)
// into `rows`, each in place of one with the same beginning; the rows are in
// time order afterwards.
void AddSpans(std::vector<TStoppageRecord>& rows, const std::vector<TStoppageRecord>& extra, std::int64_t fromMs,
              std::int64_t toMs);
