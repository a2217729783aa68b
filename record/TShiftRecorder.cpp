#include "record/TShiftRecorder.h"

#include <QtCore/QDateTime>

#include <algorithm>

namespace {

constexpr std::int64_t kMinuteMs = 60000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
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

void TShiftRecorder::Accrue(std::int64_t now)
{
    if (!running_ || now <= accruedTo_)
        return;
    std::int64_t t = accruedTo_;
    while (t < now) {
        const std::int64_t minuteEnd = (FloorDiv(t, kMinuteMs) + 1) * kMinuteMs;
        const std::int64_t end = std::min(now, minuteEnd);
        MinuteAt(t).RunningMs += end - t;
        t = end;
    }
    accruedTo_ = now;
    Touched();
}

void TShiftRecorder::OnPiece(std::int32_t, std::uint32_t)
{
    const std::int64_t now = clock_();
    ++MinuteAt(now).Pieces;
    lastMark_ = now;
    if (openStoppage_)
        EndStoppage(now);
    if (!pending_)
        Touched();
}

void TShiftRecorder::NoteStoppage(const TStoppageRecord& s)
{
    // One entry per stoppage: its latest state.
    auto same = std::find_if(stoppages_.begin(), stoppages_.end(),
                             [&](const TStoppageRecord& o) { return o.BeginUtcMs == s.BeginUtcMs; });
    if (same != stoppages_.end())
        *same = s;
    else
        stoppages_.push_back(s);
}

void TShiftRecorder::EndStoppage(std::int64_t now)
{
    openStoppage_->EndUtcMs = now;
    NoteStoppage(*openStoppage_);
    openStoppage_.reset();
    Touched();
}

void TShiftRecorder::OnRunChanged(bool running, std::int32_t)
{
    const std::int64_t now = clock_();
    if (running && !running_) {
        running_ = true;
        accruedTo_ = now;
        lastMark_ = now;
    } else if (!running && running_) {
        Accrue(now);
        running_ = false;
        if (openStoppage_)
            EndStoppage(now);
        if (OnWriteWanted)
            OnWriteWanted();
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
    if (!running_ || openStoppage_)
        return;
    openStoppage_ = TStoppageRecord{lastMark_, TStoppageRecord::Open, OffsetAt(lastMark_)};
    NoteStoppage(*openStoppage_);
    Touched();
}

TRecordBatch TShiftRecorder::PeekPending()
{
    Accrue(clock_());
    TRecordBatch b;
    b.Minutes.reserve(minutes_.size());
    for (const auto& [key, m] : minutes_)
        b.Minutes.push_back(m);
    b.Events = events_;
    b.Stoppages = stoppages_;
    return b;
}

TRecordBatch TShiftRecorder::TakePending()
{
    TRecordBatch b = PeekPending();
    minutes_.clear();
    lastMinute_ = nullptr;
    events_.clear();
    stoppages_.clear();
    pending_ = false;
    return b;
}

void TShiftRecorder::PutBack(TRecordBatch batch)
{
    for (const TMinuteRecord& m : batch.Minutes) {
        auto [it, added] = minutes_.try_emplace(m.UtcMinute, m);
        if (!added) {
            it->second.Pieces += m.Pieces;
            it->second.RunningMs += m.RunningMs;
        }
    }
    events_.insert(events_.begin(), batch.Events.begin(), batch.Events.end());
    // A later state of the same stoppage supersedes the earlier one.
    for (const TStoppageRecord& s : batch.Stoppages) {
        const bool newer = std::any_of(stoppages_.begin(), stoppages_.end(),
                                       [&](const TStoppageRecord& o) { return o.BeginUtcMs == s.BeginUtcMs; });
        if (!newer)
            stoppages_.insert(stoppages_.begin(), s);
    }
    if (!batch.Empty())
        Touched();
}
