// Draws the counting animation: 13 frames of 150 × 56 side by side on white.
// Green bottles with yellow labels ride a conveyor through a light barrier:
// a black emitter post behind the belt sends a red beam to a red receiver on
// a post in front of it. A bottle in the beam cuts it and the receiver's lamp
// goes dark. The bottles move by 6 pixels a frame, so the 13 frames make one
// seamless bottle pitch of 78 pixels. Writes <out>/pictures/strip.bmp.
//
//   gen_strip [resources-folder]

#include "tools/PictureTools.h"

#include <QtGui/QPainter>

#include <vector>

using namespace pictures;

namespace {

constexpr int kFrameW = 150, kFrameH = 56, kFrames = 13;
constexpr int kPitch = 78, kStep = kPitch / kFrames; // 6 pixels a frame
constexpr int kBottleW = 14;
constexpr int kBeltTop = 44;
constexpr QPoint kBeamFrom(68, 23), kBeamTo(85, 30);

void Px(QImage& img, int x, int y, QRgb c)
{
    if (img.rect().contains(x, y))
        img.setPixel(x, y, c);
}

void Box(QImage& img, int x0, int y0, int x1, int y1, QRgb c)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            Px(img, x, y, c);
}

// Half-widths of the bottle's rows from its cap (row 0) to its base.
const std::vector<int>& BottleProfile()
{
    static const std::vector<int> rows = [] {
        std::vector<int> r;
        for (int i = 0; i < 3; ++i)
            r.push_back(4); // cap
        for (int i = 0; i < 8; ++i)
            r.push_back(3); // neck
        r.push_back(4);
        r.push_back(5);
        r.push_back(6); // shoulder
        for (int i = 0; i < 20; ++i)
            r.push_back(7); // body
        return r;
    }();
    return rows;
}

int BottleTop()
{
    return kBeltTop - static_cast<int>(BottleProfile().size());
}

bool InBottle(int bx, int x, int y)
{
    const int row = y - BottleTop();
    if (row < 0 || row >= static_cast<int>(BottleProfile().size()))
        return false;
    const int half = BottleProfile()[static_cast<std::size_t>(row)];
    const int centre2 = 2 * bx + kBottleW - 1; // twice the centre
    return 2 * x >= centre2 - 2 * half + 1 && 2 * x <= centre2 + 2 * half - 1;
}

void Bottle(QImage& img, int bx)
{
    const auto& profile = BottleProfile();
    const int top = BottleTop();
    const int n = static_cast<int>(profile.size());
    for (int row = 0; row < n; ++row) {
        const int y = top + row;
        const int half = profile[static_cast<std::size_t>(row)];
        const int left = bx + 7 - half, right = bx + 6 + half;
        const bool cap = row < 3;
        const bool label = row >= 17 && row <= 26;
        for (int x = left; x <= right; ++x) {
            QRgb c = cap ? Red : Green;
            if (!cap && x == left + 2 && row >= 4 && row < n - 2)
                c = Lime; // the glass's gleam
            if (label && x > left && x < right)
                c = (row == 21 || row == 22) && x > left + 2 && x < right - 2 ? Maroon : Yellow;
            if (x == left || x == right || row == 0 || row == n - 1)
                c = cap ? Maroon : Black;
            Px(img, x, y, c);
        }
        // Outline where the profile steps in or out.
        if (row > 0 && profile[static_cast<std::size_t>(row - 1)] < half) {
            for (int x = left; x <= right; ++x)
                if (x < bx + 7 - profile[static_cast<std::size_t>(row - 1)] ||
                    x > bx + 6 + profile[static_cast<std::size_t>(row - 1)])
                    Px(img, x, y, Black);
        }
        if (row == 3)
            for (int x = left; x <= right; ++x)
                Px(img, x, y, Black);
    }
}

QImage Frame(int f)
{
    QImage img(kFrameW, kFrameH, QImage::Format_RGB32);
    img.fill(White);

    // Legs of the conveyor and the floor.
    for (int x : {14, 58, 102, 140})
        Box(img, x, kBeltTop + 5, x + 2, kFrameH - 2, Gray);
    Box(img, 0, kFrameH - 1, kFrameW - 1, kFrameH - 1, Gray);

    // The emitter post behind the belt, its head facing the receiver.
    Box(img, 61, 12, 64, kBeltTop - 1, Black);
    Box(img, 60, 19, 67, 27, Black);
    Box(img, 61, 20, 66, 20, Gray);
    Px(img, 67, 23, Red);
    Px(img, 67, 24, Red);

    // Bottles on the belt.
    std::vector<int> bottles;
    for (int k = -1; k <= kFrameW / kPitch + 1; ++k)
        bottles.push_back(k * kPitch + f * kStep + 6);

    // The beam, up to the first bottle in its way.
    bool reached = true;
    const int dx = kBeamTo.x() - kBeamFrom.x(), dy = kBeamTo.y() - kBeamFrom.y();
    for (int x = kBeamFrom.x(); x < kBeamTo.x(); ++x) {
        const int y = kBeamFrom.y() + (x - kBeamFrom.x()) * dy / dx;
        bool blocked = false;
        for (int bx : bottles)
            blocked = blocked || InBottle(bx, x, y) || InBottle(bx, x, y + 1);
        if (blocked) {
            reached = false;
            break;
        }
        Px(img, x, y, Red);
        Px(img, x, y + 1, Red);
    }

    for (int bx : bottles)
        Bottle(img, bx);

    // The belt: black edges, gray band with marks that travel with it.
    Box(img, 0, kBeltTop, kFrameW - 1, kBeltTop, Black);
    Box(img, 0, kBeltTop + 1, kFrameW - 1, kBeltTop + 3, Gray);
    Box(img, 0, kBeltTop + 4, kFrameW - 1, kBeltTop + 4, Black);
    for (int x = (f * kStep) % 13 - 13; x < kFrameW; x += 13) // 78 is 6 marks
        Box(img, x, kBeltTop + 2, x + 1, kBeltTop + 2, Silver);

    // The receiver post in front of the belt with its red receiver and lamp.
    Box(img, 88, 26, 91, kFrameH - 2, Black);
    Box(img, 85, 26, 92, 35, Black);
    Box(img, 86, 27, 91, 34, Red);
    Box(img, 88, 29, 89, 30, reached ? Yellow : Maroon);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QImage strip(kFrameW * kFrames, kFrameH, QImage::Format_RGB32);
    QPainter p(&strip);
    for (int f = 0; f < kFrames; ++f)
        p.drawImage(f * kFrameW, 0, Frame(f));
    p.end();
    WriteBmp4(strip, OutDir(argc, argv) + QStringLiteral("/pictures/strip.bmp"));
    return 0;
}
