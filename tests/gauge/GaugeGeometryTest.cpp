/*
 * Checks the gauge's geometry and number formatting against fixed numbers. It covers ellipse
 * offsets and radii, the layout worked out from a control's size, and the mapping from values to
 * angles on linear and logarithmic scales. It also covers tick label placement and plain and
 * abbreviated number text. The MainGauge fixture pins the main window's gauge, so its tests follow
 * one layout from size through ticks, needle and caption. Degenerate input, such as semi-axes of
 * zero or below, empty or inverted scales and NaN, must give zero, the start angle or a finite
 * value.
 */
#include "gauge/GaugeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(GaugeGeometry, EllipseOffsetsAroundTheDial)
{
    struct Case {
        float t;
        int dx, dy;
    };
    // Angle 0 points down (dy = +b = 57), 90 left (dx = -a), 180 up and 270 right; at 45 both
    // offsets have size 40 even though a and b differ.
    for (const Case& c : {Case{0, 0, 57}, Case{45, -40, 40}, Case{90, -55, 0}, Case{180, 0, -57}, Case{270, 55, 0}}) {
        EXPECT_EQ(EllipseOffsetX(55, 57, c.t), c.dx) << c.t;
        EXPECT_EQ(EllipseOffsetY(55, 57, c.t), c.dy) << c.t;
    }
    EXPECT_EQ(EllipseRadius(55, 57, 0), 57.0f);
    EXPECT_EQ(EllipseRadius(55, 57, 90), 55.0f);
    // The x offset is mirrored, so the centre (60, 62) plus (40, 40) gives (100, 102).
    EXPECT_EQ(MirroredEllipsePoint(60, 62, 55, 57, 45), (TGaugePoint{100, 102}));
}

TEST(GaugeGeometry, DegenerateEllipseHasNoRadius)
{
    // A semi-axis of zero or below gives a zero radius and zero offsets at every angle, even past
    // 180.
    for (auto [a, b] : {std::pair{0, 57}, std::pair{55, 0}, std::pair{-3, 10}, std::pair{10, -3}})
        for (float t : {0.f, 45.f, 90.f, 200.f}) {
            EXPECT_EQ(EllipseRadius(a, b, t), 0.0f);
            EXPECT_EQ(EllipseOffsetX(a, b, t), 0);
            EXPECT_EQ(EllipseOffsetY(a, b, t), 0);
        }
}

TEST(GaugeGeometry, LayoutOfANewControl)
{
    // For 121 x 117 the centre x is 121 / 2 = 60 and the centre y is Margin 5 + OuterB 57 = 62;
    // the inner ellipse is 9 smaller on each axis, and ticks sit TickInset = 6 further in.
    const TGaugeLayout L = CalcLayout(121, 117, 8, 45);
    EXPECT_EQ(L.Margin, 5);
    EXPECT_EQ(L.OuterB, 57);
    EXPECT_EQ(L.CenterY, 62);
    EXPECT_EQ(L.CenterX, 60);
    EXPECT_EQ(L.OuterA, 55);
    EXPECT_EQ(L.InnerA, 46);
    EXPECT_EQ(L.InnerB, 48);
    EXPECT_EQ(KnobRadius(10, 121, 117), 5);
    EXPECT_EQ(L.InnerA - TickInset(121, 117), 40);
    EXPECT_EQ(L.InnerB - TickInset(121, 117), 42);

    // A full circle has to fit twice its semi-axis in the height, so OuterB drops from 57 to 48
    // and the centre rises to 5 + 48 = 53.
    const TGaugeLayout full = CalcLayout(121, 117, 8, 0); // AngularRange 360
    EXPECT_EQ(full.OuterB, 48);
    EXPECT_EQ(full.CenterY, 53);
    EXPECT_EQ(full.InnerB, 39);
}

TEST(GaugeGeometry, FitSemiAxis)
{
    // These are the fits behind the 121 x 117 layout above: 57 for the partial dial and 48 for the
    // full circle.
    EXPECT_EQ(FitSemiAxis(97, 111, 45), 57);
    EXPECT_EQ(FitSemiAxis(97, 111, 0), 48);    // a full circle is 2b tall
    // From 90 onwards the dial's ends do not reach below the centre, so the answer is the first
    // argument, 103, the main gauge's OuterB.
    EXPECT_EQ(FitSemiAxis(103, 208, 90), 103); // ends not below the centre
    EXPECT_EQ(FitSemiAxis(103, 208, 135), 103);
    // no room: still an answer, and quickly
    EXPECT_LE(FitSemiAxis(-5, 40, 45), 0);
    EXPECT_LE(FitSemiAxis(20, -40, 45), 20);
    EXPECT_LE(FitSemiAxis(0, 0, 0), 0);
}

// The main window's gauge: 224 x 129, AngularRange 180, Max 10000, 11 ticks.
class MainGauge : public ::testing::Test {
protected:
    TGaugeLayout L = CalcLayout(224, 129, 8, 90);
    TGaugeScale s{0, 10000, 180, 90};
};

TEST_F(MainGauge, Layout)
{
    // The centre y is Margin 8 + OuterB 103 = 111, so the half dial's flat side lies near the
    // bottom of the 129 height.
    EXPECT_EQ(L.Margin, 8);
    EXPECT_EQ(L.OuterB, 103);
    EXPECT_EQ(L.CenterY, 111);
    EXPECT_EQ(L.CenterX, 112);
    EXPECT_EQ(L.OuterA, 104);
    EXPECT_EQ(L.InnerA, 90);
    EXPECT_EQ(L.InnerB, 89);
    EXPECT_EQ(L.InnerA - TickInset(224, 129), 80);
    EXPECT_EQ(L.InnerB - TickInset(224, 129), 79);
}

TEST_F(MainGauge, TicksLabelsAndAnchors)
{
    const int k = TickInset(224, 129);
    for (int i = 0; i < 11; ++i) {
        // Tick i of 11 maps to 90 + 18i degrees, the 180 degrees split into 10 gaps; its label
        // value abbreviated with no decimals reads as i, for example 10000 as 10.
        const float t = ValueToAngle(s, LinearTickValue(s, i, 11));
        EXPECT_EQ(t, 90.0f + 18.0f * i) << i;
        EXPECT_EQ(FormatFloatAbbr(TickLabelValue(s, false, i, 11), 7, 0, '.'), std::to_string(i)) << i;
    }
    // With k = 10 the anchor ellipse has semi-axes 80 and 79, so 90 degrees lies 80 left of the
    // centre at (32, 111) and 180 lies 79 above it at (112, 32).
    auto anchor = [&](float t) { return EllipsePoint(L.CenterX, L.CenterY, L.InnerA - k, L.InnerB - k, t); };
    EXPECT_EQ(anchor(90), (TGaugePoint{32, 111}));
    EXPECT_EQ(anchor(180), (TGaugePoint{112, 32}));
    EXPECT_EQ(anchor(270), (TGaugePoint{192, 111}));
}

TEST_F(MainGauge, NeedleCaptionAndValueText)
{
    // Half the scale, 5000, points straight up at 180 degrees, so the tip keeps the centre's x of
    // 112 and lies 85 above the centre.
    EXPECT_EQ(NeedleTip(L, 3, ValueToAngle(s, 5000)), (TGaugePoint{112, 26}));
    EXPECT_EQ(CaptionOrigin(L, 129, 8, cpTop, 23, 100, 19).Y, 85);
    EXPECT_EQ(CaptionOrigin(L, 129, 8, cpTop, 23, 100, 19).X, 62);
    // cpBottom centres the text on the middle height
    EXPECT_EQ(CaptionOrigin(L, 129, 8, cpBottom, 0, 100, 19).Y, (111 + 8 + 129 - 8 - 2 - 14) / 2 - 9);
    EXPECT_EQ(ValueTextOrigin(L, 129, 8, 41), (TGaugePoint{92, 112}));
}

TEST(GaugeGeometry, LogarithmicScale)
{
    // On a 1 to 1000 log scale four ticks are a decade apart, at 45, 135, 225 and 315, and their
    // labels are the powers of ten.
    const TGaugeScale s{1, 1000, 270, 45};
    const float angles[] = {45, 135, 225, 315};
    const float labels[] = {1, 10, 100, 1000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ValueToAngle(s, LinearTickValue(s, i, 4)), angles[i]) << i;
        EXPECT_EQ(TickLabelValue(s, true, i, 4), labels[i]) << i;
    }
    // With the log flag, 10 sits one decade up at 135; without it the needle uses the linear
    // mapping.
    EXPECT_EQ(NeedleAngle(s, true, 10), 135.0f);
    EXPECT_EQ(NeedleAngle(s, false, 10), ValueToAngle(s, 10));
}

TEST(GaugeGeometry, ScalesThatCannotMapAValueStayAtTheStart)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Min equal to Max, NaN, and a zero Min or a zero value on a log scale all leave the angle at
    // the start, 45; inverted or negative log ranges must at least give finite numbers.
    const TGaugeScale empty{50, 50, 270, 45};
    EXPECT_EQ(ValueToAngle(empty, 50), 45.0f);
    EXPECT_EQ(LogValueToAngle(empty, 50), 45.0f);
    EXPECT_EQ(ValueToAngle(TGaugeScale{0, 100, 270, 45}, nan), 45.0f);
    const TGaugeScale inverted{1, 0.5f, 270, 45}; // log scale with Min above Max
    EXPECT_TRUE(std::isfinite(LogValueToAngle(inverted, 0.5f)));
    EXPECT_EQ(LogValueToAngle(TGaugeScale{0, 100, 270, 45}, 10), 45.0f);
    EXPECT_EQ(LogValueToAngle(TGaugeScale{1, 100, 270, 45}, 0), 45.0f);
    const TGaugeScale negative{1, -5, 270, 45};
    EXPECT_TRUE(std::isfinite(TickLabelValue(negative, true, 1, 3)));
}

TEST(GaugeGeometry, LabelPlacementSlidesAroundTheAnchor)
{
    const TGaugePoint P{100, 50};
    const int w = 20, h = 10;
    // The label slides around its anchor with the angle: centred below P at 180, starting at P and
    // centred vertically at 90, and in between by a fraction of its size, so at 300 the y offset
    // is trunc(10 x 0.8333) = 8 above P.
    EXPECT_EQ(TickLabelOrigin(P, 180, w, h), (TGaugePoint{90, 50})); // centred below
    EXPECT_EQ(TickLabelOrigin(P, 90, w, h), (TGaugePoint{100, 45})); // centred to the right
    EXPECT_EQ(TickLabelOrigin(P, 45, w, h), (TGaugePoint{100, 40})); // bottom-left corner at P
    EXPECT_EQ(TickLabelOrigin(P, 360, w, h), (TGaugePoint{90, 40})); // centred above
    EXPECT_EQ(TickLabelOrigin(P, 0, w, h), (TGaugePoint{90, 40}));
    EXPECT_EQ(TickLabelOrigin(P, 270, w, h), (TGaugePoint{80, 45})); // centred to the left
    EXPECT_EQ(TickLabelOrigin(P, 300, w, h), (TGaugePoint{80, 42})); // trunc(10 x 0.8333)
}

TEST(GaugeGeometry, NumberFormatting)
{
    struct Case {
        double v;
        int p, d;
        const char* text;
    };
    // Each case gives value, precision and decimals: the decimals are always printed and padded
    // with zeros, as in 3.100, and an integer part longer than the precision turns into mantissa
    // and exponent.
    const Case cases[] = {
        {0, 7, 1, "0.0"},
        {5000, 7, 0, "5000"},
        {2.25, 7, 1, "2.3"}, // half away from zero
        {-2.25, 7, 1, "-2.3"},
        {2.5, 7, 0, "3"},
        {0.5, 7, 0, "1"},
        {0.04, 7, 1, "0.0"},
        {-0.04, 7, 1, "0.0"}, // no minus on a zero
        {9.96, 7, 1, "10.0"},
        {1234.5678, 7, 2, "1234.57"},
        {123456.78, 6, 2, "123457.00"}, // six significant digits at most
        {123456.78, 5, 2, "1.2346E5"},  // integer part longer than the precision
        {0.1f, 7, 3, "0.100"},
        {3.14159, 1, 3, "3.100"}, // a precision below 2 counts as 2
        {123456789.0, 7, 0, "1.234568E8"},
        {1e20, 18, 0, "1E20"},
        {std::numeric_limits<double>::quiet_NaN(), 7, 1, "NAN"},
        {-std::numeric_limits<double>::infinity(), 7, 1, "-INF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloatFixed(c.v, c.p, c.d, '.'), c.text) << c.v;
    EXPECT_EQ(FormatFloatFixed(2.5, 7, 2, ','), "2,50");
}

TEST(GaugeGeometry, AbbreviatedNumbers)
{
    // With one decimal the letter replaces the separator (2500 becomes 2k5, 1500000 becomes 1M5);
    // with no decimals 2500 rounds to 3 thousands; values under 1000 and negative values keep the
    // plain form.
    EXPECT_EQ(FormatFloatAbbr(2500, 7, 1, ','), "2k5");
    EXPECT_EQ(FormatFloatAbbr(1500000, 7, 1, ','), "1M5");
    EXPECT_EQ(FormatFloatAbbr(2500, 7, 0, ','), "3");
    EXPECT_EQ(FormatFloatAbbr(10000, 7, 0, ','), "10");
    EXPECT_EQ(FormatFloatAbbr(999.5, 7, 1, ','), "999,5");
    EXPECT_EQ(FormatFloatAbbr(-2500, 7, 1, ','), "-2500,0");
}

TEST(GaugeGeometry, DecimalSeparatorSourceCanBeReplaced)
{
    // Passing nullptr afterwards restores the default source, so later tests see '.' again.
    SetGaugeDecimalSeparatorSource([] { return ','; });
    EXPECT_EQ(GaugeDecimalSeparator(), ',');
    SetGaugeDecimalSeparatorSource(nullptr);
    EXPECT_EQ(GaugeDecimalSeparator(), '.'); // the C locale of the tests
}

} // namespace
