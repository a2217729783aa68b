#pragma once

#include "dialogs/TClickLabel.h"
#include "platform/Types.h"

// A colour swatch: a lowered panel filled with its colour, no caption, a hand
// pointer; a click raises OnClick. It takes the keyboard focus by Tab, so the
// colour can be chosen with Space as well.
class TColorPanel : public TClickLabel {
    Q_OBJECT
public:
    explicit TColorPanel(QWidget* parent = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor color_ = clBtnFace;
};
