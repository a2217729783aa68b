#include "gauge/TAnalogMeter.h"
#include "gauge/TGaugeCanvas.h"
#include "tests/gauge/MainGauge.h"

#include "platform/desktop/SystemColors.h"

#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Pixel rules of the drawing: lines leave out their end point and only it,
// the zone ring's inner edge is clean, and a value change gives the pixels a
// full redraw gives.

namespace {

QRgb Rgb(TColor c)
{
    return ToQColor(c).rgb();
}

TEST(GaugeLine, LeavesOutItsEndPointInEveryDirection)
{
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {10, 20, 20, 20}, // right
        {20, 20, 10, 20}, // left
        {20, 10, 20, 20}, // down
        {20, 30, 20, 20}, // up
        {10, 10, 16, 16}, // down right
        {16, 16, 10, 10}, // up left
        {10, 30, 16, 24}, // up right
        {30, 10, 24, 16}, // down left
        {5, 5, 25, 12},   // shallow
        {25, 12, 5, 5},   // the same, backwards
        {7, 30, 12, 3},   // steep
    };
    for (const Case& c : cases) {
        TGaugeCanvas canvas;
        canvas.Resize(40, 40, 1.0);
        canvas.PenColor = clBlack;
        canvas.MoveTo(c.x0, c.y0);
        canvas.LineTo(c.x1, c.y1);
        canvas.End();
        const QImage& img = canvas.Image();
        const std::string name = std::to_string(c.x0) + "," + std::to_string(c.y0) + " to " + std::to_string(c.x1) +
                                 "," + std::to_string(c.y1);
        EXPECT_EQ(img.pixel(c.x0, c.y0), qRgb(0, 0, 0)) << name << ": the start point is drawn";
        EXPECT_EQ(img.pixel(c.x1, c.y1), qRgb(255, 255, 255)) << name << ": the end point is not";
        int drawn = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                drawn += img.pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_EQ(drawn, std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0))) << name;
        EXPECT_EQ(canvas.State().X, c.x1) << name << ": the pen ends at the end point";
    }
}

TEST(GaugeLine, FarOffTheSurfaceCostsNothingAndDrawsItsPart)
{
    TGaugeCanvas canvas;
    canvas.Resize(40, 40, 1.0);
    canvas.PenColor = clBlack;
    canvas.MoveTo(-2000000000, 5);
    canvas.LineTo(2000000000, 5);
    canvas.MoveTo(5, 2000000000);
    canvas.LineTo(5, -2000000000);
    canvas.End();
    EXPECT_EQ(canvas.Image().pixel(0, 5), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.Image().pixel(39, 5), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.Image().pixel(5, 39), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.Image().pixel(5, 0), qRgb(0, 0, 0));
}

// The main window's gauge with its zones.
class MainGaugeTicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpMainGauge(g);
        g.SetShowZones(true);
    }
    TAnalogMeter g;
};

TEST_F(MainGaugeTicks, EndTicksRunFromTheInnerEllipseToJustShortOfTheTickEllipse)
{
    g.SetShowTicksScale(false); // the labels, in the same colour, end where the ticks do
    g.SetValue(5000);           // and the needle points up, off the ticks' row
    const QImage& face = g.FaceBitmap();
    const QRgb tick = Rgb(g.TickColor());
    const int k = TickInset(g.width(), g.height());
    struct Case {
        const char* name;
        float value;
    };
    // The ticks at both ends of the half circle are horizontal: the right one
    // is drawn leftwards, the left one rightwards.
    for (const Case& c : {Case{"right", g.Max()}, Case{"left", g.Min()}}) {
        const float angle = ValueToAngle(g.Scale(), c.value);
        const TGaugePoint p1 = EllipsePoint(g.CenterX(), g.CenterY(), g.InnerA(), g.InnerB(), angle);
        const TGaugePoint p2 = EllipsePoint(g.CenterX(), g.CenterY(), g.InnerA() - k, g.InnerB() - k, angle);
        ASSERT_EQ(p1.Y, p2.Y) << c.name;
        std::vector<int> drawn, expected;
        for (int x = std::min(p1.X, p2.X) - 2; x <= std::max(p1.X, p2.X) + 2; ++x)
            if (face.pixel(x, p1.Y) == tick)
                drawn.push_back(x);
        const int step = p2.X > p1.X ? 1 : -1;
        for (int x = p1.X; x != p2.X; x += step)
            expected.push_back(x);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(drawn, expected) << c.name;
    }
    // The right one, in numbers.
    std::vector<int> right;
    for (int x = 185; x < 210; ++x)
        if (face.pixel(x, g.CenterY()) == tick)
            right.push_back(x);
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(right.front(), 193);
    EXPECT_EQ(right.back(), 202);
}

TEST_F(MainGaugeTicks, FrameCornersFollowTheLines)
{
    g.SetShowFrame(true);
    const QImage& face = g.FaceBitmap();
    const int w = g.width(), h = g.height();
    const QRgb dark = Rgb(clBtnShadow), light = Rgb(clBtnHighlight);
    struct Corner {
        int x, y;
        QRgb colour;
    };
    for (const Corner& c :
         {Corner{0, 0, dark}, Corner{w - 1, 0, light}, Corner{0, h - 1, dark}, Corner{w - 1, h - 1, light}})
        EXPECT_EQ(face.pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

// The zone ring between the shadow arc and the inner disc: no pixel of a
// zone may lie inside the arc. A zone pixel is stray when it lies in the
// inner half of the ring and touches a pixel of the face colour.
int StrayZonePixels(const TAnalogMeter& g)
{
    const QImage& img = g.FaceBitmap();
    const double dpr = img.devicePixelRatio();
    const QRgb face = Rgb(g.Color());
    const std::vector<QRgb> zones{Rgb(g.LowZoneColor()), Rgb(g.OKZoneColor()), Rgb(g.HighZoneColor())};
    const double midA = (g.InnerA() + g.OuterA()) / 2.0, midB = (g.InnerB() + g.OuterB()) / 2.0;
    int stray = 0;
    for (int y = 1; y + 1 < img.height(); ++y)
        for (int x = 1; x + 1 < img.width(); ++x) {
            if (std::find(zones.begin(), zones.end(), img.pixel(x, y)) == zones.end())
                continue;
            const double dx = ((x + 0.5) / dpr - g.CenterX()) / midA, dy = ((y + 0.5) / dpr - g.CenterY()) / midB;
            if (dx * dx + dy * dy >= 1.0)
                continue;
            if (img.pixel(x - 1, y) == face || img.pixel(x + 1, y) == face || img.pixel(x, y - 1) == face ||
                img.pixel(x, y + 1) == face)
                ++stray;
        }
    return stray;
}

TEST_F(MainGaugeTicks, RingInnerEdgeIsClean)
{
    // This also runs at 200 % (see the tests' CMakeLists).
    SCOPED_TRACE(testing::Message() << "device pixel ratio " << g.FaceBitmap().devicePixelRatio());
    EXPECT_EQ(StrayZonePixels(g), 0);
    for (float v : {1000.0f, 5000.0f, 9500.0f}) {
        g.SetValue(v);
        EXPECT_EQ(StrayZonePixels(g), 0) << v;
    }
    g.resize(300, 180);
    EXPECT_EQ(StrayZonePixels(g), 0) << "300 x 180";
}

// A value change redraws the dynamic layer over the old image; the result
// must be what drawing everything again gives.
struct ReadoutCase {
    std::string name;
    std::function<void(TAnalogMeter&)> setUp;
};

void PrintTo(const ReadoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class ValueChangeLikeFullRedraw : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(ValueChangeLikeFullRedraw, SamePixels)
{
    TAnalogMeter g;
    GetParam().setUp(g);
    for (float v : {1234.0f, 88.0f, 9999.0f, 5555.0f, 0.0f, 7070.0f, 10000.0f}) {
        g.SetValue(v);
        const QImage dynamic = g.FaceBitmap().copy();
        g.Redraw();
        const QImage full = g.FaceBitmap();
        int differ = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                differ += dynamic.pixel(x, y) != full.pixel(x, y);
        EXPECT_EQ(differ, 0) << "value " << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Gauges, ValueChangeLikeFullRedraw,
                         ::testing::Values(ReadoutCase{"MainGauge",
                                                       [](TAnalogMeter& g) {
                                                           SetUpMainGauge(g);
                                                           g.SetShowZones(true);
                                                       }},
                                           ReadoutCase{"SmallWithLargeFont",
                                                       [](TAnalogMeter& g) {
                                                           g.resize(121, 117);
                                                           QFont font("Arial");
                                                           font.setPixelSize(16);
                                                           g.SetFont(font);
                                                           g.SetShowTicksScale(true);
                                                           g.SetCaption("rate");
                                                           g.show();
                                                       }},
                                           ReadoutCase{"FrameAndZonesOff",
                                                       [](TAnalogMeter& g) {
                                                           g.resize(121, 117);
                                                           QFont font("Arial");
                                                           font.setPixelSize(16);
                                                           font.setBold(true);
                                                           g.SetFont(font);
                                                           g.SetShowZones(false);
                                                           g.SetShowFrame(true);
                                                       }}),
                         [](const ::testing::TestParamInfo<ReadoutCase>& info) { return info.param.name; });

} // namespace
