#pragma once

#include <QtGui/QImage>

#include <vector>

class QPainter;

// A list of equally sized state images shared by all button glyphs of one
// cell size. Slots are never removed: a released slot is marked free and
// refilled by the next add.
class TGlyphList {
public:
    // Throws std::invalid_argument("Invalid image size") for a width below 1
    // or a height outside 1..32768.
    TGlyphList(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int UsedCount() const { return usedCount_; }
    int Count() const { return static_cast<int>(images_.size()); }
    bool Used(int slot) const;

    int AcquireSlot();
    // The image is stored without a mask and draws opaque.
    int AddImage(const QImage& image);
    // Pixels of `maskColor` (RGB) draw transparent.
    int AddMaskedImage(const QImage& image, QRgb maskColor);
    void ReleaseSlot(int slot);

    // The stored image of a slot (ARGB32; transparent where masked).
    const QImage& Image(int slot) const;
    // Draws a slot at (x, y) in its natural size; masked images draw
    // transparently, the others opaque.
    void Draw(QPainter& painter, int slot, int x, int y) const;

private:
    int width_;
    int height_;
    int usedCount_ = 0;
    std::vector<bool> used_;
    std::vector<QImage> images_;
};
