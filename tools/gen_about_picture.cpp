// Draws the picture of the about box: a counting line with a light barrier,
// the rate gauge and the count panel, 173 x 105 pixels, true colour.
//   gen_about_picture <output.png>

#include <QtCore/QtMath>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cstdio>
#include <cstdlib>

namespace {

// The picture's size in pixels. Every drawing routine below places its shapes in these fixed
// coordinates, so changing the size does not rescale them.
constexpr int kWidth = 173;
constexpr int kHeight = 105;

void DrawBackground(QPainter& p)
{
    // The gradient runs from top to bottom. Two stops only 0.00001 apart turn it into a hard edge
    // at 0.70 × 105 = 73.5 px, so the upper part reads as wall and the lower part as floor.
    QLinearGradient wall(0, 0, 0, kHeight);
    wall.setColorAt(0.0, QColor(0xE6, 0xEE, 0xF6));
    wall.setColorAt(0.70, QColor(0xC9, 0xD6, 0xE4));
    wall.setColorAt(0.70001, QColor(0x9A, 0xA3, 0xAD));
    wall.setColorAt(1.0, QColor(0x7B, 0x84, 0x8E));
    p.fillRect(0, 0, kWidth, kHeight, wall);
    // Floor joints.
    p.setPen(QPen(QColor(0x8A, 0x93, 0x9D), 1));
    // Each joint leans 20 px to the left, from (x+11, 74) down to (x−9, 105). Starting at −40 and
    // ending at kWidth+40 lets lines whose ends fall outside the image still cover both lower
    // corners.
    for (int x = -40; x < kWidth + 40; x += 22)
        p.drawLine(QPointF(x + 11, 74), QPointF(x - 9, kHeight));
}

// The rate gauge: an elliptic dial with the low, OK and high zones.
void DrawGauge(QPainter& p, QPointF c, qreal rx, qreal ry)
{
    // Case and face.
    QRadialGradient face(c - QPointF(rx * 0.3, ry * 0.4), rx * 1.4);
    face.setColorAt(0, Qt::white);
    face.setColorAt(1, QColor(0xDD, 0xE2, 0xE8));
    p.setPen(QPen(QColor(0x40, 0x48, 0x52), 2));
    p.setBrush(face);
    p.drawEllipse(c, rx, ry);

    // Zones on a 270 degree scale starting at the lower left.
    const qreal start = 225; // degrees, counter-clockwise from 3 o'clock
    // Qt counts angles counter-clockwise, so the negative span sweeps clockwise from 225° through
    // the top to −45° at the lower right. A scale fraction f maps to the angle 225 − 270f.
    const qreal span = -270;
    struct Zone {
        qreal from, to;
        QColor color;
    };
    const Zone zones[] = {
        {0.0, 0.3, QColor(0xFF, 0xD4, 0x00)},
        {0.3, 0.9, QColor(0x3C, 0xC8, 0x3C)},
        {0.9, 1.0, QColor(0xE8, 0x2A, 0x1E)},
    };
    // The ring is inset 5 px so the 5 px flat-capped zone strokes stay inside the case outline.
    // With rx 36 and ry 30 its radii are 31 and 25.
    const QRectF ring(c.x() - rx + 5, c.y() - ry + 5, 2 * (rx - 5), 2 * (ry - 5));
    for (const Zone& z : zones) {
        p.setPen(QPen(z.color, 5, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree. For the OK zone (0.3 to 0.9) the start is (225 −
        // 81) × 16 = 2304 and the span is −162 × 16 = −2592.
        p.drawArc(ring, qRound((start + span * z.from) * 16), qRound(span * (z.to - z.from) * 16));
    }

    // Ticks.
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    for (int i = 0; i <= 10; ++i) {
        const qreal a = qDegreesToRadians(start + span * i / 10.0);
        // Ticks 0, 5 and 10 are the long ones. The inner end lies at inner/0.8 of the outer
        // radius: 0.775 for long ticks and 0.9 for short ones. With rx − 9 = 27, that is 20.9 px
        // or 24.3 px.
        const qreal inner = i % 5 == 0 ? 0.62 : 0.72;
        // The y term is subtracted because image y grows downward while the angle counts upward.
        p.drawLine(QPointF(c.x() + std::cos(a) * (rx - 9) * inner / 0.8, c.y() - std::sin(a) * (ry - 9) * inner / 0.8),
                   QPointF(c.x() + std::cos(a) * (rx - 9), c.y() - std::sin(a) * (ry - 9)));
    }

    // Caption.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x30, 0x38, 0x44));
    // A 9 px high band below the centre, starting at 0.28 of ry, the full dial width and centred.
    p.drawText(QRectF(c.x() - rx, c.y() + ry * 0.28, 2 * rx, 9), Qt::AlignCenter, QStringLiteral("pcs/h"));

    // Needle in the OK zone, with its shadow.
    const qreal a = qDegreesToRadians(start + span * 0.66);
    // 0.66 of the scale gives 225 − 178.2 = 46.8°, inside the 0.3 to 0.9 OK zone. The tip stops 8
    // px inside the case.
    const QPointF tip(c.x() + std::cos(a) * (rx - 8), c.y() - std::sin(a) * (ry - 8));
    // The shadow is translucent black, shifted 1.5 px right and down. It is drawn before the
    // needle so the needle covers its overlap.
    p.setPen(QPen(QColor(0, 0, 0, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(1.5, 1.5), tip + QPointF(1.5, 1.5));
    p.setPen(QPen(QColor(0xC0, 0x10, 0x10), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, tip);
    // The gradient centre is shifted up-left for a highlight. The knob is drawn last so it hides
    // the root of the needle.
    QRadialGradient knob(c - QPointF(1, 1), 4);
    knob.setColorAt(0, QColor(0x90, 0x98, 0xA4));
    knob.setColorAt(1, QColor(0x28, 0x30, 0x3A));
    p.setPen(Qt::NoPen);
    p.setBrush(knob);
    p.drawEllipse(c, 3.5, 3.5);
}

// The count panel: green digits on a dark display.
void DrawCounter(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(0x50, 0x58, 0x62), 1));
    p.setBrush(QColor(0x14, 0x1A, 0x14));
    p.drawRoundedRect(r, 2, 2);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    // For the 22 px high panel this gives 17 px digits, leaving a margin inside the frame.
    f.setPixelSize(int(r.height()) - 5);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x1E, 0x3A, 0x1E)); // unlit segments
    // Both strings use the same monospace font, rectangle and alignment. The lit "1247" therefore
    // lands exactly on the dim "8888", and only the unused segments stay dim.
    p.drawText(r, Qt::AlignCenter, QStringLiteral("8888"));
    p.setPen(QColor(0x66, 0xFF, 0x44));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("1247"));
}

// Draws a box in oblique projection. The front face is w × h with its lower edge on `bottom`, and
// the top and right faces recede d px up and to the right. The top is lightened and the side
// darkened to suggest light from above left.
void DrawPiece(QPainter& p, qreal x, qreal bottom, const QColor& color)
{
    const qreal w = 13, h = 10, d = 4;
    const QRectF front(x, bottom - h, w, h);
    QPainterPath top;
    top.moveTo(x, bottom - h);
    top.lineTo(x + d, bottom - h - d);
    top.lineTo(x + w + d, bottom - h - d);
    top.lineTo(x + w, bottom - h);
    top.closeSubpath();
    QPainterPath side;
    side.moveTo(x + w, bottom - h);
    side.lineTo(x + w + d, bottom - h - d);
    side.lineTo(x + w + d, bottom - d);
    side.lineTo(x + w, bottom);
    side.closeSubpath();
    p.setPen(QPen(color.darker(170), 0.8));
    p.setBrush(color);
    p.drawRect(front);
    p.setBrush(color.lighter(135));
    p.drawPath(top);
    p.setBrush(color.darker(125));
    p.drawPath(side);
}

void DrawConveyor(QPainter& p)
{
    // The belt spans y 80 to 87. The legs run from its lower edge to 4 px above the image bottom,
    // 14 px tall.
    const qreal beltTop = 80, beltBottom = 87;
    // Legs.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4A, 0x52, 0x5C));
    for (qreal x : {14.0, 84.0, 154.0})
        p.drawRect(QRectF(x, beltBottom, 4, kHeight - beltBottom - 4));
    // Shadow on the floor.
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawEllipse(QRectF(2, kHeight - 8, kWidth - 4, 7));
    // Belt with its rollers.
    QLinearGradient belt(0, beltTop, 0, beltBottom);
    belt.setColorAt(0, QColor(0x3A, 0x3F, 0x45));
    belt.setColorAt(1, QColor(0x1C, 0x1F, 0x23));
    p.setBrush(belt);
    p.setPen(QPen(QColor(0x12, 0x14, 0x16), 1));
    p.drawRoundedRect(QRectF(3, beltTop, kWidth - 6, beltBottom - beltTop), 3.5, 3.5);
    p.setPen(QPen(QColor(0x70, 0x78, 0x80), 0.8));
    p.setBrush(QColor(0x9A, 0xA2, 0xAA));
    // One roller every 13 px from x 10 while x < 169, which gives 13 rollers.
    for (qreal x = 10; x < kWidth - 4; x += 13)
        p.drawEllipse(QPointF(x, (beltTop + beltBottom) / 2), 2.2, 2.2);

    // Pieces riding on the belt, with motion streaks.
    const QColor colors[] = {QColor(0xE8, 0x8A, 0x1C), QColor(0x2E, 0x7D, 0xD2), QColor(0xE8, 0x8A, 0x1C),
                             QColor(0x2E, 0x7D, 0xD2), QColor(0xE8, 0x8A, 0x1C)};
    // Left edges of the pieces. The one at 112 spans x 112 to 129 with its side face, under the
    // light barrier at x 119.
    const qreal xs[] = {8, 40, 78, 112, 146};
    for (int i = 0; i < 5; ++i) {
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 150), 0.8));
        for (int k = 0; k < 3; ++k)
            p.drawLine(QPointF(xs[i] - 9 + k, beltTop - 3 - 3 * k), QPointF(xs[i] - 3, beltTop - 3 - 3 * k));
        DrawPiece(p, xs[i], beltTop, colors[i]);
    }
}

// The light barrier: a sender and a receiver on a post, the beam across the
// belt, lit where a piece breaks it.
void DrawLightBarrier(QPainter& p)
{
    // The post ends at 80 − 10 = 70, the top of the front face of the piece at x 112.
    const qreal x = 119, top = 52, beltTop = 80;
    p.setPen(QPen(QColor(0x30, 0x36, 0x3C), 0.8));
    p.setBrush(QColor(0x5C, 0x66, 0x70));
    p.drawRect(QRectF(x - 1.5, top, 3, beltTop - top - 10));
    p.setBrush(QColor(0xF2, 0xC2, 0x1B));
    p.drawRoundedRect(QRectF(x - 6, top - 6, 12, 8), 1.5, 1.5);
    // The beam, from the head down to the piece, with a glow.
    QLinearGradient beam(x, top + 2, x, beltTop - 12);
    beam.setColorAt(0, QColor(0xFF, 0x20, 0x20, 230));
    beam.setColorAt(1, QColor(0xFF, 0x20, 0x20, 90));
    p.setPen(QPen(QBrush(beam), 1.2));
    // The beam stops at 80 − 14 = 66, the back edge of that piece's top face (80 − 10 − 4), so it
    // appears broken by the piece.
    p.drawLine(QPointF(x, top + 2), QPointF(x, beltTop - 14));
    QRadialGradient spot(QPointF(x, beltTop - 14), 5);
    spot.setColorAt(0, QColor(0xFF, 0x40, 0x30, 220));
    spot.setColorAt(1, QColor(0xFF, 0x40, 0x30, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(spot);
    p.drawEllipse(QPointF(x, beltTop - 14), 5, 5);
    // The lamp of the head.
    p.setBrush(QColor(0xFF, 0x30, 0x20));
    p.drawEllipse(QPointF(x + 3, top - 2), 1.3, 1.3);
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output path, is required. Wrong usage exits with 2, a failed write
    // with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    // The offscreen platform lets the tool run without a display. A platform the caller has
    // already set is left alone. The variable must be set before QGuiApplication is constructed,
    // which text drawing needs.
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Later calls paint over earlier ones. The background comes first, and the light barrier comes
    // after the belt so its beam lies on the piece.
    DrawBackground(p);
    DrawGauge(p, QPointF(44, 36), 36, 30);
    DrawCounter(p, QRectF(96, 10, 68, 22));
    DrawConveyor(p);
    DrawLightBarrier(p);
    // Painting is ended before the image is saved.
    p.end();

    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
