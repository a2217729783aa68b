// Draws the gauge's background picture, 224 × 129: a softly lit brushed
// metal plate with a faint dial engraved around the needle's pivot.
// Writes <out>/pictures/gauge_background.png.
//
//   gen_gauge_background [resources-folder]

#include "tools/PictureTools.h"

#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>

#include <cstdint>

using namespace pictures;

int main(int argc, char** argv)
{
    constexpr int W = 224, H = 129;
    QImage img(W, H, QImage::Format_RGB32);

    // Brushed metal: a light-to-dark vertical ramp with fine horizontal
    // streaks from a fixed pseudo-random sequence.
    std::uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 24) & 0xFF);
    };
    for (int y = 0; y < H; ++y) {
        const int base = 236 - y * 36 / H;
        int streak = 0;
        for (int x = 0; x < W; ++x) {
            if (x % 7 == 0)
                streak = (next() % 9) - 4;
            const int v = qBound(0, base + streak, 255);
            img.setPixel(x, y, qRgb(v, v, qMin(255, v + 6)));
        }
    }

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A soft light behind the dial.
    QRadialGradient glow(QPointF(W / 2.0, H - 8.0), 120.0);
    glow.setColorAt(0.0, QColor(255, 255, 255, 90));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);
    // Engraved arcs and rays around the pivot.
    const QPointF pivot(W / 2.0, H - 8.0);
    for (int r : {40, 70, 100}) {
        p.setPen(QPen(QColor(255, 255, 255, 110), 1.0));
        p.drawArc(QRectF(pivot.x() - r + 0.5, pivot.y() - r + 0.5, 2.0 * r, 2.0 * r), 0, 180 * 16);
        p.setPen(QPen(QColor(90, 90, 100, 70), 1.0));
        p.drawArc(QRectF(pivot.x() - r, pivot.y() - r, 2.0 * r, 2.0 * r), 0, 180 * 16);
    }
    p.end();
    WritePng(img, OutDir(argc, argv) + QStringLiteral("/pictures/gauge_background.png"));
    return 0;
}
