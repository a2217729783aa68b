#include "scoreboard/TScoreboardLayout.h"

#include <algorithm>

namespace {

// A band split into a caption above (this share of it) and the value below.
TBoardCell Cell(const QRectF& band, qreal captionShare)
{
    const qreal caption = band.height() * captionShare;
    return {QRectF(band.left(), band.top(), band.width(), caption),
            QRectF(band.left(), band.top() + caption, band.width(), band.height() - caption)};
}

} // namespace

TScoreboardLayout TScoreboardLayout::For(const QSizeF& size, bool withShift, bool withTarget)
{
    TScoreboardLayout l;
    const qreal w = size.width();
    const qreal h = size.height();
    if (w <= 0 || h <= 0)
        return l;
    const qreal margin = 0.025 * std::min(w, h);
    const QRectF inner(margin, margin, w - 2 * margin, h - 2 * margin);

    // The cells below the count, in reading order.
    std::vector<TBoardCell*> cells;
    if (withShift)
        cells.push_back(&l.Shift);
    cells.push_back(&l.Rate);
    if (withShift && withTarget) {
        cells.push_back(&l.Expected);
        cells.push_back(&l.Difference);
    }
    const int columns = w >= h ? 2 : 1;
    const int rows = static_cast<int>((cells.size() + columns - 1) / columns);

    l.Title = QRectF(inner.left(), inner.top(), inner.width(), 0.09 * h);
    const qreal below = inner.bottom() - l.Title.bottom();
    // The count gets the most; less the more rows of cells share the rest.
    const qreal countShare = rows == 1 ? 0.62 : rows == 2 ? 0.5 : 0.36;
    const QRectF countBand(inner.left(), l.Title.bottom(), inner.width(), below * countShare);
    l.Count = Cell(countBand, 0.14);

    const qreal gap = margin;
    const qreal rowHeight = (inner.bottom() - countBand.bottom() - rows * gap) / rows;
    const qreal cellWidth = (inner.width() - (columns - 1) * gap) / columns;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int row = static_cast<int>(i) / columns;
        int column = static_cast<int>(i) % columns;
        qreal width = cellWidth;
        // A cell alone in the last row takes the row's whole width.
        if (columns > 1 && i + 1 == cells.size() && column == 0) {
            width = inner.width();
            column = 0;
        }
        const QRectF band(inner.left() + column * (cellWidth + gap), countBand.bottom() + gap + row * (rowHeight + gap),
                          width, rowHeight);
        *cells[i] = Cell(band, 0.28);
    }
    return l;
}
