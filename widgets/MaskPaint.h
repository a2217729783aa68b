#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtCore/QPoint>

// One-bit masks over 32-bit images, and painting a colour through them.
// A mask is a Format_Mono image; pixel index 1 means "set".

// A mask of the image's size, set where the image's pixel has exactly the RGB
// value of `rgb` (alpha ignored).
QImage MaskOfColor(const QImage& image, QRgb rgb);

// Where `mask` is set, the target pixel becomes `colour`; elsewhere it stays.
// The mask's pixel (x, y) lands on the target's (x + offset.x, y + offset.y);
// parts that fall outside the target are dropped. This is the block transfer
// "((dest xor brush) and source) xor dest" with the mask as source.
void PaintThroughMask(QImage& target, const QImage& mask, QColor colour, QPoint offset = QPoint(0, 0));

// Every pixel of exactly the RGB value `from` becomes `to`.
void ReplaceColor(QImage& image, QRgb from, QRgb to);
