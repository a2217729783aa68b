/*
 * Draws a filled rectangle with up to two bevels and a centred caption. The fill and bevels are
 * cached in face_; SetColor and the bevel setters drop that cache through Invalidate. Caption and
 * font color changes only repaint over the cached face.
 */
#include "app/mainwindow/TPanel.h"

#include "platform/desktop/SystemColors.h"

#include <QtGui/QPainter>

TPanel::TPanel(QWidget* parent)
    : QFrame(parent)
    , color_(ToQColor(clBtnFace))
{
}

void TPanel::SetCaption(const QString& s)
{
    if (s == caption_)
        return;
    caption_ = s;
    update();
}

void TPanel::SetBevelInner(TBevelCut b)
{
    inner_ = b;
    Invalidate();
}
void TPanel::SetBevelOuter(TBevelCut b)
{
    outer_ = b;
    Invalidate();
}
void TPanel::SetBevelWidth(int w)
{
    bevelWidth_ = w;
    Invalidate();
}
void TPanel::SetColor(const QColor& c)
{
    color_ = c;
    Invalidate();
}

void TPanel::Invalidate()
{
    face_ = QPixmap();
    update();
}
void TPanel::SetFontColor(const QColor& c)
{
    fontColor_ = c;
    update();
}

void TPanel::DrawBevel(QPainter& p, QRect& r, TBevelCut cut) const
{
    if (cut == bvNone)
        return;
    const QColor light = ToQColor(clBtnHighlight);
    const QColor dark = ToQColor(clBtnShadow);
    const QColor topLeft = cut == bvRaised ? light : dark;
    const QColor bottomRight = cut == bvRaised ? dark : light;
    // Each pass draws one ring and shrinks r by a pixel, so r ends inset by bevelWidth_; raised
    // puts the light edges top-left, lowered puts them bottom-right.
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
    QRect r = rect();
    const qreal dpr = devicePixelRatioF();
    // The face is rebuilt when it is missing or when the widget's size or device pixel ratio
    // changed; the pixmap holds device pixels but is painted in widget coordinates.
    if (face_.isNull() || face_.size() != r.size() * dpr || face_.devicePixelRatio() != dpr) {
        face_ = QPixmap(r.size() * dpr);
        face_.setDevicePixelRatio(dpr);
        face_.fill(Qt::transparent);
        QPainter f(&face_);
        f.fillRect(r, color_);
        DrawBevel(f, r, outer_);
        DrawBevel(f, r, inner_);
    } else {
        // With a cached face, r is shrunk as DrawBevel would have shrunk it, so the caption stays
        // centred inside the bevels. For example, width 2 with both bevels gives 4 pixels per
        // side.
        for (TBevelCut cut : {outer_, inner_})
            if (cut != bvNone)
                r.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, face_);
    if (!caption_.isEmpty()) {
        p.setPen(fontColor_);
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter, caption_);
    }
}
