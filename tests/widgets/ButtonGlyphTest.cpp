/*
 * Tests TButtonGlyph, which cuts a strip bitmap into cells and derives per-state images with the
 * olive mask colour replaced. It also lays out a glyph and caption inside a client rectangle and
 * paints both. Built images live in TGlyphList objects held by the global GlyphCache, one list per
 * cell size shared between glyphs, and each glyph keeps slot indices into its list. The layout
 * cases are parameterised with a fixed text size so the arithmetic does not depend on fonts. The
 * other tests read pixels from the built images or from painted targets.
 */
#include "platform/desktop/SystemColors.h"
#include "widgets/TButtonGlyph.h"
#include "widgets/TGlyphCache.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Default mask colour: olive pixels of a glyph are treated as transparent.
const QRgb kOlive = qRgb(128, 128, 0);

// A strip of cells, each w by h, filled entirely with the mask colour, so any pixel a test sets
// stands out.
QImage Strip(int cells, int w = 18, int h = 18)
{
    QImage img(w * cells, h, QImage::Format_RGB32);
    img.fill(kOlive);
    return img;
}

QRgb Rgb(TColor c)
{
    return ToQColor(c).rgb();
}

QRgb PixelOf(const TButtonGlyph& g, int index, int x, int y)
{
    // Reads a pixel of a built state image from the shared glyph list at the given slot.
    return g.GlyphList()->Image(index).pixel(x, y);
}

struct LayoutCase {
    const char* name;
    QRect client;
    bool glyph;
    const char* caption;
    TButtonLayout layout;
    int margin;
    int spacing;
    QPoint glyphPos;
    QPoint textPos;
    QSize textSize;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlyphLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(GlyphLayout, PlacesGlyphAndCaptionWithTruncatingArithmetic)
{
    const LayoutCase& c = GetParam();
    TButtonGlyph glyph;
    // Fixes every caption at 15 by 13 so the expected positions do not depend on installed fonts.
    glyph.MeasureText = [](const QFont&, const QString&) { return QSize(15, 13); };
    if (c.glyph)
        glyph.SetGlyph(Strip(2));
    QImage canvasImage(100, 100, QImage::Format_RGB32);
    // The layout call needs a painter; the canvas itself is never inspected.
    QPainter canvas(&canvasImage);

    const TGlyphLayout where = glyph.CalcGlyphLayout(canvas, c.client, QString::fromLatin1(c.caption), c.layout,
                                                     c.margin, c.spacing);
    // Without a glyph, its position is not checked.
    if (c.glyph) {
        EXPECT_EQ(where.GlyphPos, c.glyphPos);
    }
    EXPECT_EQ(where.TextBounds.topLeft(), c.textPos);
    EXPECT_EQ(where.TextBounds.size(), c.textSize);
}

// In CentredPair, 18 + 4 + 15 = 37 of 75 pixels leaves 38; half of that, 19, is the glyph x, and
// the caption follows at 19 + 18 + 4 = 41. EqualThirds, with spacing -1, splits 75 - 33 = 42 into
// three gaps of 14. NegativeTruncatesTowardZero splits 20 - 33 = -13 into gaps of -4, so the glyph
// starts at -4 and the caption at -4 + 18 - 4 = 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphLayout,
    ::testing::Values(
        LayoutCase{"CentredPair", {0, 0, 75, 25}, true, "OK", blGlyphLeft, -1, 4, {19, 4}, {41, 6}, {15, 13}},
        LayoutCase{"EqualThirds", {0, 0, 75, 25}, true, "OK", blGlyphLeft, -1, -1, {14, 4}, {46, 6}, {15, 13}},
        LayoutCase{"FixedMargin", {0, 0, 75, 25}, true, "OK", blGlyphLeft, 2, -1, {2, 4}, {40, 6}, {15, 13}},
        LayoutCase{"NoGlyph", {0, 0, 75, 25}, false, "OK", blGlyphLeft, -1, 4, {}, {30, 6}, {15, 13}},
        LayoutCase{"GlyphRight", {0, 0, 75, 25}, true, "OK", blGlyphRight, -1, 4, {38, 4}, {19, 6}, {15, 13}},
        LayoutCase{"GlyphTop", {0, 0, 60, 60}, true, "OK", blGlyphTop, -1, 4, {21, 13}, {23, 35}, {15, 13}},
        LayoutCase{"GlyphBottom", {0, 0, 60, 60}, true, "OK", blGlyphBottom, -1, 4, {21, 29}, {23, 12}, {15, 13}},
        LayoutCase{
            "NegativeTruncatesTowardZero", {0, 0, 20, 25}, true, "OK", blGlyphLeft, -1, -1, {-4, 4}, {10, 6}, {15, 13}},
        LayoutCase{"OffsetClient", {3, 2, 75, 25}, true, "OK", blGlyphLeft, -1, 4, {22, 6}, {44, 8}, {15, 13}},
        LayoutCase{"NothingAtAll", {0, 0, 75, 25}, false, "", blGlyphLeft, -1, 4, {}, {38, 13}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonGlyph, CellCountFollowsTheBitmapProportions)
{
    TButtonGlyph g;
    // The cell count follows the width-to-height ratio: 36 by 18 gives 2, and 72 by 18 gives 4.
    g.SetGlyph(Strip(2));
    EXPECT_EQ(g.NumGlyphs(), 2);
    g.SetGlyph(Strip(4));
    EXPECT_EQ(g.NumGlyphs(), 4);
    g.SetGlyph(QImage(40, 18, QImage::Format_RGB32)); // not a multiple: kept
    EXPECT_EQ(g.NumGlyphs(), 4);
    g.SetGlyph(Strip(5)); // five squares: one cell
    EXPECT_EQ(g.NumGlyphs(), 1);
    // Zero is rejected and the count stays 1.
    g.SetNumGlyphs(0);
    EXPECT_EQ(g.NumGlyphs(), 1);
    EXPECT_EQ(g.MaskColor(), clOlive);
}

TEST(ButtonGlyph, UpImageReplacesTransparentPixelsAndKeepsItsColour)
{
    TButtonGlyph g;
    QImage img = Strip(2);
    img.setPixel(5, 5, qRgb(255, 0, 0));
    g.SetGlyph(img);
    // The result is a slot index into the glyph list; -1 means nothing was built.
    const int up = g.MakeStateImage(gsUp, clGreen);
    ASSERT_GE(up, 0);
    // The olive corner shows the green button colour, while the red pixel keeps its own.
    EXPECT_EQ(PixelOf(g, up, 0, 0), qRgb(0, 128, 0));
    EXPECT_EQ(PixelOf(g, up, 5, 5), qRgb(255, 0, 0));
    // Two cells: the down state shares the up image.
    EXPECT_EQ(g.MakeStateImage(gsDown, clGreen), up);
    // A built image is not rebuilt for another colour.
    EXPECT_EQ(g.MakeStateImage(gsUp, clRed), up);
    EXPECT_EQ(PixelOf(g, up, 0, 0), qRgb(0, 128, 0));
    // A new glyph drops the images.
    g.SetGlyph(img);
    // After SetGlyph no slot is held, so the next build uses the new colour, red.
    EXPECT_EQ(g.Index(gsUp), -1);
    EXPECT_EQ(PixelOf(g, g.MakeStateImage(gsUp, clRed), 0, 0), qRgb(255, 0, 0));
}

TEST(ButtonGlyph, DisabledCellIsRecolouredOnTheButtonColour)
{
    TButtonGlyph g;
    QImage img = Strip(2);
    // These pixels lie in cell 1, at x = 18 + n; with two cells the disabled image is taken from
    // that cell.
    img.setPixel(18 + 1, 1, qRgb(255, 255, 255));
    img.setPixel(18 + 2, 2, qRgb(128, 128, 128));
    img.setPixel(18 + 3, 3, qRgb(0, 0, 0));
    img.setPixel(1, 1, qRgb(0, 0, 255)); // cell 0 must not show
    g.SetGlyph(img);
    const TColor face = RGBColor(10, 20, 30);
    const int i = g.MakeStateImage(gsDisabled, face);
    // White becomes highlight, gray becomes shadow, black stays, and olive takes the face colour.
    EXPECT_EQ(PixelOf(g, i, 1, 1), Rgb(clBtnHighlight));
    EXPECT_EQ(PixelOf(g, i, 2, 2), Rgb(clBtnShadow));
    EXPECT_EQ(PixelOf(g, i, 3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(PixelOf(g, i, 0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(PixelOf(g, i, 17, 17), qRgb(10, 20, 30));
}

TEST(ButtonGlyph, SingleCellDisabledIsEmbossedFromBlackPixels)
{
    TButtonGlyph g;
    QImage img = Strip(1);
    img.setPixel(4, 4, qRgb(0, 0, 0));
    img.setPixel(5, 4, qRgb(0, 0, 0));
    img.setPixel(17, 17, qRgb(0, 0, 0));
    img.setPixel(9, 9, qRgb(255, 0, 0));
    img.setPixel(0, 17, kOlive);
    g.SetGlyph(img);
    const int i = g.MakeStateImage(gsDisabled, clGreen);
    const QRgb green = qRgb(0, 128, 0);
    // Each black pixel is drawn in shadow and gives a highlight one pixel right and down, which a
    // shadow overrides.
    EXPECT_EQ(PixelOf(g, i, 4, 4), Rgb(clBtnShadow));
    EXPECT_EQ(PixelOf(g, i, 5, 4), Rgb(clBtnShadow)); // shadow lies over the neighbour's highlight
    EXPECT_EQ(PixelOf(g, i, 5, 5), Rgb(clBtnHighlight));
    EXPECT_EQ(PixelOf(g, i, 6, 5), Rgb(clBtnHighlight));
    EXPECT_EQ(PixelOf(g, i, 4, 5), green);
    EXPECT_EQ(PixelOf(g, i, 17, 17), Rgb(clBtnShadow)); // its highlight falls outside
    EXPECT_EQ(PixelOf(g, i, 9, 9), green);              // only black survives
    EXPECT_EQ(PixelOf(g, i, 0, 0), green);
}

TEST(ButtonGlyph, ThreeCellsGiveADownImageAndAMaskedExclusiveImage)
{
    TButtonGlyph g;
    QImage img = Strip(3);
    img.setPixel(2, 2, qRgb(255, 0, 0));      // cell 0
    img.setPixel(36 + 2, 2, qRgb(0, 0, 255)); // cell 2
    g.SetGlyph(img);
    // With three cells the down image comes from cell 2 and gets a slot separate from up.
    const int down = g.MakeStateImage(gsDown, clSilver);
    EXPECT_NE(down, g.MakeStateImage(gsUp, clSilver));
    EXPECT_EQ(PixelOf(g, down, 2, 2), qRgb(0, 0, 255));
    // Its olive corner shows the silver face, 192, 192, 192.
    EXPECT_EQ(PixelOf(g, down, 0, 0), qRgb(192, 192, 192));
    const int ex = g.MakeStateImage(gsExclusive, clSilver);
    // The exclusive image is cell 0, with its olive pixels made fully transparent instead of
    // recoloured.
    EXPECT_EQ(qAlpha(PixelOf(g, ex, 0, 0)), 0);
    EXPECT_EQ(PixelOf(g, ex, 2, 2), qRgb(255, 0, 0));

    QImage target(18, 18, QImage::Format_RGB32);
    target.fill(qRgb(1, 2, 3));
    QPainter p(&target);
    g.PaintGlyph(p, 0, 0, gsExclusive, clSilver);
    p.end();
    // PaintGlyph leaves the target's own colour wherever the exclusive image is transparent.
    EXPECT_EQ(target.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 0, 0));
}

TEST(ButtonGlyph, EmptyGlyphBuildsNothing)
{
    TButtonGlyph g;
    EXPECT_EQ(g.MakeStateImage(gsUp, clGreen), -1);
    EXPECT_EQ(g.GlyphList(), nullptr);
}

TEST(ButtonGlyph, DegenerateCellSizeFails)
{
    // The list constructor refuses a zero width and a height of 32769.
    EXPECT_THROW(TGlyphList(0, 18), std::invalid_argument);
    EXPECT_THROW(TGlyphList(18, 32769), std::invalid_argument);
    TButtonGlyph g;
    g.SetGlyph(QImage(2, 1, QImage::Format_RGB32)); // two cells of 1 × 1
    g.SetGlyph(QImage(3, 1, QImage::Format_RGB32)); // keeps 2 cells
    g.SetNumGlyphs(4);                              // cells 0 pixels wide
    // The 3-pixel strip split into four cells gives 3 / 4 = 0 pixels per cell, so building the
    // list throws.
    EXPECT_THROW(g.MakeStateImage(gsUp, clGreen), std::invalid_argument);
}

TEST(GlyphCache, ListsAreSharedPerCellSizeAndFreedWithTheirLastSlot)
{
    auto a = std::make_unique<TButtonGlyph>();
    auto b = std::make_unique<TButtonGlyph>();
    auto c = std::make_unique<TButtonGlyph>();
    // GlyphCache is a global that other tests may already have filled, so counts are taken
    // relative to listsBefore.
    ASSERT_NE(GlyphCache, nullptr);
    const int listsBefore = GlyphCache->Count();
    a->SetGlyph(Strip(2));
    b->SetGlyph(Strip(1));
    c->SetGlyph(Strip(1, 16, 16));
    a->MakeStateImage(gsUp, clGreen);
    a->MakeStateImage(gsDisabled, clGreen);
    b->MakeStateImage(gsUp, clGreen);
    c->MakeStateImage(gsUp, clGreen);
    ASSERT_NE(a->GlyphList(), nullptr);
    EXPECT_EQ(a->GlyphList(), b->GlyphList());
    EXPECT_NE(a->GlyphList(), c->GlyphList());
    // a and b share the 18 by 18 list and c gets a 16 by 16 one, making two new lists.
    EXPECT_EQ(GlyphCache->Count(), listsBefore + 2);
    TGlyphList* shared = a->GlyphList();
    // a's up and disabled images and b's up image fill three slots.
    EXPECT_EQ(shared->UsedCount(), 3);
    EXPECT_EQ(shared->Count(), 3);

    // A freed slot is filled again before the list grows.
    const int freed = a->Index(gsUp);
    a->DropImages();
    // Dropping a's images frees two slots, leaving only b's.
    EXPECT_EQ(shared->UsedCount(), 1);
    a->MakeStateImage(gsExclusive, clGreen);
    // The first freed slot, the old up index, is reused.
    EXPECT_EQ(a->Index(gsExclusive), freed);
    EXPECT_EQ(shared->Count(), 3);

    a.reset();
    EXPECT_EQ(b->GlyphList(), shared);
    // The list survives while b still uses it.
    EXPECT_EQ(GlyphCache->Count(), listsBefore + 2);
    b.reset();
    EXPECT_EQ(GlyphCache->Count(), listsBefore + 1);
    c.reset();
    if (listsBefore == 0) {
        // With no lists left and none before the test, the cache itself is gone.
        EXPECT_EQ(GlyphCache, nullptr);
    }
}

// Pixels of the image that have exactly this colour, as a bounding box.
QRect BoxOf(const QImage& img, QRgb colour)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(ButtonGlyph, DisabledCaptionIsDrawnWhiteThenGrayAndHonoursLineBreaks)
{
    TButtonGlyph g;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    QImage img(120, 80, QImage::Format_RGB32);
    auto paint = [&](TGlyphState state) {
        // A blue background keeps white, gray and black caption pixels distinct from it.
        img.fill(qRgb(0, 0, 255));
        QPainter p(&img);
        p.setFont(font);
        p.setPen(QColor(0, 0, 0));
        // The caption bounds come from the same layout call a button uses.
        const QRect text = g.CalcGlyphLayout(p, img.rect(), QStringLiteral("Ab\nCd"), blGlyphLeft, -1, 4).TextBounds;
        g.PaintCaption(p, QStringLiteral("Ab\nCd"), text, state);
    };
    const int lineHeight = QFontMetrics(font).height();

    paint(gsDisabled);
    const QRect gray = BoxOf(img, qRgb(128, 128, 128));
    const QRect white = BoxOf(img, qRgb(255, 255, 255));
    ASSERT_FALSE(gray.isEmpty());
    ASSERT_FALSE(white.isEmpty());
    // The white copy sits one pixel right and below the gray one, which is drawn over it.
    EXPECT_EQ(white.right(), gray.right() + 1);
    EXPECT_EQ(white.bottom(), gray.bottom() + 1);
    // The disabled caption spans both lines, so it is taller than one line.
    EXPECT_GT(gray.height(), lineHeight);

    paint(gsUp);
    const QRect black = BoxOf(img, qRgb(0, 0, 0));
    ASSERT_FALSE(black.isEmpty());
    // In the up state the black caption stays within one line's height, and no gray is drawn.
    EXPECT_LE(black.height(), lineHeight);
    EXPECT_TRUE(BoxOf(img, qRgb(128, 128, 128)).isEmpty());
}

} // namespace
