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
// a run went on, every protocol event, the stoppages and the losses of the
// port, until they are taken to be written. A piece costs a clock reading and
// an addition.
//
// Two clocks: the wall clock (UTC) says where things go, the tick count
// (Ticks()) how long they took. Running time, stoppages and losses are
// measured by the tick count, so a jump of the wall clock (set by hand, or
// by NTP after a dead clock battery) books no time that did not pass: the
// time since the last look goes to the minutes just before the wall clock's
// new time, and a stoppage lasts as long as it lasted, from its beginning.
class TShiftRecorder final : public ICountObserver {
public:
    explicit TShiftRecorder(TUtcClock clock = SystemUtcMs, QTimeZone zone = QTimeZone::systemTimeZone());

    void OnPiece(std::int32_t count, std::uint32_t tick) override;
    void OnRunChanged(bool running, std::int32_t count) override;
    void OnCountSet(std::int32_t count) override;
    void OnEvent(const std::string& word, std::int32_t count) override;
    // The time a run goes on while the port is lost is a loss, not a stoppage.
    void OnPortLost(bool lost) override;

    // A stoppage was noticed: it began at the last piece of the run, or at
    // its start (or the port's return) if no piece came since. It ends at
    // the next piece, the stop or the loss of the port.
    void StoppageBegan();
    bool InStoppage() const { return stoppage_.Open.has_value(); }
    bool InLoss() const { return loss_.Open.has_value(); }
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
    // A moment by both clocks.
    struct TMark {
        std::int64_t UtcMs = 0;
        std::uint32_t Tick = 0;
    };
    // A stoppage or a loss: the one going on, and the states to be written.
    struct TSpans {
        std::optional<TStoppageRecord> Open;
        TMark Since; // its beginning
        std::vector<TStoppageRecord> Noted;
    };
    TMark Mark() const;
    TMinuteRecord& MinuteAt(std::int64_t utcMs);
    void Accrue();
    void Begin(TSpans& spans, const TMark& begin);
    // Ends the one going on after the ticks that passed since it began.
    void End(TSpans& spans, std::uint32_t tick);
    void Note(TSpans& spans, const TStoppageRecord& state);
    void Touched();

    TUtcClock clock_;
    QTimeZone zone_;
    std::map<std::int64_t, TMinuteRecord> minutes_;
    std::vector<TEventRecord> events_;
    TMinuteRecord* lastMinute_ = nullptr; // the minute of the last piece
    bool running_ = false;
    bool portLost_ = false;
    bool attached_ = false;
    bool pending_ = false;
    std::uint32_t accruedTick_ = 0; // running time is counted up to this tick
    TMark lastMark_;                // last piece, start of the run, or the port's return
    TSpans stoppage_;
    TSpans loss_;
};
