#pragma once

#include "platform/Types.h"

#include <QtWidgets/QLabel>

// A label that answers a click: a left-button press released over it, or
// Space/Enter while it has the keyboard focus (when it takes the focus at all).
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit TClickLabel(QWidget* parent = nullptr);

    // Raised with the label as sender.
    TNotifyEvent OnClick;

    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pressed_ = false;
};
