#pragma once

#include <cstdint>
#include <string>

// Geometry of the analog gauge: pure functions of its size, text metrics and
// properties. Qt-free.
//
// Angles are degrees held as 32-bit floats: 0 points straight down from the
// centre and angles grow clockwise on the screen (90 left, 180 up, 270
// right). Coordinates are whole pixels of the control's client area, y down.

// Where the caption stands: in the upper or the lower half of the dial.
enum TCaptionPos : std::uint8_t { cpTop = 0, cpBottom = 1 };

struct TGaugePoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGaugePoint&, const TGaugePoint&) = default;
};

// The dial's layout fields (all 0 until the first layout).
struct TGaugeLayout {
    int Margin = 0;
    int OuterA = 0;
    int OuterB = 0;
    int CenterX = 0;
    int CenterY = 0;
    int InnerA = 0;
    int InnerB = 0;
    bool operator==(const TGaugeLayout&) const = default;
};

// The value range of the scale.
struct TGaugeScale {
    float Min = 0;
    float Max = 100;
    std::int32_t AngularRange = 270;
    float StartAngle = 45;
    bool operator==(const TGaugeScale&) const = default;
};

// Measures text in the font the gauge draws with; the widget answers with the
// platform's font metrics, tests with fixed numbers.
class ITextMeasure {
public:
    virtual ~ITextMeasure() = default;
    virtual int TextWidth(const std::string& text) const = 0;
    virtual int TextHeight(const std::string& text) const = 0;
};

// Distance from the centre to the ellipse with semi-axes A (horizontal) and
// B (vertical) in direction t; 0 when a semi-axis is 0 or less.
float EllipseRadius(int A, int B, float t);
// Offset from the centre of the ellipse point in direction t.
int EllipseOffsetX(int A, int B, float t);
int EllipseOffsetY(int A, int B, float t);
// The ellipse point in direction t around (cx, cy).
TGaugePoint EllipsePoint(int cx, int cy, int A, int B, float t);
// The point at 360 - t, taken as the mirror of the point at t.
TGaugePoint MirroredEllipsePoint(int cx, int cy, int A, int B, float t);

// The largest vertical semi-axis for which the dial, from the top of the outer
// ellipse down to the ends of the scale at t and 360 - t, stays less than h
// pixels tall, the horizontal semi-axis being w / 2.
int FitSemiAxis(int h, int w, float t);

// Fits the dial into a W x H control that keeps CharHeight + 2 pixels free
// below it for the value text.
TGaugeLayout CalcLayout(int W, int H, int CharHeight, float StartAngle);

// Half the difference between the outer and the inner ring: (W + H) div 25.
int RingWidth(int W, int H);
// Inset of the tick ellipse from the inner one: (W + H) div 35.
int TickInset(int W, int H);
// Radius of the knob: (KnobSize x (W + H)) div 400.
int KnobRadius(int KnobSize, int W, int H);

// Angle of a value on a linear and on a logarithmic scale. A scale that
// cannot map the value (empty span, logarithm of a value not above 0) puts
// it at StartAngle.
float ValueToAngle(const TGaugeScale& s, float v);
float LogValueToAngle(const TGaugeScale& s, float v);
// The needle's angle: logarithmic when LogScale is on.
float NeedleAngle(const TGaugeScale& s, bool LogScale, float v);

// Tick i of n (n > 1): its linear value, which also fixes its angle, and the
// value its label shows (the value the needle points to there).
float LinearTickValue(const TGaugeScale& s, int i, int n);
float TickLabelValue(const TGaugeScale& s, bool LogScale, int i, int n);

// Fixed-point text of v with at most `precision` significant digits (2..18)
// and exactly `digits` decimals, halves away from zero; scientific notation
// when the integer part needs more than `precision` digits.
std::string FormatFloatFixed(double v, int precision, int digits, char separator);
// As FormatFloatFixed, but a thousand or more reads in k, a million or more in
// M, the letter standing in place of the decimal separator (2k5, 1M5).
std::string FormatFloatAbbr(double v, int precision, int digits, char separator);

// The process-wide decimal separator the gauge formats numbers with.
using TDecimalSeparatorSource = char (*)();
char GaugeDecimalSeparator();
void SetGaugeDecimalSeparatorSource(TDecimalSeparatorSource source); // nullptr restores the default

// Top-left corner of a w x h tick label anchored at P for a tick at angle t:
// the text lies on the centre's side of the anchor.
TGaugePoint TickLabelOrigin(TGaugePoint P, float t, int w, int h);
// Top-left corner of the caption.
TGaugePoint CaptionOrigin(const TGaugeLayout& L, int H, int CharHeight, TCaptionPos pos, int CaptionVertAdj,
                          int textWidth, int textHeight);
// Top-left corner of the value readout.
TGaugePoint ValueTextOrigin(const TGaugeLayout& L, int H, int CharHeight, int textWidth);
// Tip of the needle for the angle t.
TGaugePoint NeedleTip(const TGaugeLayout& L, int NeedleWidth, float t);
