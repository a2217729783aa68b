#include "record/TShiftPlan.h"

#include <QtCore/QStringList>

#include <algorithm>

std::optional<TShiftPlan> TShiftPlan::Parse(const QString& text)
{
    TShiftPlan plan;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList hm = part.trimmed().split(QLatin1Char(':'));
        if (hm.size() != 2 || hm[0].isEmpty() || hm[0].size() > 2 || hm[1].size() != 2)
            return std::nullopt;
        bool okH = false;
        bool okM = false;
        const int h = hm[0].toInt(&okH);
        const int m = hm[1].toInt(&okM);
        if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59)
            return std::nullopt;
        plan.starts_.push_back(h * 60 + m);
    }
    if (plan.starts_.empty())
        return std::nullopt;
    std::sort(plan.starts_.begin(), plan.starts_.end());
    plan.starts_.erase(std::unique(plan.starts_.begin(), plan.starts_.end()), plan.starts_.end());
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
    return QStringLiteral("The setting Shifts, \"%1\", cannot be read (shift starts are HH:MM separated by commas); "
                          "the default shifts, starting at %2, are used.")
        .arg(text, QString::fromLatin1(Default).replace(QLatin1Char(','), QStringLiteral(", ")));
}

QString TShiftPlan::Name(std::size_t shift) const
{
    auto hhmm = [](int m) { return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0')); };
    const int begin = starts_.at(shift);
    const int end = starts_[(shift + 1) % starts_.size()];
    return hhmm(begin) + QStringLiteral("-") + hhmm(end);
}
