#pragma once

#include <QtWidgets/QAbstractSpinBox>

#include <cstdint>

// An integer field with up/down arrows and a lower and an upper bound; equal
// bounds mean no bound (the full signed 32-bit range). Only digits and signs
// can be typed. A value written into it is kept within the bounds; what the
// user typed is brought within them when the field loses the focus. Reading
// gives the text as an integer, or the lower bound when the text is not a
// number, without clamping.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    std::int32_t MinValue() const { return min_; }
    void SetMinValue(std::int32_t value);
    std::int32_t MaxValue() const { return max_; }
    void SetMaxValue(std::int32_t value);
    std::int32_t Increment() const { return increment_; }
    void SetIncrement(std::int32_t value) { increment_ = value; }

    std::int32_t Value() const;
    void SetValue(std::int32_t value);

    // The text as it stands, typed or written.
    QString Text() const;
    void SetText(const QString& text);

    // The value brought within the bounds (unchanged without bounds).
    std::int32_t CheckValue(std::int64_t value) const;
    // What leaving the field does: a number out of bounds becomes the nearest
    // bound, a text that is no number becomes the value it reads as.
    void Commit();

    void stepBy(int steps) override;

    // Width of the edit field that shows the longest value within the bounds
    // in full (0 without bounds); the arrow buttons narrow to make room.
    int WidthNeeded() const;

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Bounded() const { return min_ != max_; }
    void BoundsChanged();
    void FitText();

    std::int32_t min_ = 0;
    std::int32_t max_ = 0;
    std::int32_t increment_ = 1;
};
