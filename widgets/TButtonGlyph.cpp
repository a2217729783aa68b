/*
 * Turns a strip of equal cells into one glyph image per state and paints it beside a caption.
 * MakeStateImage builds images on demand into a list that the process-wide GlyphCache hands out
 * for the cell size, and remembers a slot index per state. Any change of source or cell count
 * drops them all. The cache is created when missing and deleted when a glyph is destroyed while
 * the cache is empty.
 */
#include "widgets/TButtonGlyph.h"

#include "platform/desktop/SystemColors.h"
#include "widgets/MaskPaint.h"
#include "widgets/TGlyphCache.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

namespace {

QRgb Rgb(TColor c)
{
    return ToQColor(c).rgb();
}

// Top-left alignment without clipping, used both to measure the caption and to draw its disabled
// form, so the two agree.
constexpr int kCaptionFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextDontClip;

} // namespace

TButtonGlyph::TButtonGlyph()
{
    if (!GlyphCache)
        GlyphCache = new TGlyphCache;
}

TButtonGlyph::~TButtonGlyph()
{
    source_ = QImage();
    DropImages();
    if (GlyphCache && GlyphCache->IsEmpty()) {
        delete GlyphCache;
        GlyphCache = nullptr;
    }
}

TColor TButtonGlyph::TransparentColorOf(const QImage& bitmap)
{
    // A null source gets clOlive and a one-bit source white; otherwise the bottom-left pixel gives
    // the transparent colour.
    if (bitmap.isNull())
        return clOlive;
    if (bitmap.format() == QImage::Format_Mono || bitmap.format() == QImage::Format_MonoLSB)
        return clWhite;
    return FromQColor(QColor(bitmap.pixel(0, bitmap.height() - 1)));
}

void TButtonGlyph::SetGlyph(const QImage& bitmap)
{
    DropImages();
    const QImage copy = bitmap; // the argument may be our own source
    source_ = copy;
    SourceChanged();
    if (!copy.isNull() && copy.height() > 0) {
        maskColor_ = TransparentColorOf(copy);
        // The cell count is guessed from square cells: 64×16 gives 4, and 96×16 gives 6, which
        // falls back to 1. A width that is not a multiple of the height keeps the current count.
        if (copy.width() % copy.height() == 0) {
            int n = copy.width() / copy.height();
            if (n > 4)
                n = 1;
            SetNumGlyphs(n);
        }
    }
}

void TButtonGlyph::SetNumGlyphs(int n)
{
    if (n == numGlyphs_ || n <= 0)
        return;
    // A new count changes the cell width, so the built images are dropped first.
    DropImages();
    numGlyphs_ = static_cast<TNumGlyphs>(n > 255 ? 255 : n);
}

void TButtonGlyph::SourceChanged()
{
    maskColor_ = TransparentColorOf(source_);
    DropImages();
    Raise(OnChange, this);
}

void TButtonGlyph::DropImages()
{
    for (int& index : indexes_) {
        if (index != -1 && glyphList_)
            glyphList_->ReleaseSlot(index);
        index = -1;
    }
    if (GlyphCache)
        GlyphCache->ReleaseList(glyphList_);
    glyphList_ = nullptr;
}

int TButtonGlyph::MakeStateImage(TGlyphState state, TColor colour)
{
    // With fewer than three cells there is no pressed picture, so gsDown shares gsUp's image and
    // slot.
    if (state == gsDown && numGlyphs_ < 3)
        state = gsUp;
    int& index = indexes_[static_cast<int>(state)];
    if (index != -1)
        return index;
    if (source_.width() == 0 && source_.height() == 0)
        return -1;

    const int w = source_.width() / numGlyphs_;
    const int h = source_.height();
    if (!glyphList_) {
        if (!GlyphCache)
            GlyphCache = new TGlyphCache;
        glyphList_ = GlyphCache->ListFor(w, h);
    }

    // A state without its own cell uses cell 0. For example, with 2 cells gsExclusive uses cell 0
    // while gsDisabled uses cell 1.
    const int cellIndex = static_cast<int>(state) < numGlyphs_ ? static_cast<int>(state) : 0;
    const QImage cell = source_.copy(cellIndex * w, 0, w, h).convertToFormat(QImage::Format_RGB32);
    const QRgb back = Rgb(colour);
    const QRgb mask = Rgb(maskColor_);
    QImage work = cell;

    switch (state) {
    case gsUp:
    case gsDown:
        ReplaceColor(work, mask, back);
        index = glyphList_->AddImage(work);
        break;
    case gsExclusive:
        index = glyphList_->AddMaskedImage(work, mask);
        break;
    case gsDisabled:
        if (numGlyphs_ >= 2) {
            // The masks come from the unchanged cell, so each recolouring sees the original
            // pixels. White becomes the highlight colour, grey the shadow colour, and the
            // transparent colour the button colour.
            PaintThroughMask(work, MaskOfColor(cell, qRgb(255, 255, 255)), Rgb(clBtnHighlight));
            PaintThroughMask(work, MaskOfColor(cell, qRgb(128, 128, 128)), Rgb(clBtnShadow));
            PaintThroughMask(work, MaskOfColor(cell, mask), back);
        } else {
            // A single cell is embossed from its black pixels: a highlight copy one pixel
            // down-right, a shadow copy on top in place, and background everywhere else.
            const QImage black = MaskOfColor(cell, qRgb(0, 0, 0));
            work.fill(back);
            PaintThroughMask(work, black, Rgb(clBtnHighlight), QPoint(1, 1));
            PaintThroughMask(work, black, Rgb(clBtnShadow));
        }
        index = glyphList_->AddImage(work);
        break;
    }
    return index;
}

void TButtonGlyph::PaintGlyph(QPainter& canvas, int x, int y, TGlyphState state, TColor colour)
{
    if (source_.width() == 0 || source_.height() == 0)
        return;
    const int index = MakeStateImage(state, colour);
    if (index < 0)
        return;
    glyphList_->Draw(canvas, index, x, y);
}

void TButtonGlyph::PaintCaption(QPainter& canvas, const QString& caption, const QRect& textBounds, TGlyphState state)
{
    canvas.setBrush(Qt::NoBrush);
    // The disabled caption is a white copy one pixel down-right under a grey one, laid out
    // top-left in the bounds. The enabled caption is centred in the current pen colour.
    if (state == gsDisabled) {
        canvas.setPen(QColor(255, 255, 255));
        canvas.drawText(textBounds.translated(1, 1), kCaptionFlags, caption);
        canvas.setPen(QColor(128, 128, 128));
        canvas.drawText(textBounds, kCaptionFlags, caption);
    } else {
        canvas.drawText(textBounds, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip,
                        caption);
    }
}

QSize TButtonGlyph::Measure(QPainter& canvas, const QString& caption) const
{
    if (MeasureText)
        return MeasureText(canvas.font(), caption);
    return canvas.fontMetrics().boundingRect(QRect(0, 0, 0, 0), kCaptionFlags, caption).size();
}

TGlyphLayout TButtonGlyph::CalcGlyphLayout(QPainter& canvas, const QRect& client, const QString& caption,
                                           TButtonLayout layout, int margin, int spacing) const
{
    const int clientX = client.width();
    const int clientY = client.height();
    QSize glyph(0, 0);
    if (!source_.isNull() && source_.width() > 0 && source_.height() > 0)
        glyph = QSize(source_.width() / numGlyphs_, source_.height());
    const QSize text = caption.isEmpty() ? QSize(0, 0) : Measure(canvas, caption);

    QPoint glyphPos(0, 0);
    QPoint textPos(0, 0);
    const bool across = layout == blGlyphLeft || layout == blGlyphRight;
    if (across) {
        // The cross axis is centred, rounding up: a 16-pixel glyph in 23 rows starts at row 4.
        glyphPos.setY((clientY - glyph.height() + 1) / 2);
        textPos.setY((clientY - text.height() + 1) / 2);
    } else {
        glyphPos.setX((clientX - glyph.width() + 1) / 2);
        textPos.setX((clientX - text.width() + 1) / 2);
    }

    // The gap is dropped when either the glyph or the caption is missing.
    if (text.width() == 0 || glyph.width() == 0)
        spacing = 0;

    const int room = across ? clientX : clientY;
    const int glyphLen = across ? glyph.width() : glyph.height();
    const int textLen = across ? text.width() : text.height();
    // -1 means automatic. Example: across 75 pixels with a 16-pixel glyph and 35-pixel text,
    // making both automatic gives (75-51)/3 = 8 for each. An automatic margin with spacing 4 gives
    // (75-55+1)/2 = 10, which puts the glyph at 10 and the text at 30.
    if (margin == -1 && spacing == -1) {
        margin = (room - (glyphLen + textLen)) / 3;
        spacing = margin;
    } else if (margin == -1) {
        margin = (room - (glyphLen + spacing + textLen) + 1) / 2;
    } else if (spacing == -1) {
        spacing = ((room - (margin + glyphLen)) - textLen) / 2;
    }

    switch (layout) {
    case blGlyphLeft:
        glyphPos.setX(margin);
        textPos.setX(glyphPos.x() + glyph.width() + spacing);
        break;
    case blGlyphRight:
        glyphPos.setX(clientX - margin - glyph.width());
        textPos.setX(glyphPos.x() - spacing - text.width());
        break;
    case blGlyphTop:
        glyphPos.setY(margin);
        textPos.setY(glyphPos.y() + glyph.height() + spacing);
        break;
    case blGlyphBottom:
        glyphPos.setY(clientY - margin - glyph.height());
        textPos.setY(glyphPos.y() - spacing - text.height());
        break;
    }

    // Positions are worked out relative to the client rectangle and shifted by its top-left corner
    // at the end.
    return TGlyphLayout{glyphPos + client.topLeft(), QRect(textPos + client.topLeft(), text)};
}

QRect TButtonGlyph::PaintContent(QPainter& canvas, const QRect& client, const QString& caption, TButtonLayout layout,
                                 int margin, int spacing, TGlyphState state, TColor colour)
{
    const TGlyphLayout where = CalcGlyphLayout(canvas, client, caption, layout, margin, spacing);
    PaintGlyph(canvas, where.GlyphPos.x(), where.GlyphPos.y(), state, colour);
    PaintCaption(canvas, caption, where.TextBounds, state);
    return where.TextBounds;
}
