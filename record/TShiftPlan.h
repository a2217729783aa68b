#pragma once

#include <QtCore/QString>

#include <optional>
#include <vector>

// The starts of the shifts of a day, as "HH:MM" times separated by commas
// ("06:00,14:00,22:00"). Each shift runs to the next start; the last one to
// the first start of the next day, so it may cross midnight.
class TShiftPlan {
public:
    static constexpr const char* Default = "06:00,14:00,22:00";

    // The plan of `text`, or none if it holds no valid start or a malformed one.
    static std::optional<TShiftPlan> Parse(const QString& text);
    // The plan of `text`, or the default plan if it is not valid, which
    // ReadWhole() then tells. A null text (no value at all) gives the
    // default plan, read whole.
    static TShiftPlan ParseOrDefault(const QString& text);
    // What the user is told of a setting `text` that is not valid.
    static QString Unreadable(const QString& text);

    // False when the text given to ParseOrDefault could not be read and the
    // default plan stands in its place.
    bool ReadWhole() const { return readWhole_; }
    // That text, when it could not be read.
    const QString& Unread() const { return unread_; }

    // Minutes after local midnight, ascending, without repeats.
    const std::vector<int>& Starts() const { return starts_; }
    // "06:00-14:00"
    QString Name(std::size_t shift) const;

private:
    std::vector<int> starts_;
    bool readWhole_ = true;
    QString unread_;
};
