#pragma once

#include "net/MqttPayloads.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

// One counting event waiting for the broker to take it.
struct TOutboxEvent {
    std::uint64_t Seq = 0;
    std::int32_t Count = 0;
    std::string Word;
    TWallTime Time;
};

// Events kept on disk until the broker acknowledges them, in the order they
// happened, with sequence numbers that go up by one per event and carry on
// across restarts.
//
// The file is a journal of lines, appended to and flushed to the disk line by
// line: "E <seq> <count> <epoch> <offset> <word>" for an event, "A <seq>" when
// every event up to <seq> has gone (acknowledged, or dropped because the
// outbox was full), and "N <seq>", the next sequence number, first in a
// compacted file. When the journal holds more finished lines than waiting
// events it is replaced whole (written beside it and renamed over it), so a
// crash leaves the old journal or the new one. A line cut short by a crash is
// dropped when the file is opened. Not thread-safe: the owner serialises.
class TOutbox {
public:
    // At least a week of events at one event a second.
    static constexpr std::size_t DefaultCapacity = std::size_t{7} * 24 * 3600;

    explicit TOutbox(std::filesystem::path file, std::size_t capacity = DefaultCapacity);
    ~TOutbox();
    TOutbox(const TOutbox&) = delete;
    TOutbox& operator=(const TOutbox&) = delete;

    // Adds an event with the next sequence number and returns that number.
    // With the outbox full the oldest event is dropped first; OnDropped is
    // told once for each run of drops (until the outbox empties again below
    // its capacity), with the number dropped so far in that run.
    std::uint64_t Append(std::int32_t count, const std::string& word, const TWallTime& time);

    // The waiting events: oldest first, consecutive sequence numbers.
    std::size_t Size() const { return events_.size(); }
    bool Empty() const { return events_.empty(); }
    const TOutboxEvent& At(std::size_t i) const { return events_[i]; }
    std::uint64_t FirstSeq() const { return events_.empty() ? nextSeq_ : events_.front().Seq; }
    std::uint64_t NextSeq() const { return nextSeq_; }

    // Removes every waiting event with a sequence number up to `seq`.
    void RemoveThrough(std::uint64_t seq);

    // False when the journal could not be written: the events are still kept
    // in memory, and writing is tried again with the next change.
    bool Healthy() const { return healthy_; }
    std::uint64_t Dropped() const { return dropped_; }
    std::function<void(std::uint64_t dropped)> OnDropped;

    const std::filesystem::path& File() const { return file_; }

private:
    void Load();
    bool AppendLine(const std::string& line, bool sync);
    bool Compact();
    std::string EventLine(const TOutboxEvent& e) const;

    std::filesystem::path file_;
    std::size_t capacity_;
    std::deque<TOutboxEvent> events_;
    std::uint64_t nextSeq_ = 1;
    std::size_t finishedLines_ = 0; // lines in the journal that no longer count
    std::FILE* journal_ = nullptr;
    bool healthy_ = true;
    bool dropping_ = false;
    std::uint64_t dropped_ = 0;
};
