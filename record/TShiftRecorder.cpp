/*
 * Books counting callbacks into per-minute records keyed by the UTC minute, plus event records and
 * the states of stoppages and losses. Minutes are placed by the wall clock, but durations come
 * from the tick count. Accrue spreads the ticks since the last look backwards from the wall
 * clock's now, and a span ends at its begin plus the ticks it lasted. TakePending and PeekPending
 * turn this state into a batch, and PutBack merges a failed batch with what came since. Touched
 * reports the first change after each take through OnPending.
 */
#include "record/TShiftRecorder.h"

#include "platform/time/TickSource.h"
#include "record/BatchMerge.h"

#include <QtCore/QDateTime>

#include <algorithm>

namespace {

constexpr std::int64_t kMinuteMs = 60000;

// Rounds toward negative infinity: FloorDiv(-1, 60000) is 0 - 1 = -1, so a moment before the epoch
// lands in minute -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Ticks from `since` to `now` in unsigned 32-bit arithmetic: right across
// the tick count's wrap-around, for spans shorter than 49.7 days (running
// time is booked every few seconds while a run goes on).
std::int64_t TicksSince(std::uint32_t since, std::uint32_t now)
{
    // For example, since 0xFFFFFFF0 and now 0x10 give 0x20, which is 32 ticks.
    return static_cast<std::uint32_t>(now - since);
}

} // namespace

std::int64_t SystemUtcMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

TShiftRecorder::TShiftRecorder(TUtcClock clock, QTimeZone zone)
    : clock_(std::move(clock))
    , zone_(std::move(zone))
{
}

std::int32_t TShiftRecorder::OffsetAt(std::int64_t utcMs) const
{
    return zone_.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc()));
}

TShiftRecorder::TMark TShiftRecorder::Mark() const
{
    return {clock_(), Ticks().GetTickCount()};
}

void TShiftRecorder::Touched()
{
    if (!pending_) {
        pending_ = true;
        if (OnPending)
            OnPending();
    }
}

TMinuteRecord& TShiftRecorder::MinuteAt(std::int64_t utcMs)
{
    const std::int64_t key = FloorDiv(utcMs, kMinuteMs);
    // The cached pointer stays valid because inserting into a std::map moves no nodes; TakePending
    // clears the pointer together with the map.
    if (lastMinute_ && lastMinute_->UtcMinute == key)
        return *lastMinute_;
    auto [it, added] = minutes_.try_emplace(key);
    if (added) {
        it->second.UtcMinute = key;
        it->second.OffsetSeconds = OffsetAt(key * kMinuteMs);
    }
    lastMinute_ = &it->second;
    return it->second;
}

void TShiftRecorder::Accrue()
{
    if (!running_)
        return;
    const TMark now = Mark();
    const std::int64_t elapsed = TicksSince(accruedTick_, now.Tick);
    accruedTick_ = now.Tick;
    // When no ticks have passed, nothing is booked and the recorder is not marked touched.
    if (elapsed == 0)
        return;
    // The time that passed ends now by the wall clock, whatever it said at
    // the last look.
    std::int64_t t = now.UtcMs - elapsed;
    while (t < now.UtcMs) {
        // Splits the time at minute boundaries: 90000 ms ending at 12:01:30 give 60000 to minute
        // 12:00 and 30000 to 12:01.
        const std::int64_t minuteEnd = (FloorDiv(t, kMinuteMs) + 1) * kMinuteMs;
        const std::int64_t end = std::min(now.UtcMs, minuteEnd);
        MinuteAt(t).RunningMs += end - t;
        t = end;
    }
    Touched();
}

void TShiftRecorder::Note(TSpans& spans, const TStoppageRecord& state)
{
    // One entry per span: its latest state.
    auto same = std::find_if(spans.Noted.begin(), spans.Noted.end(),
                             [&](const TStoppageRecord& o) { return o.BeginUtcMs == state.BeginUtcMs; });
    if (same != spans.Noted.end())
        *same = state;
    else
        spans.Noted.push_back(state);
    Touched();
}

void TShiftRecorder::Begin(TSpans& spans, const TMark& begin)
{
    spans.Open = TStoppageRecord{begin.UtcMs, TStoppageRecord::Open, OffsetAt(begin.UtcMs)};
    spans.Since = begin;
    Note(spans, *spans.Open);
}

void TShiftRecorder::End(TSpans& spans, std::uint32_t tick)
{
    if (!spans.Open)
        return;
    // The end is the begin plus the ticks that passed, so a jump of the wall clock during the span
    // does not change its length.
    spans.Open->EndUtcMs = spans.Open->BeginUtcMs + TicksSince(spans.Since.Tick, tick);
    Note(spans, *spans.Open);
    spans.Open.reset();
}

void TShiftRecorder::OnPiece(std::int32_t, std::uint32_t tick)
{
    const std::int64_t now = clock_();
    ++MinuteAt(now).Pieces;
    lastMark_ = {now, tick};
    End(stoppage_, tick);
    if (!pending_)
        Touched();
}

void TShiftRecorder::OnRunChanged(bool running, std::int32_t)
{
    const TMark now = Mark();
    if (running && !running_) {
        running_ = true;
        accruedTick_ = now.Tick;
        // lastMark_ becomes the run's start, so a stoppage noticed before any piece arrives begins
        // here.
        lastMark_ = now;
        if (portLost_)
            Begin(loss_, now);
    } else if (!running && running_) {
        // Accrue runs while running_ is still true, because it books nothing otherwise.
        Accrue();
        running_ = false;
        End(stoppage_, now.Tick);
        End(loss_, now.Tick);
        if (OnWriteWanted)
            OnWriteWanted();
    }
}

void TShiftRecorder::OnPortLost(bool lost)
{
    if (lost == portLost_)
        return;
    portLost_ = lost;
    // While stopped, only the flag changes; a lost port then starts its loss at the next run's
    // start.
    if (!running_)
        return;
    const TMark now = Mark();
    if (lost) {
        End(stoppage_, now.Tick);
        Begin(loss_, now);
    } else {
        End(loss_, now.Tick);
        // A stoppage can only begin once the line is seen again.
        lastMark_ = now;
    }
}

void TShiftRecorder::OnCountSet(std::int32_t)
{
    // The first call tells the count on joining; later ones are resets.
    if (attached_ && OnWriteWanted)
        OnWriteWanted();
    attached_ = true;
}

void TShiftRecorder::OnEvent(const std::string& word, std::int32_t count)
{
    const std::int64_t now = clock_();
    events_.push_back({now, OffsetAt(now), word, count});
    Touched();
}

void TShiftRecorder::StoppageBegan()
{
    if (!running_ || portLost_ || stoppage_.Open)
        return;
    // The stoppage is backdated to lastMark_: the last piece, the run's start or the port's
    // return.
    Begin(stoppage_, lastMark_);
}

TRecordBatch TShiftRecorder::PeekPending()
{
    Accrue();
    TRecordBatch b;
    b.Minutes.reserve(minutes_.size());
    for (const auto& [key, m] : minutes_)
        b.Minutes.push_back(m);
    b.Events = events_;
    b.Stoppages = stoppage_.Noted;
    b.Losses = loss_.Noted;
    return b;
}

TRecordBatch TShiftRecorder::TakePending()
{
    TRecordBatch b = PeekPending();
    // Open spans survive the take; their final state is noted again when End runs.
    minutes_.clear();
    lastMinute_ = nullptr;
    events_.clear();
    stoppage_.Noted.clear();
    loss_.Noted.clear();
    pending_ = false;
    return b;
}

void TShiftRecorder::PutBack(TRecordBatch batch)
{
    if (batch.Empty())
        return;
    // What was recorded since is the later state.
    MergeBatch(batch, TakePending());
    for (const TMinuteRecord& m : batch.Minutes)
        minutes_.emplace(m.UtcMinute, m);
    events_ = std::move(batch.Events);
    stoppage_.Noted = std::move(batch.Stoppages);
    loss_.Noted = std::move(batch.Losses);
    // pending_ was cleared by the take inside MergeBatch's argument, so this fires OnPending again
    // and arms the keeper's timer.
    Touched();
}
