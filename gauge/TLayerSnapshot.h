#pragma once

#include <QtGui/QImage>

#include <vector>

// What a sequence of drawing steps does to a surface, when that does not
// depend on the surface's old pixels: the pixels the steps set, and where.
//
// It is taken from two runs of the steps, one on an all-black and one on an
// all-white surface. A pixel that ends the same in both runs is set by the
// steps whatever lay beneath it; one that keeps black and white is left
// alone. Any other pixel is blended with what lay beneath (anti-aliased
// edges drawn over the old image): then the steps cannot be replayed from a
// snapshot, and Take refuses.
class TLayerSnapshot {
public:
    // False (and empty) when some pixel of the steps depends on the old one.
    bool Take(const QImage& onBlack, const QImage& onWhite);
    void Clear();
    bool Empty() const { return FPixels.isNull(); }

    // Gives `target` exactly the pixels the steps would have given it.
    void Apply(QImage& target) const;

private:
    struct TSpan {
        int Y;
        int X0;
        int X1; // one past the last pixel
    };
    QImage FPixels;
    std::vector<TSpan> FSpans;
};
