// Draws the pictures of the standard button kinds: two cells (normal and
// disabled) on olive, which is their transparent colour, and the 24 × 24
// picture of the button itself. Writes <out>/pictures/<NAME>.bmp.
//
//   gen_button_kinds [resources-folder]

#include "tools/PictureTools.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygon>

#include <cmath>
#include <functional>

using namespace pictures;

namespace {

// Olive marks the pixels that count as transparent, both in the cells and in the disabled copy.
constexpr QRgb Back = Olive;

// Antialiasing is turned off so shapes keep hard pixel edges in their named colours, without
// blended shades between them.
QPainter& Plain(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    return p;
}

// Square caps and miter joins extend each stroke half its width beyond its end points, which gives
// sharp, square ends.
void Line(QPainter& p, QRgb c, int width, std::initializer_list<QPoint> pts)
{
    QPen pen{QColor(c)};
    pen.setWidth(width);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygon(QList<QPoint>(pts)));
}

void Fill(QPainter& p, QRgb outline, QRgb fill, const QPolygon& poly)
{
    p.setPen(QColor(outline));
    p.setBrush(QColor(fill));
    p.drawPolygon(poly);
}

// A check mark with its lower point at (x, y).
void Check(QPainter& p, int x, int y, QRgb dark, QRgb light)
{
    Fill(p, dark, light,
         QPolygon({QPoint(x - 5, y - 5), QPoint(x - 3, y - 5), QPoint(x, y - 2), QPoint(x + 7, y - 9),
                   QPoint(x + 9, y - 9), QPoint(x + 9, y - 8), QPoint(x, y + 1), QPoint(x - 5, y - 4)}));
}

void Cross(QPainter& p)
{
    // The wider maroon strokes are drawn first and the narrower red ones on the same diagonals
    // after, which leaves a dark rim around a red cross.
    Line(p, Maroon, 4, {QPoint(4, 4), QPoint(13, 13)});
    Line(p, Maroon, 4, {QPoint(13, 4), QPoint(4, 13)});
    Line(p, Red, 2, {QPoint(4, 4), QPoint(13, 13)});
    Line(p, Red, 2, {QPoint(13, 4), QPoint(4, 13)});
}

void Question(QImage& img)
{
    // Eighteen rows of eighteen characters, one per pixel of the cell. 't' and 'C' are the two
    // colours in use.
    PaintGrid(img, 0, 0,
              {"..................", "..................", ".......tttt.......", ".....ttCCCCtt.....",
               "....tCCCttCCCt....", "....tCCt..tCCCt...", ".....tt...tCCCt...", ".........tCCCt....",
               "........tCCCt.....", ".......tCCCt......", ".......tCCt.......", ".......tCCt.......",
               "........tt........", "..................", ".......tCCt.......", ".......tCCt.......",
               "........tt........", ".................."},
              {{'t', Teal}, {'C', Aqua}});
}

// A ring with a bar from top left to bottom right, pixel by pixel.
void BarredCircle(QImage& img)
{
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            // The distance is measured from pixel centres to the cell centre (9, 9). For example,
            // pixel (4, 4) has d ≈ 6.36 and falls in the ring, while (6, 6) has d ≈ 3.54 and falls
            // in the bar.
            const double dx = x + 0.5 - 9.0, dy = y + 0.5 - 9.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            const bool ring = d >= 5.6 && d <= 8.2;
            // |dx − dy| ≤ 1.6 keeps a band about the diagonal, which runs top left to bottom right
            // because image y grows downward. The limit d < 6.0 lets the bar meet the ring's inner
            // edge at 5.6.
            const bool bar = std::abs(dx - dy) <= 1.6 && d < 6.0;
            if (ring || bar)
                img.setPixel(x, y, Red);
        }
}

void OpenDoor(QImage& img)
{
    PaintGrid(img, 0, 0,
              {"..................", "..kk..KKKKKKKKKK..", "..krk.KGGGGGGGGK..", "..krrkKGYYYYYYGK..",
               "..krrrkGYYYYYYGK..", "..krrrkGYYYYYYGK..", "..krrrkGYYYYYYGK..", "..krrrkGYYYYYYGK..",
               "..kYrrkGYYYYYYGK..", "..kYrrkGYYYYYYGK..", "..krrrkGYYYYYYGK..", "..krrrkGYYYYYYGK..",
               "..krrrkGYYYYYYGK..", "..krrrkGYYYYYYGK..", "..krrrkGYYYYYYGK..", "..krrkKGGGGGGGGK..",
               "..krk.KKKKKKKKKK..", "..kk.............."},
              {{'k', Black}, {'K', Black}, {'r', Maroon}, {'G', Gray}, {'Y', Yellow}});
}

void CirclingArrows(QPainter& p)
{
    QPen pen{QColor(Green)};
    pen.setWidth(2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRect(3, 3, 12, 12), 40 * 16, 140 * 16);
    p.drawArc(QRect(3, 3, 12, 12), 220 * 16, 140 * 16);
    Fill(p, Green, Lime, QPolygon({QPoint(0, 8), QPoint(6, 8), QPoint(3, 12)}));
    Fill(p, Green, Lime, QPolygon({QPoint(12, 9), QPoint(18, 9), QPoint(15, 5)}));
}

void WalkingFigure(QImage& img)
{
    PaintGrid(img, 0, 0,
              {"..................", ".........nn.......", "........nnnn......", "........nnnn......",
               ".........nn.......", "........nnn.......", ".......nnnnn......", "......nn.nn.n.....",
               ".....nn..nn..n....", ".........nn.......", ".........nnn......", "........nn.nn.....",
               ".......nn...nn....", "......nn.....n....", ".....nn......nn...", "....nnn.......nn..",
               "..................", ".................."},
              {{'n', Navy}});
}

// The disabled cell: the shape in gray with a white copy one pixel right and
// down, all on the transparent colour.
QImage Disabled(const QImage& cell)
{
    QImage out(cell.size(), QImage::Format_RGB32);
    out.fill(Back);
    auto shape = [&](int x, int y) {
        // Coordinates outside the cell count as background, so the one-pixel-shifted lookups never
        // read outside the image. The alpha byte is forced to full so only the colour is compared
        // with Back.
        return x >= 0 && y >= 0 && x < cell.width() && y < cell.height() && (cell.pixel(x, y) | 0xFF000000u) != Back;
    };
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            // Gray is tested first, so the white copy shows only where it falls on background,
            // below and right of the shape's edges.
            if (shape(x, y))
                out.setPixel(x, y, Gray);
            else if (shape(x - 1, y - 1))
                out.setPixel(x, y, White);
        }
    return out;
}

void WriteKind(const QString& dir, const char* name, int cellHeight, const std::function<void(QImage&)>& draw)
{
    QImage cell(18, cellHeight, QImage::Format_RGB32);
    cell.fill(Back);
    draw(cell);
    // The strip is twice the cell width: the normal cell at x 0 and the disabled one at x 18.
    QImage strip(36, cellHeight, QImage::Format_RGB32);
    strip.fill(Back);
    QPainter p(&strip);
    p.drawImage(0, 0, cell);
    p.drawImage(18, 0, Disabled(cell));
    p.end();
    // Written after both cells are drawn, so the bottom-left pixel of the strip is the transparent
    // colour whatever the drawing put there.
    strip.setPixel(0, cellHeight - 1, Back);
    WriteBmp4(strip, dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".bmp"));
}

// Adapts a painter routine to the image routine that WriteKind expects. The routine is captured by
// value. The painter exists only inside the lambda, so it has ended before WriteKind copies the
// cell.
std::function<void(QImage&)> With(const std::function<void(QPainter&)>& draw)
{
    return [draw](QImage& img) {
        QPainter p(&img);
        draw(Plain(p));
    };
}

// The button itself: a raised silver button with a check mark and "OK".
void WriteButtonPicture(const QString& dir)
{
    QImage img(24, 24, QImage::Format_RGB32);
    img.fill(Back);
    {
        QPainter p(&img);
        Plain(p);
        // A 22 × 16 silver face with white top and left edges and black bottom and right edges. A
        // gray inner line along the bottom and right completes the raised bevel.
        p.fillRect(QRect(1, 4, 22, 16), QColor(Silver));
        p.fillRect(QRect(1, 4, 22, 1), QColor(White));
        p.fillRect(QRect(1, 4, 1, 16), QColor(White));
        p.fillRect(QRect(1, 19, 22, 1), QColor(Black));
        p.fillRect(QRect(22, 4, 1, 16), QColor(Black));
        p.fillRect(QRect(2, 18, 20, 1), QColor(Gray));
        p.fillRect(QRect(21, 5, 1, 14), QColor(Gray));
    }
    // The 18 × 6 grid is placed at (3, 8), so the check and letters stay within x 3 to 20 and y 8
    // to 13, inside the face.
    PaintGrid(img, 3, 8,
              {"......g...........", ".....gg..KKK.K..K.", "g...gg...K.K.K.K..", "gg.gg....K.K.KK...",
               ".ggg.....K.K.K.K..", "..g......KKK.K..K."},
              {{'g', Green}, {'K', Black}});
    WriteBmp4(img, dir + QStringLiteral("/TBITBTNWITHCOLOR.bmp"));
}

} // namespace

int main(int argc, char** argv)
{
    const QString dir = OutDir(argc, argv) + QStringLiteral("/pictures");
    WriteKind(dir, "BBCOK", 18, With([](QPainter& p) { Check(p, 7, 14, Green, Lime); }));
    WriteKind(dir, "BBCYES", 18, With([](QPainter& p) { Check(p, 7, 14, Green, Lime); }));
    WriteKind(dir, "BBCCANCEL", 18, With(Cross));
    WriteKind(dir, "BBCABORT", 18, With(Cross));
    WriteKind(dir, "BBCHELP", 18, Question);
    WriteKind(dir, "BBCNO", 18, BarredCircle);
    WriteKind(dir, "BBCCLOSE", 18, OpenDoor);
    WriteKind(dir, "BBCRETRY", 18, With(CirclingArrows));
    WriteKind(dir, "BBCIGNORE", 18, WalkingFigure);
    // This cell is 19 rows high because the second check's lowest point, at y 17 + 1, lies in row
    // 18.
    WriteKind(dir, "BBCALL", 19, With([](QPainter& p) {
                  Check(p, 5, 12, Green, Lime);
                  Check(p, 9, 17, Green, Lime);
              }));
    WriteButtonPicture(dir);
    return 0;
}
