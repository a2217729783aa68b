#include "dialogs/TSpinEdit.h"

#include "dialogs/StrToInt.h"

#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <limits>

TSpinEdit::TSpinEdit(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    setAccelerated(true);
    SetText(QStringLiteral("0"));
}

void TSpinEdit::SetMinValue(std::int32_t value)
{
    min_ = value;
}

void TSpinEdit::SetMaxValue(std::int32_t value)
{
    max_ = value;
}

std::int32_t TSpinEdit::CheckValue(std::int64_t value) const
{
    std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (Bounded()) {
        lo = std::min(min_, max_);
        hi = std::max(min_, max_);
    }
    return static_cast<std::int32_t>(std::clamp(value, lo, hi));
}

std::int32_t TSpinEdit::Value() const
{
    return TryStrToInt(Text().toStdString()).value_or(min_);
}

void TSpinEdit::SetValue(std::int32_t value)
{
    SetText(QString::number(CheckValue(value)));
}

QString TSpinEdit::Text() const
{
    return lineEdit()->text();
}

void TSpinEdit::SetText(const QString& text)
{
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void TSpinEdit::Commit()
{
    const auto typed = TryStrToInt(Text().toStdString());
    if (!typed || CheckValue(*typed) != *typed)
        SetValue(Value());
}

void TSpinEdit::stepBy(int steps)
{
    SetValue(CheckValue(std::int64_t{Value()} + std::int64_t{steps} * increment_));
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const std::int32_t v = Value();
    StepEnabled result = StepNone;
    if (v < CheckValue(std::numeric_limits<std::int64_t>::max()))
        result |= StepUpEnabled;
    if (v > CheckValue(std::numeric_limits<std::int64_t>::min()))
        result |= StepDownEnabled;
    return result;
}

QValidator::State TSpinEdit::validate(QString& input, int&) const
{
    for (const QChar c : input)
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

void TSpinEdit::focusOutEvent(QFocusEvent* event)
{
    Commit();
    QAbstractSpinBox::focusOutEvent(event);
}
