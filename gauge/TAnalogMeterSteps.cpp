// The gauge's drawing steps: each paints one part of the face (the dial,
// the zones, the scale, the ticks and their labels, the caption, the needle,
// the value's text, the frame) onto the layer it is given; the layers and
// their composition are in TAnalogMeter.cpp.
#include "gauge/TAnalogMeter.h"

#include <algorithm>

namespace {

QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// The cell is the advance width by the font's height, the area TextOut fills. The ink is added for
// glyphs that reach past that cell, and then two pixels more on each side. For text at (10, 20)
// with a 40 by 16 cell and ink starting a pixel left of it, the result runs x 7 to 51 and y 18 to
// 37.
QRect TAnalogMeter::TextRect(int x, int y, const QString& text) const
{
    const QRect cell(x, y, FFace.TextWidth(text), FFace.TextHeight(text));
    return (cell | FFace.TextInk(text).translated(x, y)).adjusted(-2, -2, 2, 2);
}

// The mask is cleared to black here, so later steps mark in white only what they draw.
void TAnalogMeter::DrawFace()
{
    FFace.SetBrushColor(Color());
    FFace.FillRect(0, 0, Width(), Height());
    if (Masked()) {
        FMask.SetBrushColor(clBlack);
        FMask.FillRect(0, 0, Width(), Height());
    }
}

// One sector of the outer ellipse is drawn per non-empty zone: Min to LowZoneValue, LowZoneValue
// to HighZoneValue, HighZoneValue to Max. Each Pie is given the zone's upper end's point first and
// its lower end's point second.
void TAnalogMeter::DrawZones()
{
    const TGaugeLayout& L = Layout();
    const int l = L.CenterX - L.OuterA, t = L.CenterY - L.OuterB;
    const int r = L.CenterX + L.OuterA, b = L.CenterY + L.OuterB;
    const TGaugeScale s = Scale();
    const TGaugePoint S = EllipsePoint(L.CenterX, L.CenterY, L.OuterA, L.OuterB, StartAngle());
    const TGaugePoint E = MirroredEllipsePoint(L.CenterX, L.CenterY, L.OuterA, L.OuterB, StartAngle());
    const TGaugePoint PL = EllipsePoint(L.CenterX, L.CenterY, L.OuterA, L.OuterB,
                                        NeedleAngle(s, LogScale(), LowZoneValue()));
    const TGaugePoint PH = EllipsePoint(L.CenterX, L.CenterY, L.OuterA, L.OuterB,
                                        NeedleAngle(s, LogScale(), HighZoneValue()));
    // A zone whose two ends meet on the dial is a full ring only when it
    // spans the whole scale of a full circle; a narrower one is left out.
    auto whole = [&](float from, float to) { return AngularRange() == 360 && from == Min() && to == Max(); };

    FFace.PenWidth = 2;
    FFace.PenColor = ShadowColor();
    if (LowZoneValue() > Min()) {
        FFace.SetBrushColor(LowZoneColor());
        FFace.Pie(l, t, r, b, PL.X, PL.Y, S.X, S.Y, whole(Min(), LowZoneValue()));
    }
    if (HighZoneValue() > LowZoneValue()) {
        FFace.SetBrushColor(OKZoneColor());
        FFace.Pie(l, t, r, b, PH.X, PH.Y, PL.X, PL.Y, whole(LowZoneValue(), HighZoneValue()));
    }
    if (HighZoneValue() < Max()) {
        FFace.SetBrushColor(HighZoneColor());
        FFace.Pie(l, t, r, b, E.X, E.Y, PH.X, PH.Y, whole(HighZoneValue(), Max()));
    }
    // The mask gets the whole sector from E back to S in white, whichever zones are coloured.
    if (Masked()) {
        FMask.PenWidth = 2;
        FMask.PenColor = clWhite;
        FMask.SetBrushColor(clWhite);
        FMask.Pie(l, t, r, b, E.X, E.Y, S.X, S.Y);
    }
}

// The arc's two ends mirror each other across the vertical through the centre, one at CenterX -
// dxS and one at CenterX + dxS. Only ShowZones draws the arc; the disc below is drawn either way.
void TAnalogMeter::DrawScaleArc()
{
    const TGaugeLayout& L = Layout();
    const int dxS = EllipseOffsetX(L.OuterA, L.OuterB, StartAngle());
    const int dyS = EllipseOffsetY(L.OuterA, L.OuterB, StartAngle());
    FFace.PenWidth = 2;
    FFace.PenColor = ShadowColor();
    if (ShowZones()) {
        // The face colour within the arc first: no pixel of a zone is left
        // between the arc and the disc inside it, whatever the rounding.
        FFace.FillEllipse(L.CenterX - L.InnerA, L.CenterY - L.InnerB, L.CenterX + L.InnerA, L.CenterY + L.InnerB,
                          Color());
        FFace.Arc(L.CenterX - L.InnerA, L.CenterY - L.InnerB, L.CenterX + L.InnerA, L.CenterY + L.InnerB,
                  L.CenterX - dxS, L.CenterY + dyS, L.CenterX + dxS, L.CenterY + dyS);
    }
    // The disc lies two pixels inside the inner box on each side and covers the zones within the
    // arc in the face colour. On the mask it takes back, in black, the white of the zones' sector.
    const int l = L.CenterX - L.InnerA + 2, t = L.CenterY - L.InnerB + 2;
    const int r = L.CenterX + L.InnerA - 2, b = L.CenterY + L.InnerB - 2;
    FFace.PenColor = Color();
    FFace.SetBrushColor(Color());
    FFace.Ellipse(l, t, r, b);
    if (Masked()) {
        FMask.PenWidth = 2;
        FMask.PenColor = clBlack;
        FMask.SetBrushColor(clBlack);
        FMask.Ellipse(l, t, r, b);
    }
}

// Each tick is a one-pixel line from the inner ellipse inward by TickInset's amount, at the angle
// of its evenly spaced value. With pen width 1 the canvas leaves the inner end out. A TickCount of
// zero draws nothing.
void TAnalogMeter::DrawTicks()
{
    const TGaugeLayout& L = Layout();
    const int k = TickInset(Width(), Height());
    const TGaugeScale s = Scale();
    FFace.PenColor = TickColor();
    FFace.PenWidth = 1;
    if (Masked()) {
        FMask.PenColor = clWhite;
        FMask.PenWidth = 1;
    }
    const int n = TickCount();
    for (int i = 0; i < n; ++i) {
        const float angle = ValueToAngle(s, LinearTickValue(s, i, n));
        const TGaugePoint p1 = EllipsePoint(L.CenterX, L.CenterY, L.InnerA, L.InnerB, angle);
        const TGaugePoint p2 = EllipsePoint(L.CenterX, L.CenterY, L.InnerA - k, L.InnerB - k, angle);
        FFace.MoveTo(p1.X, p1.Y);
        FFace.LineTo(p2.X, p2.Y);
        if (Masked()) {
            FMask.MoveTo(p1.X, p1.Y);
            FMask.LineTo(p2.X, p2.Y);
        }
    }
}

// Positions use the evenly spaced value, while the text shows TickLabelValue under LogScale. With
// a clear brush, TextOut fills no cell behind the text. Only the face's font colour is put back at
// the end.
void TAnalogMeter::DrawTickLabels()
{
    const TGaugeLayout& L = Layout();
    const int k = TickInset(Width(), Height());
    const TGaugeScale s = Scale();
    const char separator = GaugeDecimalSeparator();
    const TColor fontColor = FFace.FontColor;
    FFace.FontColor = TickColor();
    FFace.SetBrushClear();
    if (Masked()) {
        FMask.FontColor = clWhite;
        FMask.SetBrushClear();
    }
    const int n = TickCount();
    for (int i = 0; i < n; ++i) {
        const float angle = ValueToAngle(s, LinearTickValue(s, i, n));
        const float label = TickLabelValue(s, LogScale(), i, n);
        const QString text = Text(TickValAbbr() ? FormatFloatAbbr(label, TickPrecision(), TickDigits(), separator)
                                                : FormatFloatFixed(label, TickPrecision(), TickDigits(), separator));
        const TGaugePoint anchor = EllipsePoint(L.CenterX, L.CenterY, L.InnerA - k, L.InnerB - k, angle);
        const TGaugePoint o = TickLabelOrigin(anchor, angle, FFace.TextWidth(text), FFace.TextHeight(text));
        FFace.TextOut(o.X, o.Y, text);
        if (Masked()) {
            // The mask's origin is measured with the mask's own font, which may differ from the
            // face's.
            const TGaugePoint m = TickLabelOrigin(anchor, angle, FMask.TextWidth(text), FMask.TextHeight(text));
            FMask.TextOut(m.X, m.Y, text);
        }
    }
    FFace.FontColor = fontColor;
}

// A solid brush in the face colour makes TextOut fill the caption's cell first, hiding what lies
// under it. On the mask that cell turns black.
void TAnalogMeter::DrawCaption()
{
    const QString text = Text(Caption());
    const TGaugePoint o = CaptionOrigin(Layout(), Height(), CharHeight(), CaptionPosition(), CaptionVertAdj(),
                                        FFace.TextWidth(text), FFace.TextHeight(text));
    FFace.SetBrushColor(Color());
    FFace.TextOut(o.X, o.Y, text);
    if (Masked()) {
        FMask.SetBrushColor(clBlack);
        FMask.TextOut(o.X, o.Y, text);
    }
}

// This handles the previous value's readout. Its TextRect, cell and ink together, is restored from
// the underlay and touched. On the mask the old text is drawn again in black at the same origin to
// take its white glyphs back out, and the font colour returns to white for the next readout.
void TAnalogMeter::EraseValueText()
{
    const QString text = ValueText(PrevValue());
    const TGaugePoint o = ValueTextOrigin(Layout(), Height(), CharHeight(), FFace.TextWidth(text));
    // The readout's place gets back what lies beneath it, to the last
    // pixel: text drawn over in the face colour would leave the grey of
    // smoothed edges wherever it lies outside the inner disc.
    FFace.SetBrushClear();
    const QRect place = TextRect(o.X, o.Y, text);
    RestoreUnderlay(place);
    Touch(place);
    if (Masked()) {
        FMask.SetBrushClear();
        FMask.FontColor = clBlack;
        FMask.TextOut(o.X, o.Y, text);
        FMask.FontColor = clWhite;
    }
}

// After the needle comes the knob: a three-pixel ring in the shadow colour shifted one pixel
// right, then the knob's disc over it, so the shadow shows mostly on the right.
void TAnalogMeter::DrawNeedle()
{
    const TGaugeLayout& L = Layout();
    const int cx = L.CenterX, cy = L.CenterY;
    const int r = KnobRadius(KnobSize(), Width(), Height());
    const TGaugePoint tip = NeedleTip(L, NeedleWidth(), NeedleAngle(Scale(), LogScale(), Value()));
    const TColor knob = KnobColor();
    auto draw = [&](TGaugeCanvas& c, TColor needle, TColor shadow, TColor knobColor) {
        c.PenWidth = NeedleWidth();
        c.PenColor = needle;
        c.MoveTo(cx, cy);
        c.LineTo(tip.X, tip.Y);
        c.PenWidth = 3;
        c.PenColor = shadow;
        c.Ellipse(cx - r + 1, cy - r, cx + r + 1, cy + r);
        c.PenWidth = 1;
        c.PenColor = knobColor;
        c.SetBrushColor(knobColor);
        c.Ellipse(cx - r, cy - r, cx + r, cy + r);
    };
    draw(FFace, TickColor(), clBtnShadow, knob);
    // With NeedleWidth 3, a needle from (100, 100) to (160, 70) touches x 95 to 165 and y 65 to
    // 105.
    const int w = NeedleWidth() + 2;
    Touch(QRect(QPoint(std::min(cx, tip.X), std::min(cy, tip.Y)), QPoint(std::max(cx, tip.X), std::max(cy, tip.Y)))
              .adjusted(-w, -w, w, w));
    // The area reaches three pixels past the radius on the left, top and bottom, and four on the
    // right for the shadow's shift. With r 10 at (100, 100) it gives x 87 to 114 and y 87 to 113.
    Touch(QRect(QPoint(cx - r - 3, cy - r - 3), QPoint(cx + r + 4, cy + r + 3)));
    if (Masked()) {
        // A white brush makes the shadow ring's fill white on the mask too.
        FMask.SetBrushColor(clWhite);
        draw(FMask, clWhite, clWhite, clWhite);
    }
}

// The brush is clear, so the disc shows between the glyphs; the text's TextRect is touched.
void TAnalogMeter::DrawValueText()
{
    const QString text = ValueText(Value());
    const TGaugePoint o = ValueTextOrigin(Layout(), Height(), CharHeight(), FFace.TextWidth(text));
    FFace.SetBrushClear();
    FFace.TextOut(o.X, o.Y, text);
    Touch(TextRect(o.X, o.Y, text));
    if (Masked()) {
        FMask.SetBrushClear();
        FMask.FontColor = clWhite;
        FMask.TextOut(o.X, o.Y, text);
    }
}

// The frame is dark on the left and top and light on the right and bottom. Each LineTo leaves out
// its end point, which decides the corners. The start (0, h) lies just off the surface and is
// skipped. The top-right corner comes out light from the third line's start. The bottom-left (0, h
// - 1), left out by the last line, stays dark from the first.
void TAnalogMeter::DrawFrame()
{
    const int w = Width(), h = Height();
    auto draw = [&](TGaugeCanvas& c, TColor dark, TColor light) {
        c.PenWidth = 1;
        c.PenColor = dark;
        c.MoveTo(0, h);
        c.LineTo(0, 0);
        c.LineTo(w - 1, 0);
        c.PenColor = light;
        c.LineTo(w - 1, h - 1);
        c.LineTo(0, h - 1);
    };
    draw(FFace, clBtnShadow, clBtnHighlight);
    if (Masked())
        draw(FMask, clWhite, clWhite);
}
