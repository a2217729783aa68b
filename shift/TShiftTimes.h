#pragma once

// The start times of a day's shifts, as the setting Shifts writes them:
// "HH:MM" separated by commas ("06:00,14:00,22:00"). Each shift runs to the
// next start; the last one to the first start of the next day, so it may
// cross midnight. Without Qt, so that counting can follow the shifts on every
// build.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TShiftTimes {
public:
    static constexpr const char* Default = "06:00,14:00,22:00";

    // The plan of `text`, or none when it holds no start or a malformed one;
    // then `wrong`, when given, names what could not be read: the first
    // entry that is not a time of day, or the whole text when it has none.
    static std::optional<TShiftTimes> Parse(std::string_view text, std::string* wrong = nullptr);
    static TShiftTimes Defaults();

    // Minutes after local midnight, ascending, without repeats.
    const std::vector<int>& Starts() const { return starts_; }
    std::size_t Size() const { return starts_.size(); }
    // "06:00-14:00"
    std::string Name(std::size_t shift) const;
    // "06:00,14:00,22:00"
    std::string Text() const;
    // "06:00"
    static std::string ClockText(int minuteOfDay);
    // What is said of a Shifts value `text` that cannot be read.
    static std::string Unreadable(const std::string& text);

    bool operator==(const TShiftTimes&) const = default;

private:
    std::vector<int> starts_;
};
