/*
 * Stores equally sized ARGB32 state images in slots. AcquireSlot gives the lowest free slot or
 * appends a transparent one, the add methods fill it with a copy cut to the cell size, and
 * ReleaseSlot only marks it free, so the numbers of other slots never shift.
 */
#include "widgets/TGlyphList.h"

#include <QtGui/QPainter>

#include <stdexcept>

TGlyphList::TGlyphList(int width, int height)
    : width_(width)
    , height_(height)
{
    if (width < 1 || height < 1 || height > 32768)
        throw std::invalid_argument("Invalid image size");
}

bool TGlyphList::Used(int slot) const
{
    return slot >= 0 && slot < static_cast<int>(used_.size()) && used_[static_cast<std::size_t>(slot)];
}

int TGlyphList::AcquireSlot()
{
    // A freed slot keeps its old image until the add that reuses it overwrites it.
    for (std::size_t i = 0; i < used_.size(); ++i) {
        if (!used_[i]) {
            used_[i] = true;
            return static_cast<int>(i);
        }
    }
    QImage empty(width_, height_, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    images_.push_back(empty);
    used_.push_back(true);
    return static_cast<int>(images_.size()) - 1;
}

static QImage FitCell(const QImage& image, int width, int height)
{
    QImage cell = image.convertToFormat(QImage::Format_ARGB32);
    // Parts of the copy that lie outside the source are filled with 0, which is transparent in
    // ARGB32.
    if (cell.size() != QSize(width, height))
        cell = cell.copy(0, 0, width, height);
    return cell;
}

int TGlyphList::AddImage(const QImage& image)
{
    const int slot = AcquireSlot();
    QImage cell = FitCell(image, width_, height_);
    for (int y = 0; y < cell.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
        for (int x = 0; x < cell.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    images_[static_cast<std::size_t>(slot)] = cell;
    ++usedCount_;
    return slot;
}

int TGlyphList::AddMaskedImage(const QImage& image, QRgb maskColor)
{
    const int slot = AcquireSlot();
    QImage cell = FitCell(image, width_, height_);
    // Only RGB is compared, so with a mask of 0xFF123456 any pixel whose RGB is 0x123456 becomes
    // fully transparent whatever its alpha, and every other pixel becomes opaque.
    const QRgb key = maskColor & 0xFFFFFFu;
    for (int y = 0; y < cell.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
        for (int x = 0; x < cell.width(); ++x)
            line[x] = (line[x] & 0xFFFFFFu) == key ? 0u : (line[x] | 0xFF000000u);
    }
    images_[static_cast<std::size_t>(slot)] = cell;
    ++usedCount_;
    return slot;
}

void TGlyphList::ReleaseSlot(int slot)
{
    // A free or out-of-range slot is ignored, so a double release cannot lower usedCount_ twice.
    if (!Used(slot))
        return;
    --usedCount_;
    used_[static_cast<std::size_t>(slot)] = false;
}

const QImage& TGlyphList::Image(int slot) const
{
    // at() throws std::out_of_range for a slot that was never acquired.
    return images_.at(static_cast<std::size_t>(slot));
}

void TGlyphList::Draw(QPainter& painter, int slot, int x, int y) const
{
    painter.drawImage(x, y, Image(slot));
}
