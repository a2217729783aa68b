/*
 * Builds a shift plan from text, parsed by TShiftTimes, and falls back to the default plan when
 * the text cannot be read, keeping that text.
 */
#include "record/TShiftPlan.h"

#include "shift/TShiftTimes.h"

std::optional<TShiftPlan> TShiftPlan::Parse(const QString& text)
{
    const auto times = TShiftTimes::Parse(text.toStdString());
    if (!times)
        return std::nullopt;
    TShiftPlan plan;
    plan.starts_ = times->Starts();
    return plan;
}

TShiftPlan TShiftPlan::ParseOrDefault(const QString& text)
{
    if (auto plan = Parse(text))
        return *plan;
    TShiftPlan plan = *Parse(QString::fromLatin1(Default));
    if (!text.isNull()) {
        plan.readWhole_ = false;
        plan.unread_ = text;
    }
    return plan;
}

QString TShiftPlan::Unreadable(const QString& text)
{
    return QString::fromStdString(TShiftTimes::Unreadable(text.toStdString()));
}

QString TShiftPlan::Name(std::size_t shift) const
{
    // Each shift ends at the next start, wrapping to the first: starts 06:00,14:00,22:00 name
    // shift 2 "22:00-06:00".
    return QString::fromStdString(TShiftTimes::ClockText(starts_.at(shift)) + "-" +
                                  TShiftTimes::ClockText(starts_[(shift + 1) % starts_.size()]));
}
