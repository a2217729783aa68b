#include "shift/TShiftPace.h"

#include <algorithm>

TShiftPace::TShiftPace(TShiftTimes times, TShiftTargets targets, TLocalClock clock)
    : times_(std::move(times))
    , targets_(std::move(targets))
    , clock_(std::move(clock))
{
    current_ = ShiftAt(clock_.NowUtcMs());
}

TShiftState TShiftPace::ShiftAt(std::int64_t utcMs) const
{
    // The latest start at or before the moment, among those of the local day
    // before and of the day itself; the shift ends at the start after it.
    const std::vector<int>& starts = times_.Starts();
    const std::int64_t today = clock_.LocalDay(utcMs);
    const auto startOf = [&](std::int64_t day, std::size_t k) {
        return clock_.UtcMs(day * TLocalClock::DayMs + std::int64_t{starts[k]} * 60000);
    };
    TShiftState s;
    std::int64_t day = today - 1;
    std::size_t index = starts.size() - 1;
    s.BeginUtcMs = startOf(day, index);
    for (std::int64_t d = today - 1; d <= today; ++d)
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const std::int64_t begin = startOf(d, k);
            if (begin <= utcMs && begin >= s.BeginUtcMs) {
                s.BeginUtcMs = begin;
                day = d;
                index = k;
            }
        }
    s.Index = index;
    s.Name = times_.Name(index);
    s.EndUtcMs = index + 1 < starts.size() ? startOf(day, index + 1) : startOf(day + 1, 0);
    s.NowUtcMs = utcMs;
    return s;
}

void TShiftPace::Roll(std::int64_t nowUtcMs)
{
    if (nowUtcMs >= current_.BeginUtcMs && nowUtcMs < current_.EndUtcMs)
        return;
    // A clock set back into an earlier shift starts it over as well.
    current_ = ShiftAt(nowUtcMs);
}

void TShiftPace::SetTimes(TShiftTimes times)
{
    times_ = std::move(times);
    const std::int64_t count = current_.Count;
    const std::int64_t begin = current_.BeginUtcMs;
    current_ = ShiftAt(clock_.NowUtcMs());
    if (current_.BeginUtcMs == begin)
        current_.Count = count;
}

void TShiftPace::SetTargets(TShiftTargets targets)
{
    targets_ = std::move(targets);
}

TShiftState TShiftPace::Now()
{
    const std::int64_t now = clock_.NowUtcMs();
    Roll(now);
    TShiftState s = current_;
    s.NowUtcMs = now;
    s.Target = targets_.For(s.Index);
    if (s.Target)
        s.Expected = ExpectedBy(*s.Target, s.BeginUtcMs, s.EndUtcMs, now);
    return s;
}

std::int64_t TShiftPace::ExpectedBy(std::int32_t target, std::int64_t beginUtcMs, std::int64_t endUtcMs,
                                    std::int64_t nowUtcMs)
{
    // At most 2^31 - 1 pieces times a span of a day and an hour in
    // milliseconds: within 64 bits.
    const std::int64_t span = endUtcMs - beginUtcMs;
    if (target <= 0 || span <= 0 || nowUtcMs >= endUtcMs)
        return std::max(target, 0);
    const std::int64_t elapsed = std::max<std::int64_t>(nowUtcMs - beginUtcMs, 0);
    return std::int64_t{target} * elapsed / span;
}

std::int64_t TShiftPace::NextChangeUtcMs()
{
    const TShiftState s = Now();
    if (!s.Target || s.Expected >= *s.Target)
        return s.EndUtcMs;
    // The first moment at which Target x elapsed / span reaches Expected + 1.
    const std::int64_t span = s.EndUtcMs - s.BeginUtcMs;
    const std::int64_t need = (s.Expected + 1) * span;
    const std::int64_t elapsed = (need + *s.Target - 1) / *s.Target;
    return std::min(s.BeginUtcMs + elapsed, s.EndUtcMs);
}

void TShiftPace::Seed(std::int64_t beginUtcMs, std::int64_t pieces)
{
    Roll(clock_.NowUtcMs());
    if (beginUtcMs == current_.BeginUtcMs)
        current_.Count = std::max<std::int64_t>(pieces, 0);
}

void TShiftPace::OnPiece(std::int32_t, std::uint32_t)
{
    Roll(clock_.NowUtcMs());
    ++current_.Count;
}
