/*
 * Paints the box's etched frame and then its caption. The frame is drawn twice, a light copy one
 * pixel down and right and a dark copy on top. A patch of window colour behind the caption cuts
 * the frame's top line.
 */
#include "dialogs/TGroupBox.h"

#include <QtGui/QPainter>

TGroupBox::TGroupBox(const QString& caption, QWidget* parent)
    : QWidget(parent)
    , caption_(caption)
{
    setAccessibleName(caption);
}

void TGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics metrics(font());
    // Half a text line down, so the frame's top edge runs through the middle of the caption, which
    // fills rows 0 to the font height.
    const int top = metrics.height() / 2;
    const QRect frame(0, top, width() - 2, height() - top - 2);
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(frame.translated(1, 1));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(frame);

    const int textWidth = metrics.horizontalAdvance(caption_);
    const QRect textRect(8, 0, textWidth + 2, metrics.height());
    // Erases the frame lines behind the caption before the text is drawn.
    p.fillRect(textRect, palette().color(QPalette::Window));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(textRect, Qt::AlignCenter, caption_);
}
