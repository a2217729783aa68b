/*
 * An integer spin field whose value lives only as line-edit text. A proxy style narrows the arrow
 * buttons by what the edit field lacks for the longest bounded value. FitText then lets the line
 * edit's own margins make up any rest. Value parses the text, SetValue clamps through CheckValue,
 * and Commit on focus loss brings typed text within the bounds.
 */
#include "dialogs/TSpinEdit.h"

#include "dialogs/StrToInt.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOptionComplex>

#include <algorithm>
#include <limits>

namespace {

// The platform's look, with the arrow buttons narrowed where the field
// would otherwise be too short for its longest value.
class TSpinEditStyle : public QProxyStyle {
public:
    static constexpr int MinButtonWidth = 9;

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* widget) const override
    {
        QRect r = QProxyStyle::subControlRect(cc, opt, sc, widget);
        const auto* spin = qobject_cast<const TSpinEdit*>(widget);
        // Other controls and other widgets keep the platform's rectangles.
        if (cc != CC_SpinBox || !spin)
            return r;
        const QRect up = QProxyStyle::subControlRect(cc, opt, SC_SpinBoxUp, widget);
        const QRect field = QProxyStyle::subControlRect(cc, opt, SC_SpinBoxEditField, widget);
        // Example: needed 40, field 30, button 16 wide gives cut = clamp(10, 0, 7) = 7. The
        // buttons' left edge moves 7 right and the field grows by the same 7, so a button never
        // drops below 9 pixels.
        const int cut = std::clamp(spin->WidthNeeded() - field.width(), 0, std::max(0, up.width() - MinButtonWidth));
        if (sc == SC_SpinBoxUp || sc == SC_SpinBoxDown)
            r.setLeft(r.left() + cut);
        else if (sc == SC_SpinBoxEditField)
            r.setRight(r.right() + cut);
        return r;
    }
};

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    auto* style = new TSpinEditStyle;
    // As a child object the style is deleted with the widget, since setStyle does not take
    // ownership.
    style->setParent(this);
    setStyle(style);
    setAccelerated(true);
    SetText(QStringLiteral("0"));
}

int TSpinEdit::WidthNeeded() const
{
    if (!Bounded())
        return 0;
    // The text and the line edit's own margin of 2 on each side, and the cursor.
    const QFontMetrics fm = lineEdit()->fontMetrics();
    const int text = std::max(fm.horizontalAdvance(QString::number(min_)), fm.horizontalAdvance(QString::number(max_)));
    // Example: bounds -5 and 1000 measure both numbers and take the wider, then add 4 for the
    // margins and 1 for the cursor.
    return text + 2 * 2 + 1;
}

void TSpinEdit::SetMinValue(std::int32_t value)
{
    min_ = value;
    BoundsChanged();
}

void TSpinEdit::SetMaxValue(std::int32_t value)
{
    max_ = value;
    BoundsChanged();
}

void TSpinEdit::BoundsChanged()
{
    // The edit field follows the room its longest value needs.
    QEvent change(QEvent::StyleChange);
    // A style-change event makes the spin box lay out its edit field again, asking the proxy style
    // with the new WidthNeeded.
    QCoreApplication::sendEvent(this, &change);
    FitText();
    update();
}

void TSpinEdit::FitText()
{
    // What the narrowed buttons could not give is taken from the line
    // edit's own margins, up to all of them.
    const int lacking = WidthNeeded() - lineEdit()->width();
    // Example: 3 pixels lacking gives (3+1)/2 = 2, so each side's margin becomes -2. 1 lacking
    // gives -1 a side. 10 lacking is capped at -2 a side.
    const int margin = lacking > 0 ? -std::min(2, (lacking + 1) / 2) : 0;
    lineEdit()->setTextMargins(margin, 0, margin, 0);
}

void TSpinEdit::resizeEvent(QResizeEvent* event)
{
    QAbstractSpinBox::resizeEvent(event);
    FitText();
}

std::int32_t TSpinEdit::CheckValue(std::int64_t value) const
{
    std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (Bounded()) {
        // Bounds set in either order work, since the smaller one is taken as the lower.
        lo = std::min(min_, max_);
        hi = std::max(min_, max_);
    }
    return static_cast<std::int32_t>(std::clamp(value, lo, hi));
}

std::int32_t TSpinEdit::Value() const
{
    // Text that does not parse reads as the lower bound, unclamped.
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
    // Example with bounds 0..100: typed 250 clamps to 100, which differs, so the text becomes
    // "100". Text that does not parse becomes the lower bound.
    if (!typed || CheckValue(*typed) != *typed)
        SetValue(Value());
}

void TSpinEdit::stepBy(int steps)
{
    // The sum is 64-bit, so stepping past the 32-bit limit is clamped instead of wrapping.
    SetValue(CheckValue(std::int64_t{Value()} + std::int64_t{steps} * increment_));
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const std::int32_t v = Value();
    StepEnabled result = StepNone;
    // CheckValue of the extreme 64-bit values yields the upper and lower bound, or the 32-bit
    // limits without bounds.
    if (v < CheckValue(std::numeric_limits<std::int64_t>::max()))
        result |= StepUpEnabled;
    if (v > CheckValue(std::numeric_limits<std::int64_t>::min()))
        result |= StepDownEnabled;
    return result;
}

QValidator::State TSpinEdit::validate(QString& input, int&) const
{
    // Text made only of digits and signs counts as acceptable, in any order and when empty. Commit
    // settles it on focus loss.
    for (const QChar c : input)
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

void TSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // The text is settled before the base class handles the focus loss.
    Commit();
    QAbstractSpinBox::focusOutEvent(event);
}
