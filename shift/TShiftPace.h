#pragma once

// The pace of the shift in progress: the pieces counted in it, the pieces
// its target expects by now (the target spread evenly over the shift's
// planned time, which a change of daylight-saving time makes an hour shorter
// or longer) and the difference, ahead or behind. It hears the counting
// through the observer seam and keeps this shift's count itself, so it works
// with or without the shift record; the record, where there is one, can tell
// it the pieces counted before the program started (Seed).

#include "counting/CountObserver.h"
#include "shift/TLocalClock.h"
#include "shift/TShiftTargets.h"
#include "shift/TShiftTimes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A shift of the plan on a given day, and how far it has come.
struct TShiftState {
    std::size_t Index = 0;       // of the plan's shifts, 0 the earliest start
    std::string Name;            // "06:00-14:00"
    std::int64_t BeginUtcMs = 0; // its planned start
    std::int64_t EndUtcMs = 0;   // the next shift's start
    std::int64_t NowUtcMs = 0;   // when this state was taken
    std::int64_t Count = 0;      // pieces counted in it
    std::optional<std::int32_t> Target;
    // Pieces the target expects by now: Target x (now - begin) / (end -
    // begin), rounded down; 0 without a target.
    std::int64_t Expected = 0;

    // Ahead (above 0) or behind (below 0); 0 without a target.
    std::int64_t Difference() const { return Target ? Count - Expected : 0; }
};

class TShiftPace final : public ICountObserver {
public:
    TShiftPace(TShiftTimes times, TShiftTargets targets, TLocalClock clock);

    // A new plan. The shift in progress keeps its count when it begins at
    // the same moment under the new plan; otherwise its count starts at 0.
    void SetTimes(TShiftTimes times);
    void SetTargets(TShiftTargets targets);
    const TShiftTimes& Times() const { return times_; }
    const TShiftTargets& Targets() const { return targets_; }
    const TLocalClock& Clock() const { return clock_; }

    // The shift in progress now; a shift that has ended gives way to the
    // next one, whose count starts at 0.
    TShiftState Now();
    // The moment the state changes next without a piece: the expected count's
    // next step, or the end of the shift.
    std::int64_t NextChangeUtcMs();

    // Pieces a target of `target` expects by `nowUtcMs` of a shift from
    // `beginUtcMs` to `endUtcMs`: spread evenly, rounded down; all of them
    // once the shift has ended, none before it began.
    static std::int64_t ExpectedBy(std::int32_t target, std::int64_t beginUtcMs, std::int64_t endUtcMs,
                                   std::int64_t nowUtcMs);

    // The shift that holds the moment `utcMs`, with its planned span.
    TShiftState ShiftAt(std::int64_t utcMs) const;
    // Pieces counted in the shift that began at `beginUtcMs`, as the record
    // has them: taken when that shift is still in progress.
    void Seed(std::int64_t beginUtcMs, std::int64_t pieces);

    void OnPiece(std::int32_t count, std::uint32_t tick) override;

private:
    // Moves on to the shift that holds `nowUtcMs` when the present one ended.
    void Roll(std::int64_t nowUtcMs);

    TShiftTimes times_;
    TShiftTargets targets_;
    TLocalClock clock_;
    TShiftState current_;
};
