#pragma once

// Where the scoreboard's parts go in a window of a given size. The count
// takes the widest band, below the title; the shift's count and the rate
// share a row below it, and with a target the expected count and the
// difference a second one. A window taller than wide stacks the cells in
// one column. Everything scales with the window: the numbers are as large
// as their places allow.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <vector>

// A place with a small caption above a large value.
struct TBoardCell {
    QRectF Caption;
    QRectF Value;
    QRectF Whole() const { return Caption.united(Value); }
};

struct TScoreboardLayout {
    QRectF Title;
    TBoardCell Count;
    // Empty when not shown.
    TBoardCell Shift;
    TBoardCell Rate;
    TBoardCell Expected;
    TBoardCell Difference;

    // withShift: the shift's count is shown; withTarget: also the expected
    // count and the difference.
    static TScoreboardLayout For(const QSizeF& size, bool withShift, bool withTarget);
};
