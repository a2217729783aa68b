/*
 * Holds a common piece target and a per-shift list, converts the list between setting text and
 * targets, and picks a shift's target. Every stored target passes through Valid, so a present
 * value is 1 to Largest. For falls back from a list entry to the common target, and Any asks For
 * about each shift of a plan.
 */
#include "shift/TShiftTargets.h"

TShiftTargets::TShiftTargets(TTarget all, std::vector<TTarget> perShift)
    : all_(Valid(all.value_or(0)))
    , perShift_(std::move(perShift))
{
    // Entries below 1 become missing here, so For skips them and uses the common target.
    for (TTarget& t : perShift_)
        t = Valid(t.value_or(0));
}

TShiftTargets::TTarget TShiftTargets::Valid(std::int64_t target)
{
    if (target < 1 || target > Largest)
        return std::nullopt;
    return static_cast<std::int32_t>(target);
}

std::optional<std::vector<TShiftTargets::TTarget>> TShiftTargets::ParseList(std::string_view text, std::string* wrong)
{
    std::vector<TTarget> list;
    std::string_view rest = text;
    while (true) {
        const auto comma = rest.find(',');
        std::string_view entry = rest.substr(0, comma);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t'))
            entry.remove_suffix(1);
        std::int64_t n = 0;
        // More than ten digits is refused up front, so n cannot overflow before the Largest check;
        // once ok turns false, n stays 0.
        bool ok = entry.size() <= 10;
        for (const char c : entry) {
            ok = ok && c >= '0' && c <= '9';
            n = ok ? n * 10 + (c - '0') : 0;
        }
        if (!ok || n > Largest) {
            if (wrong)
                *wrong = std::string(entry);
            return std::nullopt;
        }
        // An entry of 0 passes the parse, but Valid makes it missing, as it does an empty one.
        list.push_back(entry.empty() ? std::nullopt : Valid(n));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    // Trailing missing entries are dropped: "500,," gives the single entry 500, which is what
    // ListText would write back.
    while (!list.empty() && !list.back())
        list.pop_back();
    return list;
}

std::string TShiftTargets::ListText(const std::vector<TTarget>& perShift)
{
    std::size_t end = perShift.size();
    while (end > 0 && !perShift[end - 1])
        --end;
    std::string text;
    for (std::size_t k = 0; k < end; ++k)
        text += (k == 0 ? "" : ",") + (perShift[k] ? std::to_string(*perShift[k]) : std::string());
    return text;
}

TShiftTargets::TTarget TShiftTargets::For(std::size_t shift) const
{
    // A shift past the end of the list, or with a missing entry, takes the common target, which
    // may itself be missing.
    if (shift < perShift_.size() && perShift_[shift])
        return perShift_[shift];
    return all_;
}

bool TShiftTargets::Any(std::size_t shifts) const
{
    for (std::size_t k = 0; k < shifts; ++k)
        if (For(k))
            return true;
    return false;
}
