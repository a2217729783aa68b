#pragma once

// Helpers shared by the picture generators: the 16-colour palette, reduction
// of a drawing to it, and writers for 4-bit BMP and palette PNG files.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace pictures {

// The classic 16-colour palette, in its usual order.
inline const std::array<QRgb, 16>& Palette16()
{
    static const std::array<QRgb, 16> p = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return p;
}

// Named entries of the palette.
inline constexpr QRgb Black = 0xFF000000u, Maroon = 0xFF800000u, Green = 0xFF008000u, Olive = 0xFF808000u,
                      Navy = 0xFF000080u, Purple = 0xFF800080u, Teal = 0xFF008080u, Silver = 0xFFC0C0C0u,
                      Gray = 0xFF808080u, Red = 0xFFFF0000u, Lime = 0xFF00FF00u, Yellow = 0xFFFFFF00u,
                      Blue = 0xFF0000FFu, Fuchsia = 0xFFFF00FFu, Aqua = 0xFF00FFFFu, White = 0xFFFFFFFFu;

inline int NearestIndex(QRgb c)
{
    int best = 0;
    long bestDist = -1;
    for (int i = 0; i < 16; ++i) {
        const QRgb p = Palette16()[static_cast<std::size_t>(i)];
        const long dr = qRed(c) - qRed(p), dg = qGreen(c) - qGreen(p), db = qBlue(c) - qBlue(p);
        const long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

// The drawing reduced to the 16 colours, as an 8-bit image with a 16-entry
// colour table.
inline QImage ToPalette16(const QImage& drawing)
{
    const QImage src = drawing.convertToFormat(QImage::Format_RGB32);
    QImage out(src.size(), QImage::Format_Indexed8);
    QList<QRgb> table;
    for (QRgb c : Palette16())
        table.push_back(c);
    out.setColorTable(table);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            out.setPixel(x, y, static_cast<uint>(NearestIndex(src.pixel(x, y))));
    return out;
}

inline void Put16(QByteArray& b, std::uint32_t v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(QByteArray& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

[[noreturn]] inline void Fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

inline void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        Fail(QStringLiteral("cannot write ") + path);
}

// An uncompressed, bottom-up 4-bit BMP with the 16-colour palette.
inline void WriteBmp4(const QImage& drawing, const QString& path)
{
    const QImage img = ToPalette16(drawing);
    const int w = img.width(), h = img.height();
    const int stride = ((w * 4 + 31) / 32) * 4;
    const std::uint32_t offset = 14 + 40 + 16 * 4;
    const std::uint32_t size = offset + static_cast<std::uint32_t>(stride * h);
    QByteArray b;
    b.append("BM");
    Put32(b, size);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(w));
    Put32(b, static_cast<std::uint32_t>(h));
    Put16(b, 1);
    Put16(b, 4);
    Put32(b, 0);
    Put32(b, static_cast<std::uint32_t>(stride * h));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 16);
    Put32(b, 0);
    for (QRgb c : Palette16()) {
        b.append(static_cast<char>(qBlue(c)));
        b.append(static_cast<char>(qGreen(c)));
        b.append(static_cast<char>(qRed(c)));
        b.append('\0');
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const int v = img.pixelIndex(x, y) & 0x0F;
            row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? v << 4 : v));
        }
        b.append(row);
    }
    WriteFile(path, b);
}

// A palette PNG with the 16 colours.
inline void WritePng16(const QImage& drawing, const QString& path)
{
    if (!ToPalette16(drawing).save(path, "PNG"))
        Fail(QStringLiteral("cannot write ") + path);
}

inline void WritePng(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG"))
        Fail(QStringLiteral("cannot write ") + path);
}

// A small picture from rows of characters, one character per pixel; the key
// maps characters to colours, any other character keeps the background.
inline void PaintGrid(QImage& img, int x0, int y0, std::initializer_list<const char*> rows,
                      std::initializer_list<std::pair<char, QRgb>> key)
{
    int y = y0;
    for (const char* row : rows) {
        for (int x = 0; row[x]; ++x)
            for (const auto& [ch, colour] : key)
                if (row[x] == ch && img.rect().contains(x0 + x, y))
                    img.setPixel(x0 + x, y, colour);
        ++y;
    }
}

// The output folder: the first argument, else "resources".
inline QString OutDir(int argc, char** argv)
{
    return argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");
}

} // namespace pictures
