/*
 * Draws on an RGB32 image through one QPainter, opened by the first drawing call or by Begin and
 * kept until End, Resize or destruction. Each call sets pen and brush from the public state
 * fields, so those may change freely between calls. Boxes are normalised and shrunk by a pixel
 * into Qt's figure rectangles, and the two points of an arc or sector become a start angle and
 * span for a QPainterPath. Lines one pixel wide are stepped by hand; wider ones go through the
 * painter, and text widths and ink are cached per font.
 */
#include "gauge/TGaugeCanvas.h"

#include "platform/desktop/SystemColors.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace {

// Edges are stored as doubles. A box is Empty when it has no width or no height, which every
// figure call checks before RayAngle divides by its half sizes.
struct Box {
    double l, t, r, b;
    bool Empty() const { return r - l <= 0 || b - t <= 0; }
    // The figure's rectangle: the right and bottom edges lie outside it.
    QRectF Figure() const { return QRectF(l, t, r - l - 1, b - t - 1); }
};

Box Normalised(int l, int t, int r, int b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return {double(l), double(t), double(r), double(b)};
}

// The angle, in degrees anticlockwise from 3 o'clock, of the ellipse point
// that lies on the ray from the box's centre through (x, y), measured the way
// the painter's arcs are (on the circle the ellipse is scaled from).
double RayAngle(const Box& box, int x, int y)
{
    const double a = (box.r - box.l) / 2.0;
    const double bb = (box.b - box.t) / 2.0;
    // Dividing by the half axes maps the point onto the unit circle, and y is negated because
    // screen y grows downwards. In a box 0, 0, 100, 50 the point (100, 0) gives dx 1 and dy 1, so
    // 45 degrees rather than the 26.6 of the plain ray.
    const double dx = (x - (box.l + box.r) / 2.0) / a;
    const double dy = -(y - (box.t + box.b) / 2.0) / bb;
    return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

} // namespace

TGaugeCanvas::TGaugeCanvas() = default;
TGaugeCanvas::~TGaugeCanvas()
{
    End();
}

void TGaugeCanvas::Resize(int w, int h, qreal devicePixelRatio)
{
    // The open painter is ended before its image is replaced. A size of zero or less leaves a null
    // image, and then every drawing call draws nothing. The device size rounds up: 101 logical
    // pixels at ratio 1.5 make 152.
    End();
    if (w <= 0 || h <= 0) {
        FImage = QImage();
        return;
    }
    FImage = QImage(int(std::ceil(w * devicePixelRatio)), int(std::ceil(h * devicePixelRatio)), QImage::Format_RGB32);
    FImage.setDevicePixelRatio(devicePixelRatio);
    FImage.fill(Qt::white);
}

TGaugeCanvas::TState TGaugeCanvas::State() const
{
    return {PenColor, PenWidth, FontColor, FBrushColor, FBrushClear, FX, FY};
}

void TGaugeCanvas::SetState(const TState& s)
{
    PenColor = s.PenColor;
    PenWidth = s.PenWidth;
    FontColor = s.FontColor;
    FBrushColor = s.BrushColor;
    FBrushClear = s.BrushClear;
    FX = s.X;
    FY = s.Y;
}

const QFontMetrics& TGaugeCanvas::Metrics() const
{
    // A new font also clears the measured texts, whose widths and ink belong to the old font.
    if (!FMetrics || !(FMetricsFont == Font)) {
        FMetricsFont = Font;
        FMetrics.emplace(Font);
        FMeasured.clear();
    }
    return *FMetrics;
}

const TGaugeCanvas::TMeasured& TGaugeCanvas::Measure(const QString& text) const
{
    const QFontMetrics& fm = Metrics();
    auto it = FMeasured.constFind(text);
    if (it != FMeasured.constEnd())
        return *it;
    if (FMeasured.size() >= 256)
        FMeasured.clear(); // texts of values come and go; labels are measured again at once
    // The ink is moved down by the ascent, so it is relative to the top-left placement TextOut
    // uses, where the baseline sits at y plus the ascent.
    return *FMeasured.insert(text, {fm.horizontalAdvance(text), fm.boundingRect(text).translated(0, fm.ascent())});
}

QRect TGaugeCanvas::TextInk(const QString& text) const
{
    return Measure(text).Ink;
}

void TGaugeCanvas::SetBrushColor(TColor c)
{
    FBrushColor = c;
    FBrushClear = false;
}

void TGaugeCanvas::SetBrushClear()
{
    FBrushClear = true;
    FBrushColor = clWhite;
}

void TGaugeCanvas::Begin()
{
    if (!IsEmpty())
        Painter();
}

void TGaugeCanvas::End()
{
    FPainter.reset();
}

QPainter& TGaugeCanvas::Painter()
{
    if (!FPainter) {
        FPainter = std::make_unique<QPainter>(&FImage);
        // Anti-aliasing stays off, so shapes set whole pixels instead of blending into what lies
        // beneath.
        FPainter->setRenderHint(QPainter::Antialiasing, false);
    }
    return *FPainter;
}

void TGaugeCanvas::ApplyPen(QPainter& p) const
{
    QPen pen(ToQColor(PenColor));
    // A width of zero or less still draws one pixel wide; only wider pens get round caps.
    pen.setWidth(std::max(PenWidth, 1));
    pen.setCapStyle(PenWidth > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
}

void TGaugeCanvas::ApplyBrush(QPainter& p) const
{
    if (FBrushClear)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(ToQColor(FBrushColor));
}

void TGaugeCanvas::FillRect(int l, int t, int r, int b)
{
    // A clear brush fills nothing, and no pen is used. For example, (0, 0, 10, 5) covers exactly
    // pixels 0 to 9 across and 0 to 4 down.
    if (IsEmpty() || FBrushClear)
        return;
    const Box box = Normalised(l, t, r, b);
    Painter().fillRect(QRectF(box.l, box.t, box.r - box.l, box.b - box.t), ToQColor(FBrushColor));
}

void TGaugeCanvas::Ellipse(int l, int t, int r, int b)
{
    const Box box = Normalised(l, t, r, b);
    if (IsEmpty() || box.Empty())
        return;
    QPainter& p = Painter();
    ApplyPen(p);
    ApplyBrush(p);
    p.drawEllipse(box.Figure());
}

void TGaugeCanvas::FillEllipse(int l, int t, int r, int b, TColor color)
{
    const Box box = Normalised(l, t, r, b);
    if (IsEmpty() || box.Empty())
        return;
    QPainter& p = Painter();
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(color));
    p.drawEllipse(box.Figure());
}

void TGaugeCanvas::ArcOrPie(bool pie, int l, int t, int r, int b, int x1, int y1, int x2, int y2, bool wholeWhenSame)
{
    const Box box = Normalised(l, t, r, b);
    if (IsEmpty() || box.Empty())
        return;
    const double start = RayAngle(box, x1, y1);
    // The span is brought into 0 to 360, since the start may lie at a greater angle than the end:
    // 90 to 0 degrees gives -90 and so 270, anticlockwise. Coinciding rays give about zero, which
    // becomes the whole ellipse or nothing.
    double span = RayAngle(box, x2, y2) - start;
    while (span < 0)
        span += 360.0;
    while (span > 360.0)
        span -= 360.0;
    if (span < 1e-9) {
        if (!wholeWhenSame)
            return;
        span = 360.0;
    }
    const QRectF rect = box.Figure();
    QPainterPath path;
    // A sector runs from the centre along the arc and closes back. An arc starts with arcMoveTo,
    // so no line comes from the centre, and it never takes the brush.
    if (pie) {
        path.moveTo(rect.center());
        path.arcTo(rect, start, span);
        path.closeSubpath();
    } else {
        path.arcMoveTo(rect, start);
        path.arcTo(rect, start, span);
    }
    QPainter& p = Painter();
    ApplyPen(p);
    if (pie)
        ApplyBrush(p);
    else
        p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void TGaugeCanvas::Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2, bool wholeWhenSame)
{
    ArcOrPie(true, l, t, r, b, x1, y1, x2, y2, wholeWhenSame);
}

void TGaugeCanvas::Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
{
    ArcOrPie(false, l, t, r, b, x1, y1, x2, y2, true);
}

void TGaugeCanvas::MoveTo(int x, int y)
{
    FX = x;
    FY = y;
}

void TGaugeCanvas::LineTo(int x, int y)
{
    // Width one goes through ThinLine; wider lines go to the painter, whose round caps cover the
    // end point too. The pen position moves even on an empty surface, so a following LineTo starts
    // from here.
    if (!IsEmpty()) {
        if (PenWidth <= 1)
            ThinLine(FX, FY, x, y);
        else {
            QPainter& p = Painter();
            ApplyPen(p);
            p.drawLine(QPointF(FX, FY), QPointF(x, y));
        }
    }
    FX = x;
    FY = y;
}

void TGaugeCanvas::ThinLine(int x0, int y0, int x1, int y1)
{
    // One pixel per step along the longer axis, from the start point up to
    // the end point, which stays out whatever the direction. The other
    // coordinate is rounded to the nearest pixel, halves upwards.
    const std::int64_t dx = std::int64_t{x1} - x0, dy = std::int64_t{y1} - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
    if (n == 0)
        return;
    const std::int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
    const std::int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    const std::int64_t extent = xMajor ? FImage.width() : FImage.height();
    const std::int64_t size = std::int64_t(std::ceil(static_cast<double>(extent) / FImage.devicePixelRatio()));
    const std::int64_t step = dMajor > 0 ? 1 : -1;
    // Only the steps whose major coordinate lies on the surface: a line far
    // off it costs nothing.
    std::int64_t first = 0, last = n - 1;
    if (step > 0) {
        first = std::max(first, -major0);
        last = std::min(last, size - 1 - major0);
    } else {
        first = std::max(first, major0 - (size - 1));
        last = std::min(last, major0);
    }
    if (first > last)
        return;
    auto minorAt = [&](std::int64_t i) {
        // floor(minor0 + i * dMinor / n + 1/2) in integers
        const std::int64_t num = 2 * i * dMinor + n;
        const std::int64_t den = 2 * n;
        return minor0 + (num >= 0 ? num / den : -((-num + den - 1) / den));
    };
    QPainter& p = Painter();
    const QColor color = ToQColor(PenColor);
    if (dMinor == 0) {
        const std::int64_t a = major0 + step * first, b = major0 + step * last;
        const std::int64_t lo = std::min(a, b), len = std::abs(b - a) + 1;
        if (xMajor)
            p.fillRect(QRectF(double(lo), double(minor0), double(len), 1.0), color);
        else
            p.fillRect(QRectF(double(minor0), double(lo), 1.0, double(len)), color);
        return;
    }
    for (std::int64_t i = first; i <= last; ++i) {
        const double major = double(major0 + step * i), minor = double(minorAt(i));
        p.fillRect(xMajor ? QRectF(major, minor, 1.0, 1.0) : QRectF(minor, major, 1.0, 1.0), color);
    }
}

void TGaugeCanvas::TextOut(int x, int y, const QString& text)
{
    if (IsEmpty() || text.isEmpty())
        return;
    QPainter& p = Painter();
    p.setFont(Font);
    const QFontMetrics& fm = Metrics();
    // A solid brush first fills the cell of advance width by font height, the same cell TextWidth
    // and TextHeight report.
    if (!FBrushClear)
        p.fillRect(QRect(x, y, Measure(text).Width, fm.height()), ToQColor(FBrushColor));
    p.setPen(ToQColor(FontColor));
    p.drawText(QPointF(x, y + fm.ascent()), text);
}

int TGaugeCanvas::TextWidth(const QString& text) const
{
    return Measure(text).Width;
}

int TGaugeCanvas::TextHeight(const QString& text) const
{
    (void)text;
    // Every text gets the font's full height, whatever its glyphs.
    return Metrics().height();
}
