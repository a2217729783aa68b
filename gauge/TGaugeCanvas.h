#pragma once

#include "platform/Types.h"

#include <QtCore/QHash>
#include <QtCore/QRect>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>
#include <optional>

// An off-screen drawing surface with a persistent drawing state (pen, brush,
// font colour), drawing with the semantics of the classic Windows canvas:
// bounding boxes are left, top, right, bottom with the right and bottom edges
// outside the figure; sectors and arcs run anticlockwise on the screen from
// the ray through a first point to the ray through a second one; a line
// leaves out its end point; text is placed by its top-left corner.
// Coordinates are logical pixels; the surface may carry a device pixel ratio.
class TGaugeCanvas {
public:
    TGaugeCanvas();
    ~TGaugeCanvas();
    TGaugeCanvas(const TGaugeCanvas&) = delete;
    TGaugeCanvas& operator=(const TGaugeCanvas&) = delete;

    // Resizes the surface to w x h logical pixels, filled white.
    void Resize(int w, int h, qreal devicePixelRatio);
    QImage& Image() { return FImage; }
    const QImage& Image() const { return FImage; }
    bool IsEmpty() const { return FImage.isNull(); }

    // Drawing state, kept from one step to the next.
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TColor FontColor = clWindowText;
    QFont Font;
    TColor BrushColor() const { return FBrushColor; }
    bool BrushClear() const { return FBrushClear; }
    void SetBrushColor(TColor c); // makes the brush solid
    void SetBrushClear();         // clear brush; its colour becomes white

    // The whole drawing state, pen position included.
    struct TState {
        TColor PenColor = clBlack;
        int PenWidth = 1;
        TColor FontColor = clWindowText;
        TColor BrushColor = clWhite;
        bool BrushClear = false;
        int X = 0;
        int Y = 0;
    };
    TState State() const;
    void SetState(const TState& s);

    // Keeps one painter open across many steps; End() flushes it.
    void Begin();
    void End();

    void FillRect(int l, int t, int r, int b);
    void Ellipse(int l, int t, int r, int b);
    // The inside of the ellipse in the box, in one colour, without pen or
    // brush: the drawing state stays as it is.
    void FillEllipse(int l, int t, int r, int b, TColor color);
    // A sector of the ellipse in the box; when both rays coincide it is the
    // whole ellipse, or nothing with wholeWhenSame false.
    void Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2, bool wholeWhenSame = true);
    void Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // The ink of the text placed at (0, 0) by its top-left corner.
    QRect TextInk(const QString& text) const;
    // The font's metrics, made again only when the font has changed.
    const QFontMetrics& Metrics() const;

private:
    QPainter& Painter();
    void ApplyPen(QPainter& p) const;
    void ApplyBrush(QPainter& p) const;
    // A line of one pixel's width, its end point left out.
    void ThinLine(int x0, int y0, int x1, int y1);
    void ArcOrPie(bool pie, int l, int t, int r, int b, int x1, int y1, int x2, int y2, bool wholeWhenSame);

    QImage FImage;
    std::unique_ptr<QPainter> FPainter;
    TColor FBrushColor = clWhite;
    bool FBrushClear = false;
    int FX = 0;
    int FY = 0;
    struct TMeasured {
        int Width;
        QRect Ink;
    };
    const TMeasured& Measure(const QString& text) const;

    mutable std::optional<QFontMetrics> FMetrics;
    mutable QFont FMetricsFont;
    mutable QHash<QString, TMeasured> FMeasured; // in the font of FMetrics
};
