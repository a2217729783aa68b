#pragma once

// The pieces a shift is meant to make: one target for every shift (the
// setting Target) and, in a value of its own (ShiftTargets), a list with one
// entry per shift in the order of their starts ("500,450,300"). An entry of
// the list that is empty, 0 or missing takes the common target. A target of
// 0, below 0 or beyond 2^31 - 1 counts as missing: that shift has none.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TShiftTargets {
public:
    using TTarget = std::optional<std::int32_t>;
    static constexpr std::int64_t Largest = 2147483647; // 2^31 - 1

    TShiftTargets() = default;
    TShiftTargets(TTarget all, std::vector<TTarget> perShift);

    // A stored or typed target: 1 .. Largest, else missing.
    static TTarget Valid(std::int64_t target);
    // The list of `text`, or none when an entry is not a whole number from
    // 0 to Largest (then `wrong`, when given, names it). Blanks around an
    // entry are ignored; an empty entry is missing.
    static std::optional<std::vector<TTarget>> ParseList(std::string_view text, std::string* wrong = nullptr);
    // The list as the setting writes it: missing entries empty, trailing ones left out.
    static std::string ListText(const std::vector<TTarget>& perShift);

    // The target of shift `shift` (0 the first of the plan): its entry of the
    // list, else the common one.
    TTarget For(std::size_t shift) const;
    // True when some shift of a plan of `shifts` shifts has a target.
    bool Any(std::size_t shifts) const;

    const TTarget& All() const { return all_; }
    const std::vector<TTarget>& PerShift() const { return perShift_; }
    bool operator==(const TShiftTargets&) const = default;

private:
    TTarget all_;
    std::vector<TTarget> perShift_;
};
