#include "gauge/TAnalogMeter.h"
#include "tests/gauge/MainGauge.h"

#include "platform/desktop/SystemColors.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <limits>
#include <utility>
#include <vector>

namespace {

QRgb Rgb(TColor c)
{
    return ToQColor(c).rgb();
}

// The main window's gauge, with its zones shown.
class Gauge : public ::testing::Test {
protected:
    void SetUp() override { SetUpMainGauge(g); }
    QRgb Face(int x, int y) const { return g.FaceBitmap().pixel(x, y); }
    QRgb Shown(int x, int y) const { return g.PresentedImage().pixel(x, y); }
    // A point in the middle of the zone ring at angle t.
    TGaugePoint Ring(float t) const
    {
        return EllipsePoint(g.CenterX(), g.CenterY(), (g.OuterA() + g.InnerA()) / 2, (g.OuterB() + g.InnerB()) / 2, t);
    }
    TGaugePoint RingAt(float value) const { return Ring(ValueToAngle(g.Scale(), value)); }
    QRgb FaceAt(TGaugePoint p) const { return Face(p.X, p.Y); }

    TAnalogMeter g;
};

TEST_F(Gauge, LaysOutAtItsSize)
{
    EXPECT_EQ(g.CenterX(), 112);
    EXPECT_EQ(g.CenterY(), 111);
    EXPECT_EQ(g.FaceBitmap().size(), QSize(224, 129));
}

TEST_F(Gauge, EachZoneInItsColour)
{
    EXPECT_EQ(FaceAt(RingAt(1500)), Rgb(clRed));
    EXPECT_EQ(FaceAt(RingAt(6000)), Rgb(clLime));
    EXPECT_EQ(FaceAt(RingAt(9500)), Rgb(clYellow));
}

TEST_F(Gauge, ZonesOfZeroWidthAreNotDrawn)
{
    g.SetLowZoneValue(0);
    g.SetHighZoneValue(10000);
    EXPECT_EQ(FaceAt(RingAt(300)), Rgb(clLime));
    EXPECT_EQ(FaceAt(RingAt(9700)), Rgb(clLime));
    g.SetLowZoneValue(5000);
    g.SetHighZoneValue(5000); // no OK zone
    EXPECT_EQ(FaceAt(RingAt(4900)), Rgb(clRed));
    EXPECT_EQ(FaceAt(RingAt(5100)), Rgb(clYellow));
}

TEST_F(Gauge, InnerDiscInTheFaceColour)
{
    g.SetColor(clWhite);
    EXPECT_EQ(Face(g.CenterX() - 30, g.CenterY() - 10), Rgb(clWhite));
    EXPECT_EQ(Face(3, 3), Rgb(clWhite));
    g.SetShowZones(false); // no ring, but the disc is still cleared
    g.SetColor(clSilver);
    EXPECT_EQ(FaceAt(RingAt(6000)), Rgb(clSilver));
    EXPECT_EQ(Face(g.CenterX() - 30, g.CenterY() - 10), Rgb(clSilver));
}

TEST_F(Gauge, KnobColourFollowsTheZoneBoundaries)
{
    g.SetKnobSize(20);
    const int cx = g.CenterX(), cy = g.CenterY() - 3;
    struct Case {
        float value;
        TColor knob;
    };
    for (const Case& c : {Case{3000, clRed}, Case{3001, clLime}, Case{8999, clLime}, Case{9000, clYellow},
                          Case{0, clRed}, Case{10000, clYellow}}) {
        g.SetValue(c.value);
        EXPECT_EQ(Face(cx, cy), Rgb(c.knob)) << c.value;
    }
    g.SetLowZoneValue(0); // low zone empty: the knob is never low
    g.SetValue(0);
    EXPECT_EQ(Face(cx, cy), Rgb(clLime));
    g.SetHighZoneValue(10000);
    g.SetValue(10000);
    EXPECT_EQ(Face(cx, cy), Rgb(clLime));
}

// The first pixel of column x, going down from the top, that is not the face.
QRgb FirstMark(const QImage& img, int x, QRgb face)
{
    for (int y = 0; y < img.height(); ++y)
        if (img.pixel(x, y) != face)
            return img.pixel(x, y);
    return face;
}

TEST_F(Gauge, OutlinesInTheShadowColourUnlessTheFaceIsThatColour)
{
    const int x = g.CenterX() - 40;
    EXPECT_EQ(FirstMark(g.FaceBitmap(), x, Rgb(clBtnFace)), Rgb(clBtnShadow));
    g.SetColor(clBtnShadow);
    EXPECT_EQ(FirstMark(g.FaceBitmap(), x, Rgb(clBtnShadow)), Rgb(cl3DLight));
}

TEST_F(Gauge, SunkenFrame)
{
    g.SetShowFrame(true);
    const int w = g.width(), h = g.height();
    EXPECT_EQ(Face(0, h / 2), Rgb(clBtnShadow));
    EXPECT_EQ(Face(w / 2, 0), Rgb(clBtnShadow));
    EXPECT_EQ(Face(w - 1, h / 2), Rgb(clBtnHighlight));
    EXPECT_EQ(Face(w / 2, h - 1), Rgb(clBtnHighlight));
    EXPECT_EQ(Face(1, h / 2), Rgb(clBtnFace));
}

TEST_F(Gauge, ValueChangeRedrawsOnlyTheDynamicLayer)
{
    // Marks painted into the surface behind the gauge's back: the one on the
    // ring must survive a value change, the one in the inner disc must not.
    QImage& face = const_cast<QImage&>(g.FaceBitmap());
    const TGaugePoint ring = RingAt(6000);
    const TGaugePoint disc{g.CenterX() - 30, g.CenterY() - 10};
    face.setPixel(ring.X, ring.Y, qRgb(1, 2, 3));
    face.setPixel(disc.X, disc.Y, qRgb(1, 2, 3));
    g.SetValue(7000);
    EXPECT_EQ(FaceAt(ring), qRgb(1, 2, 3));
    EXPECT_EQ(FaceAt(disc), Rgb(clBtnFace));
    g.SetOKZoneColor(clGreen); // a full redraw paints the ring again
    EXPECT_EQ(FaceAt(ring), Rgb(clGreen));
}

TEST_F(Gauge, NeedleFollowsTheValue)
{
    const QRgb needle = Rgb(g.TickColor());
    g.SetValue(5000); // straight up
    EXPECT_EQ(Face(g.CenterX(), g.CenterY() - 50), needle);
    g.SetValue(0); // lying left
    EXPECT_EQ(Face(g.CenterX(), g.CenterY() - 50), Rgb(clBtnFace));
    EXPECT_EQ(Face(g.CenterX() - 50, g.CenterY()), needle);
}

TEST_F(Gauge, BackgroundShowsAroundTheMarksOnlyWhenSwitchedOn)
{
    QImage picture(224, 129, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 200));
    g.SetBackGround(picture);
    const TGaugePoint disc{g.CenterX() - 30, g.CenterY() - 10};
    EXPECT_EQ(Shown(3, 3), Rgb(clBtnFace));
    EXPECT_EQ(Shown(disc.X, disc.Y), Rgb(clBtnFace));

    g.SetShowBackground(true);
    EXPECT_EQ(Shown(3, 3), qRgb(10, 20, 200));
    EXPECT_EQ(Shown(disc.X, disc.Y), qRgb(10, 20, 200));
    const TGaugePoint zone = RingAt(6000);
    EXPECT_EQ(Shown(zone.X, zone.Y), Rgb(clLime));
    g.SetValue(5000);
    EXPECT_EQ(Shown(g.CenterX(), g.CenterY() - 50), Rgb(g.TickColor())); // the needle is a mark

    QImage grabbed = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grabbed.pixel(3, 3), qRgb(10, 20, 200)); // what the window shows

    g.SetShowBackground(false);
    EXPECT_EQ(Shown(3, 3), Rgb(clBtnFace));
}

TEST_F(Gauge, BackgroundSmallerThanTheGaugeIsExtendedInWhite)
{
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 200));
    g.SetBackGround(picture);
    g.SetShowBackground(true);
    EXPECT_EQ(Shown(3, 3), qRgb(10, 20, 200));
    EXPECT_EQ(Shown(220, 3), qRgb(255, 255, 255));
    g.resize(230, 130);
    EXPECT_EQ(g.BackGround().size(), QSize(230, 130));
}

// The mask surfaces are made only while the picture is shown: a gauge
// without it keeps one surface, not four; showing the picture after a
// resize combines it at the new size.
TEST_F(Gauge, MaskSurfacesExistOnlyWhileThePictureIsShown)
{
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 200));
    g.SetBackGround(picture);
    EXPECT_TRUE(g.MaskBitmap().isNull());
    EXPECT_EQ(Shown(3, 3), Face(3, 3));
    g.SetShowBackground(true);
    EXPECT_EQ(g.MaskBitmap().size(), g.FaceBitmap().size());
    g.SetShowBackground(false);
    EXPECT_TRUE(g.MaskBitmap().isNull());
    g.resize(240, 140);
    g.SetShowBackground(true);
    EXPECT_EQ(g.MaskBitmap().size(), g.FaceBitmap().size());
    EXPECT_EQ(Shown(3, 3), qRgb(10, 20, 200));
    EXPECT_EQ(Shown(235, 3), qRgb(255, 255, 255));
}

TEST(TAnalogMeter, NewControlAndTinySizes)
{
    TAnalogMeter m;
    EXPECT_EQ(m.size(), QSize(121, 117));
    EXPECT_EQ(m.Sender, static_cast<void*>(&m));
    m.SetValue(50); // before any layout: nothing drawn, nothing fails
    std::vector<std::pair<int, int>> seen;
    m.onResize = [&](void*) { seen.emplace_back(m.Width(), m.Height()); };
    m.resize(40, 30);
    m.show();
    EXPECT_EQ(m.size(), QSize(52, 37));
    ASSERT_FALSE(seen.empty());
    for (auto s : seen)
        EXPECT_EQ(s, std::make_pair(52, 37));
    EXPECT_EQ(m.FaceBitmap().size(), QSize(52, 37));
}

TEST(TAnalogMeter, FontAssignmentMeasuresAndRedraws)
{
    TAnalogMeter m;
    m.show();
    QFont big("Arial");
    big.setPixelSize(30);
    m.Font().setPixelSize(30); // in place: the layout height stays
    EXPECT_EQ(m.CharHeight(), 8);
    m.SetFont(big);
    EXPECT_GT(m.CharHeight(), 25);
    m.SetFont(m.Font()); // the same object: nothing happens
    EXPECT_GT(m.CharHeight(), 25);
}

TEST(TAnalogMeter, MouseCallbacksGetClientCoordinates)
{
    TAnalogMeter m;
    m.show();
    std::vector<int> got;
    m.OnMouseDown = [&](void* s, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        EXPECT_EQ(s, static_cast<void*>(&m));
        got = {int(b), x, y};
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 9), m.mapToGlobal(QPointF(7, 9)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&m, &press);
    EXPECT_EQ(got, (std::vector<int>{int(Qt::LeftButton), 7, 9}));
}

TEST(TAnalogMeter, DegenerateStatesStillDraw)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TAnalogMeter m;
    m.show();
    m.SetShowTicksScale(true);
    m.SetKnobSize(255);
    m.SetMax(0); // Max equal to Min
    m.SetValue(nan);
    m.SetLowZoneValue(nan);
    m.SetLogScale(true); // Min becomes 1, above Max
    m.SetValue(5);
    m.SetAngularRange(360);
    m.SetLowZone(50);
    m.SetCaptionPosition(cpBottom);
    m.SetTickCount(100);
    m.resize(52, 37);
    m.SetNeedleWidth(200); // the needle ellipse turns inside out
    m.SetShowBackground(true);
    m.Redraw();
    EXPECT_EQ(m.PresentedImage().size(), QSize(52, 37));
    EXPECT_EQ(m.Min(), 1.0f);
    EXPECT_EQ(m.Max(), 0.0f);
}

TEST(TGaugeCanvas, ClassicSectorLineAndTextRules)
{
    TGaugeCanvas c;
    c.Resize(40, 40, 1.0);
    c.SetBrushColor(clRed);
    c.PenColor = clRed;
    // anticlockwise from the ray to the right to the ray upwards: the upper-right quarter
    c.Pie(0, 0, 40, 40, 39, 20, 20, 0);
    c.PenColor = clBlue;
    c.MoveTo(0, 39);
    c.LineTo(10, 39); // the end point stays out
    c.End();
    const QImage& img = c.Image();
    EXPECT_EQ(img.pixel(28, 12), Rgb(clRed));
    EXPECT_EQ(img.pixel(12, 12), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(28, 28), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(9, 39), Rgb(clBlue));
    EXPECT_EQ(img.pixel(10, 39), qRgb(255, 255, 255));

    c.SetBrushColor(clLime);
    c.Pie(0, 0, 40, 40, 39, 20, 39, 20, false); // coinciding rays, no whole ellipse asked
    c.Pie(0, 0, 0, 40, 39, 20, 20, 0);          // empty box
    c.Ellipse(30, 30, 10, 10);                  // reversed box is normalised
    c.End();
    EXPECT_EQ(img.pixel(28, 12), Rgb(clRed));
    EXPECT_EQ(img.pixel(20, 20), Rgb(clLime));
}

TEST(TGaugeCanvas, SharpOnScaledScreens)
{
    TGaugeCanvas c;
    c.Resize(20, 10, 2.0);
    EXPECT_EQ(c.Image().size(), QSize(40, 20));
    c.SetBrushColor(clBlack);
    c.FillRect(0, 0, 5, 5);
    c.End();
    EXPECT_EQ(c.Image().pixel(9, 9), qRgb(0, 0, 0));
    EXPECT_EQ(c.Image().pixel(10, 10), qRgb(255, 255, 255));
}

} // namespace
