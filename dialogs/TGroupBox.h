#pragma once

#include <QtWidgets/QWidget>

// A group box in the classic look: an etched frame whose top line runs
// through the middle of the caption. Children are placed relative to the
// box's top left corner, the frame included.
class TGroupBox : public QWidget {
    Q_OBJECT
public:
    explicit TGroupBox(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};
