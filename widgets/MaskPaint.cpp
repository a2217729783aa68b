/*
 * Builds one-bit colour masks from images and uses them to recolour pixels in place. Each image is
 * first brought to a 32-bit format so that every scan line can be read as an array of QRgb.
 */
#include "widgets/MaskPaint.h"

QImage MaskOfColor(const QImage& image, QRgb rgb)
{
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    QImage mask(src.size(), QImage::Format_Mono);
    // Index 0 is black and index 1 white; filling with 0 starts every pixel unset.
    mask.setColor(0, qRgb(0, 0, 0));
    mask.setColor(1, qRgb(255, 255, 255));
    mask.fill(0);
    // Only the low 24 bits (the RGB part) take part in the match, so pixels that differ only in
    // alpha still match.
    const QRgb key = rgb & 0xFFFFFFu;
    for (int y = 0; y < src.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == key)
                mask.setPixel(x, y, 1);
    }
    return mask;
}

void PaintThroughMask(QImage& target, const QImage& mask, QColor colour, QPoint offset)
{
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_RGB32);
    const QRgb value = colour.rgb();
    for (int my = 0; my < mask.height(); ++my) {
        const int ty = my + offset.y();
        // Rows and columns that the offset moves outside the target are skipped one by one, so a
        // negative or oversized offset clips the mask instead of writing out of bounds.
        if (ty < 0 || ty >= target.height())
            continue;
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(ty));
        for (int mx = 0; mx < mask.width(); ++mx) {
            const int tx = mx + offset.x();
            if (tx < 0 || tx >= target.width())
                continue;
            if (mask.pixelIndex(mx, my) == 1)
                line[tx] = value;
        }
    }
}

void ReplaceColor(QImage& image, QRgb from, QRgb to)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const QRgb key = from & 0xFFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == key)
                line[x] = to | 0xFF000000u;
    }
}
