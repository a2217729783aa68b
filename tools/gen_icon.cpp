// Draws the program's icon: a gauge with red, green and yellow zones and its
// needle in the green, over a small counter panel, on a navy tile.
// 32 × 32 in the 16 colours, and smoothed full-colour copies of 16, 48, 64,
// 128 and 256 pixels. Writes <out>/icons/piececount-<size>.png, and all of them
// in one Windows icon, <out>/icons/piececount.ico, for the Windows executable.
//
//   gen_icon [resources-folder]

#include "tools/PictureTools.h"

#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

using namespace pictures;

namespace {

QImage Icon(int size, bool smooth)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, smooth);
    p.scale(size / 32.0, size / 32.0);

    // The tile.
    p.setPen(smooth ? QPen(QColor(Black), 0.8) : QPen(QColor(Black)));
    p.setBrush(QColor(Navy));
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 5, 5);

    // The dial: a white half disc with the three zones on its rim.
    const QPointF c(16, 19);
    const double r = 13;
    const QRectF rim(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(White));
    p.drawPie(rim, 0, 180 * 16);
    auto zone = [&](int from, int span, QRgb colour) {
        QPainterPath band;
        band.arcMoveTo(rim, from);
        band.arcTo(rim, from, span);
        const QRectF inner = rim.adjusted(4, 4, -4, -4);
        band.arcTo(inner, from + span, -span);
        band.closeSubpath();
        p.setBrush(QColor(colour));
        p.drawPath(band);
    };
    zone(126, 54, Red);  // low, on the left
    zone(18, 108, Lime); // OK
    zone(0, 18, Yellow); // high, on the right

    // The needle, pointing into the OK zone, and its hub.
    const double a = 62.0 * M_PI / 180.0;
    const QPointF tip(c.x() + 11.5 * std::cos(a), c.y() - 11.5 * std::sin(a));
    p.setPen(QPen(QColor(Red), smooth ? 1.6 : 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, tip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(Black));
    p.drawEllipse(c, 2.2, 2.2);

    // The counter panel below the dial.
    p.setBrush(QColor(Black));
    p.drawRect(QRectF(6, 22, 20, 7));
    p.setBrush(QColor(Lime));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(8 + 4 * i, 24, 2, 3));
    p.end();
    return img;
}

// A Windows icon file holding the given PNG files, smallest first; each image
// is stored as its PNG, which the icon format allows.
void WriteIco(const QList<QString>& pngs, const QString& path)
{
    QList<QByteArray> images;
    for (const QString& png : pngs) {
        QFile f(png);
        if (!f.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("cannot read ") + png);
        images.push_back(f.readAll());
    }
    QByteArray b;
    Put16(b, 0); // reserved
    Put16(b, 1); // an icon
    Put16(b, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const QByteArray& png : images) {
        const QImage img = QImage::fromData(png, "PNG");
        // Width and height 256 are written as 0.
        b.append(static_cast<char>(img.width() & 0xFF));
        b.append(static_cast<char>(img.height() & 0xFF));
        b.append(static_cast<char>(img.format() == QImage::Format_Indexed8 && img.colorCount() <= 16 ? 16 : 0));
        b.append('\0');
        Put16(b, 1);  // planes
        Put16(b, 32); // bits per pixel
        Put32(b, static_cast<std::uint32_t>(png.size()));
        Put32(b, offset);
        offset += static_cast<std::uint32_t>(png.size());
    }
    for (const QByteArray& png : images)
        b.append(png);
    WriteFile(path, b);
}

} // namespace

int main(int argc, char** argv)
{
    const QString dir = OutDir(argc, argv) + QStringLiteral("/icons/piececount-");
    // The 16-colour one keeps its transparent corners through a colour key.
    QImage small = Icon(32, false);
    QImage indexed = ToPalette16(small).convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> table = indexed.colorTable();
    table.push_back(qRgba(0, 0, 0, 0));
    indexed.setColorTable(table);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(small.pixel(x, y)) < 128)
                indexed.setPixel(x, y, 16);
    WritePng(indexed, dir + QStringLiteral("32.png"));
    for (int size : {16, 48, 64, 128, 256})
        WritePng(Icon(size, true), dir + QString::number(size) + QStringLiteral(".png"));
    QList<QString> pngs;
    for (int size : {16, 32, 48, 64, 128, 256})
        pngs.push_back(dir + QString::number(size) + QStringLiteral(".png"));
    WriteIco(pngs, OutDir(argc, argv) + QStringLiteral("/icons/piececount.ico"));
    return 0;
}
