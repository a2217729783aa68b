/*
 * Compares two RGB32 renderings of the same steps row by row and stores the pixels that agree as
 * spans, each within one row. It then copies only those spans into a target of the same size and
 * format.
 */
#include "gauge/TLayerSnapshot.h"

#include <cstring>

namespace {
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;
} // namespace

bool TLayerSnapshot::Take(const QImage& onBlack, const QImage& onWhite)
{
    Clear();
    if (onBlack.isNull() || onBlack.size() != onWhite.size() || onBlack.format() != QImage::Format_RGB32 ||
        onWhite.format() != QImage::Format_RGB32)
        return false;
    std::vector<TSpan> spans;
    const int w = onBlack.width();
    for (int y = 0; y < onBlack.height(); ++y) {
        const auto* b = reinterpret_cast<const QRgb*>(onBlack.constScanLine(y));
        const auto* wh = reinterpret_cast<const QRgb*>(onWhite.constScanLine(y));
        int start = -1;
        // x runs one past the row, so a span still open at the row's end closes there: set pixels
        // 3 to 5 in a row 6 wide give a span from 3 to 6.
        for (int x = 0; x <= w; ++x) {
            bool set = false;
            if (x < w) {
                // The top byte is forced on in both, so only the colour channels are compared.
                const QRgb pb = b[x] | kBlack, pw = wh[x] | kBlack;
                set = pb == pw;
                if (!set && (pb != kBlack || pw != kWhite))
                    return false; // blended with the old pixel
            }
            if (set && start < 0)
                start = x;
            else if (!set && start >= 0) {
                spans.push_back({y, start, x});
                start = -1;
            }
        }
    }
    FPixels = onBlack;
    FSpans = std::move(spans);
    return true;
}

void TLayerSnapshot::Clear()
{
    FPixels = QImage();
    FSpans.clear();
}

void TLayerSnapshot::Apply(QImage& target) const
{
    if (FPixels.isNull() || target.size() != FPixels.size() || target.format() != FPixels.format())
        return;
    uchar* bits = target.bits(); // detaches once, not per line
    const qsizetype stride = target.bytesPerLine();
    for (const TSpan& s : FSpans)
        std::memcpy(bits + s.Y * stride + qsizetype{s.X0} * 4, FPixels.constScanLine(s.Y) + qsizetype{s.X0} * 4,
                    static_cast<std::size_t>(s.X1 - s.X0) * 4);
}
