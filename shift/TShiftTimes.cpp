/*
 * Parses the Shifts setting into sorted, distinct start minutes and writes them back as clock
 * text. Parse splits on commas, trims each entry, reads it with MinuteOfDay, then sorts and
 * removes repeats. Name, Text and Unreadable all format through ClockText.
 */
#include "shift/TShiftTimes.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string_view Trimmed(std::string_view s)
{
    // Carriage returns and newlines count as blanks, so a value read together with its line ending
    // still parses.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The digits of `s` as a number, or -1 when it is empty or holds anything else.
int Digits(std::string_view s)
{
    if (s.empty())
        return -1;
    int n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// "H:MM" or "HH:MM" as minutes after midnight, or -1.
int MinuteOfDay(std::string_view entry)
{
    const auto colon = entry.find(':');
    if (colon == std::string_view::npos)
        return -1;
    const std::string_view h = entry.substr(0, colon);
    const std::string_view m = entry.substr(colon + 1);
    // Hours take one or two digits and minutes exactly two: "6:00" gives 360, while "6:0" and
    // "006:00" are refused.
    if (h.size() > 2 || m.size() != 2)
        return -1;
    const int hours = Digits(h);
    const int minutes = Digits(m);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return -1;
    return hours * 60 + minutes;
}

} // namespace

std::optional<TShiftTimes> TShiftTimes::Parse(std::string_view text, std::string* wrong)
{
    TShiftTimes times;
    std::string_view rest = text;
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view entry = Trimmed(rest.substr(0, comma));
        // Empty entries are skipped, so a doubled or trailing comma does no harm; only an entry
        // that is not a time fails the whole text.
        if (!entry.empty()) {
            const int minute = MinuteOfDay(entry);
            if (minute < 0) {
                if (wrong)
                    *wrong = std::string(entry);
                return std::nullopt;
            }
            times.starts_.push_back(minute);
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (times.starts_.empty()) {
        if (wrong)
            *wrong = std::string(text);
        return std::nullopt;
    }
    // "22:00,06:00,06:00" becomes the starts 360 and 1320, so a shift's index follows its start in
    // the day.
    std::sort(times.starts_.begin(), times.starts_.end());
    times.starts_.erase(std::unique(times.starts_.begin(), times.starts_.end()), times.starts_.end());
    return times;
}

TShiftTimes TShiftTimes::Defaults()
{
    return *Parse(Default);
}

std::string TShiftTimes::ClockText(int minuteOfDay)
{
    char text[8];
    // The hour is kept below 100, so for non-negative minutes the text fits the eight-byte buffer.
    std::snprintf(text, sizeof text, "%02d:%02d", minuteOfDay / 60 % 100, minuteOfDay % 60);
    return text;
}

std::string TShiftTimes::Unreadable(const std::string& text)
{
    std::string starts;
    // Kept in a variable: a range over a temporary's member would dangle.
    const TShiftTimes defaults = Defaults();
    for (const int start : defaults.Starts())
        starts += (starts.empty() ? "" : ", ") + ClockText(start);
    return "The setting Shifts, \"" + text +
           "\", cannot be read (shift starts are HH:MM separated by commas); the default shifts, starting at " +
           starts + ", are used.";
}

std::string TShiftTimes::Name(std::size_t shift) const
{
    // The last shift ends at the first start: shift 2 of "06:00,14:00,22:00" is "22:00-06:00". at
    // throws for an index past the plan.
    return ClockText(starts_.at(shift)) + "-" + ClockText(starts_[(shift + 1) % starts_.size()]);
}

std::string TShiftTimes::Text() const
{
    std::string text;
    for (const int start : starts_)
        text += (text.empty() ? "" : ",") + ClockText(start);
    return text;
}
