#pragma once

#include "counting/CountObserver.h"
#include "record/RecordTypes.h"

#include <QtCore/QTimeZone>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

// The current time as milliseconds since the epoch, UTC.
using TUtcClock = std::function<std::int64_t()>;
std::int64_t SystemUtcMs();

// Keeps in memory what counting does, minute by minute: the pieces, the time
// a run went on, every protocol event and the stoppages, until they are taken
// to be written. A piece costs a clock reading and an addition.
class TShiftRecorder final : public ICountObserver {
public:
    explicit TShiftRecorder(TUtcClock clock = SystemUtcMs, QTimeZone zone = QTimeZone::systemTimeZone());

    void OnPiece(std::int32_t count, std::uint32_t tick) override;
    void OnRunChanged(bool running, std::int32_t count) override;
    void OnCountSet(std::int32_t count) override;
    void OnEvent(const std::string& word, std::int32_t count) override;

    // A stoppage was noticed: it began at the last piece of the run, or at
    // its start if no piece came yet. It ends at the next piece or the stop.
    void StoppageBegan();
    bool InStoppage() const { return openStoppage_.has_value(); }
    bool Running() const { return running_; }

    // Everything recorded since the last take, with the running time up to
    // now; the recorder starts over empty.
    TRecordBatch TakePending();
    // A batch that could not be written goes back, to be written with the next.
    void PutBack(TRecordBatch batch);
    // What is pending now (running time up to now), without taking it.
    TRecordBatch PeekPending();

    // Told when the first thing is recorded after a take.
    std::function<void()> OnPending;
    // Told when what is recorded should be written soon: a stop or a reset.
    std::function<void()> OnWriteWanted;

    std::int32_t OffsetAt(std::int64_t utcMs) const;
    std::int64_t Now() const { return clock_(); }

private:
    TMinuteRecord& MinuteAt(std::int64_t utcMs);
    void Accrue(std::int64_t now);
    void EndStoppage(std::int64_t now);
    void NoteStoppage(const TStoppageRecord& s);
    void Touched();

    TUtcClock clock_;
    QTimeZone zone_;
    std::map<std::int64_t, TMinuteRecord> minutes_;
    std::vector<TEventRecord> events_;
    std::vector<TStoppageRecord> stoppages_;
    TMinuteRecord* lastMinute_ = nullptr; // the minute of the last piece
    bool running_ = false;
    bool attached_ = false;
    bool pending_ = false;
    std::int64_t accruedTo_ = 0;  // running time is counted up to here
    std::int64_t lastMark_ = 0;   // last piece, or start of the run
    std::optional<TStoppageRecord> openStoppage_;
};
