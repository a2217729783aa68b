#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>

#include <cstdint>

// A panel: a rectangle with an optional bevel and a centred caption.
class TPanel : public QFrame {
    Q_OBJECT
public:
    enum TBevelCut { bvNone, bvLowered, bvRaised };

    explicit TPanel(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& s);

    void SetBevelInner(TBevelCut b);
    void SetBevelOuter(TBevelCut b);
    void SetBevelWidth(int w);
    QColor Color() const { return color_; }
    void SetColor(const QColor& c);
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& c);

    std::int32_t Tag() const { return tag_; }
    void SetTag(std::int32_t t) { tag_ = t; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void DrawBevel(class QPainter& p, QRect& r, TBevelCut cut) const;
    void Invalidate(); // the face behind the caption must be drawn again

    // The face behind the caption (fill and bevels), drawn once for its size
    // and device pixel ratio.
    QPixmap face_;

    QString caption_;
    TBevelCut inner_ = bvNone;
    TBevelCut outer_ = bvRaised;
    int bevelWidth_ = 1;
    QColor color_;
    QColor fontColor_ = Qt::black;
    std::int32_t tag_ = 0;
};
