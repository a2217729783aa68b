#pragma once

#include <QtWidgets/QCheckBox>

// A check box that toggles on a click anywhere in its place, not only on the
// box and its caption.
class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBox(const QString& caption, QWidget* parent = nullptr);

protected:
    bool hitButton(const QPoint& pos) const override;
};
