#pragma once

#include "net/MqttPayloads.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class TAppendFile;

// One counting event waiting for the broker to take it.
struct TOutboxEvent {
    std::uint64_t Seq = 0;
    std::int32_t Count = 0;
    std::string Word;
    TWallTime Time;
    // The identity of the start that numbered the event, for an event whose
    // number could be kept nowhere (see TMqttClient); 0, which no start has,
    // for the others. (A full outbox holds 604,800 events: every byte here
    // counts 0.6 MB.)
    std::uint64_t Run = 0;
};

// Events kept on disk until the broker acknowledges them, in the order they
// happened, with sequence numbers that go up by one per event and carry on
// across restarts.
//
// The file is a journal of lines, appended to and flushed to the disk line by
// line: "E <seq> <count> <epoch> <offset> <word>" for an event ("R <seq>
// <run> <count> ..." for one that carries its start's identity), "A <seq>"
// when every event up to <seq> has gone (acknowledged, or dropped because the
// outbox was full), and "N <seq>", the next sequence number, first in a
// compacted file. When the journal holds more finished lines than waiting
// events it is replaced whole (written beside it and renamed over it), so a
// crash leaves the old journal or the new one. Only a regular file (or a link
// to one) is ever written. A line cut short by a crash is dropped when the
// file is opened.
//
// A damaged journal (lines that cannot be read, event numbers with gaps,
// repeated, going back, or past MaxSeq) loses no event that can be read: the
// waiting events are kept in their order and numbered anew above the highest
// number the journal and the caller know to be used, and Damage() says so.
// Not thread-safe: the owner serialises.
class TOutbox {
public:
    // At least a week of events at one event a second.
    static constexpr std::size_t DefaultCapacity = std::size_t{7} * 24 * 3600;
    // Numbers run from 1 to 2^53, the largest integer that every JSON reader
    // takes exactly (reached after 285,000 years at 1,000 events a second); a
    // larger one in a journal is damage.
    static constexpr std::uint64_t MaxSeq = std::uint64_t{1} << 53;

    // `usedThrough`: the highest number an earlier run is known to have
    // given, as kept outside the journal (0: none); no event gets it or a
    // lower one again.
    explicit TOutbox(std::filesystem::path file, std::size_t capacity = DefaultCapacity, std::uint64_t usedThrough = 0);
    ~TOutbox();
    TOutbox(const TOutbox&) = delete;
    TOutbox& operator=(const TOutbox&) = delete;

    // Adds an event with the next sequence number and returns that number.
    // With the outbox full the oldest event is dropped first; OnDropped is
    // told once for each run of drops (until the outbox empties again below
    // its capacity), with the number dropped so far in that run.
    std::uint64_t Append(std::int32_t count, const std::string& word, const TWallTime& time);
    // Whether the journal took the last event appended (and with it its number).
    bool LastKept() const { return lastKept_; }
    // Gives the newest event the identity of the start that numbered it (not 0).
    void SetNewestRun(std::uint64_t run);

    // The waiting events: oldest first, consecutive sequence numbers.
    std::size_t Size() const { return events_.size(); }
    bool Empty() const { return events_.empty(); }
    const TOutboxEvent& At(std::size_t i) const { return events_[i]; }
    // The waiting event of that number, or null.
    const TOutboxEvent* Find(std::uint64_t seq) const;
    std::uint64_t FirstSeq() const { return events_.empty() ? nextSeq_ : events_.front().Seq; }
    std::uint64_t NextSeq() const { return nextSeq_; }
    // The highest number given so far, 0 for none.
    std::uint64_t HighestSeq() const { return nextSeq_ - 1; }

    // Removes every waiting event with a sequence number up to `seq`.
    void RemoveThrough(std::uint64_t seq);

    // False when the journal could not be written: the events are still kept
    // in memory, and writing is tried again with the next change (unless the
    // journal could not be read: then it is left as it is).
    bool Healthy() const { return healthy_; }
    // What was wrong with the journal when it was opened; empty when nothing.
    const std::string& Damage() const { return damage_; }
    std::uint64_t Dropped() const { return dropped_; }
    std::function<void(std::uint64_t dropped)> OnDropped;

    const std::filesystem::path& File() const { return file_; }

private:
    void Load(std::uint64_t usedThrough);
    void Parse(const std::string& content, std::uint64_t usedThrough);
    bool AppendLine(const std::string& line, bool sync);
    bool Compact();
    static std::string EventLine(const TOutboxEvent& e);

    std::filesystem::path file_;
    std::size_t capacity_;
    std::deque<TOutboxEvent> events_;
    std::uint64_t nextSeq_ = 1;
    std::size_t finishedLines_ = 0; // lines in the journal that no longer count
    std::unique_ptr<TAppendFile> journal_;
    bool healthy_ = true;
    bool leftAlone_ = false; // the journal could not be read: never written
    bool lastKept_ = true;
    bool dropping_ = false;
    std::uint64_t dropped_ = 0;
    std::string damage_;
};
