#pragma once

#include "platform/Types.h"
#include "widgets/ButtonTypes.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <array>
#include <functional>

class QPainter;
class TGlyphList;

// Where glyph and caption go inside a button face.
struct TGlyphLayout {
    QPoint GlyphPos;
    QRect TextBounds;
};

// Measures a caption with a font: the size of the text with only explicit
// line breaks starting new lines; an ampersand is not counted and "&&" counts
// as one. Tests put fixed sizes in here.
using TTextMeasure = std::function<QSize(const QFont& font, const QString& caption)>;

// The picture of a coloured button: a strip of up to four cells (up,
// disabled, down, exclusive), the state images built from it against the
// button's colour and kept in the shared glyph lists, and the layout and
// painting of glyph and caption.
class TButtonGlyph {
public:
    TButtonGlyph();
    ~TButtonGlyph();
    TButtonGlyph(const TButtonGlyph&) = delete;
    TButtonGlyph& operator=(const TButtonGlyph&) = delete;

    // A copy of the glyph; a null image empties it. Derives the cell count
    // from the proportions (exact multiple of the height, at most 4 cells).
    void SetGlyph(const QImage& bitmap);
    const QImage& SourceBitmap() const { return source_; }

    TNumGlyphs NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n);
    TColor MaskColor() const { return maskColor_; }

    void DropImages();
    // The slot of the state's image, built against `colour` on first use; -1
    // for an empty glyph. Throws std::invalid_argument for a degenerate cell.
    int MakeStateImage(TGlyphState state, TColor colour);
    int Index(TGlyphState state) const { return indexes_[static_cast<int>(state)]; }
    TGlyphList* GlyphList() const { return glyphList_; }

    void PaintGlyph(QPainter& canvas, int x, int y, TGlyphState state, TColor colour);
    void PaintCaption(QPainter& canvas, const QString& caption, const QRect& textBounds, TGlyphState state);
    TGlyphLayout CalcGlyphLayout(QPainter& canvas, const QRect& client, const QString& caption, TButtonLayout layout,
                                 int margin, int spacing) const;
    QRect PaintContent(QPainter& canvas, const QRect& client, const QString& caption, TButtonLayout layout, int margin,
                       int spacing, TGlyphState state, TColor colour);

    // The transparent colour of a bitmap: its bottom-left pixel, white for a
    // monochrome one.
    static TColor TransparentColorOf(const QImage& bitmap);

    TNotifyEvent OnChange;
    // Empty: the font's own metrics.
    TTextMeasure MeasureText;

private:
    void SourceChanged();
    QSize Measure(QPainter& canvas, const QString& caption) const;

    QImage source_;
    TGlyphList* glyphList_ = nullptr;
    std::array<int, 4> indexes_{-1, -1, -1, -1};
    TColor maskColor_ = clOlive;
    TNumGlyphs numGlyphs_ = 1;
};
