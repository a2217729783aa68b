/*
 * A focusable colour swatch built on TClickLabel. SetColor stores the colour and repaints only on
 * a change. paintEvent fills the contents, adds a focus rectangle while focused, and then draws
 * the sunken frame.
 */
#include "dialogs/TColorPanel.h"

#include "platform/desktop/SystemColors.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFocusRect>

TColorPanel::TColorPanel(QWidget* parent)
    : TClickLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::TabFocus);
}

void TColorPanel::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void TColorPanel::paintEvent(QPaintEvent* event)
{
    {
        // The painter is scoped so that it ends before QFrame::paintEvent opens its own painter on
        // the same widget.
        QPainter p(this);
        p.fillRect(contentsRect(), ToQColor(color_));
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = contentsRect().adjusted(2, 2, -2, -2);
            option.backgroundColor = ToQColor(color_);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
        }
    }
    // The bevel alone, past QLabel: the swatch has no text or picture of its own.
    QFrame::paintEvent(event); // NOLINT(bugprone-parent-virtual-call)
}
