/*
 * A framed panel painted by hand: a fill in its color, then the outer and the inner bevel, then
 * the caption centred in what the bevels leave. Each setter stores its value and schedules a
 * repaint with update(); the fill starts as the system button-face color.
 */
#include "app/TPanel.h"

#include "platform/SystemColors.h"

#include <QtGui/QPainter>

TPanel::TPanel(QWidget* parent)
    : QFrame(parent)
    , color_(ToQColor(clBtnFace))
{
}

void TPanel::SetCaption(const QString& s)
{
    // An unchanged caption schedules no repaint; the other setters repaint even when the value is
    // the same.
    if (s == caption_)
        return;
    caption_ = s;
    update();
}

void TPanel::SetBevelInner(TBevelCut b) { inner_ = b; update(); }
void TPanel::SetBevelOuter(TBevelCut b) { outer_ = b; update(); }
void TPanel::SetBevelWidth(int w) { bevelWidth_ = w; update(); }
void TPanel::SetColor(const QColor& c) { color_ = c; update(); }
void TPanel::SetFontColor(const QColor& c) { fontColor_ = c; update(); }

// Shrinks r by one pixel on each side per bevel line, so the inner bevel and the caption land
// inside the outer one; with bevelWidth_ 2, a 100x40 rect becomes 96x36 after one bevel and 92x32
// after both.
void TPanel::DrawBevel(QPainter& p, QRect& r, TBevelCut cut) const
{
    if (cut == bvNone)
        return;
    const QColor light = ToQColor(clBtnHighlight);
    const QColor dark = ToQColor(clBtnShadow);
    // Raised gives light top and left edges with dark bottom and right; any other cut but bvNone
    // swaps them.
    const QColor topLeft = cut == bvRaised ? light : dark;
    const QColor bottomRight = cut == bvRaised ? dark : light;
    // A bevel width of zero or less draws nothing and leaves r as it was.
    for (int i = 0; i < bevelWidth_; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.bottom(), r.left(), r.top());
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.setPen(bottomRight);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, color_);
    DrawBevel(p, r, outer_);
    DrawBevel(p, r, inner_);
    if (!caption_.isEmpty()) {
        p.setPen(fontColor_);
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter, caption_);
    }
}
