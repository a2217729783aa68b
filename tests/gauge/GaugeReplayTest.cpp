/*
 * Runs each scenario on two gauges in step: one left at its defaults, which replays value-free
 * steps from a snapshot and presents only what changed, and one with snapshots off, which draws
 * everything each time. After every step both face bitmaps and both presented images must match
 * exactly. For a shown gauge without a background, the window's backing store must show the face
 * too. The scenarios mix value changes with property changes, resizes, a background picture, frame
 * and knob, and hiding and showing.
 */
#include "gauge/TAnalogMeter.h"
#include "tests/gauge/MainGauge.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QBackingStore>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Replaying the value-free steps of the dynamic layer from a snapshot, and
// presenting only what changed, must give exactly the pixels that drawing
// every step and presenting everything gives.

namespace {

using Step = std::function<void(TAnalogMeter&)>;

// setUp runs once on each gauge, then the steps run in order, each one applied to both gauges
// before the comparison.
struct Scenario {
    std::string name;
    std::function<void(TAnalogMeter&)> setUp;
    std::vector<Step> steps;
};

// gtest uses this overload to print a scenario by its name in failure messages.
void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.name;
}

// v is captured by value, so the same step can run later on both gauges.
Step Value(float v)
{
    return [v](TAnalogMeter& g) { g.SetValue(v); };
}

// A few value changes across the scale and its zone boundaries.
std::vector<Step> Values()
{
    return {Value(2500), Value(3100), Value(6000), Value(8999), Value(9400), Value(120), Value(7777)};
}

// a is taken by value, so the left list is copied and extended and scenarios can be written as
// sums of step lists.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void MainGaugeWithZones(TAnalogMeter& g)
{
    SetUpMainGauge(g);
    g.SetShowZones(true);
}

// What the window shows of the gauge.
QImage OnScreen(TAnalogMeter& g)
{
    // When the backing store's paint device is not a QImage, an empty image is returned instead.
    auto* image = dynamic_cast<QImage*>(g.backingStore()->paintDevice());
    if (!image)
        return {};
    // Only the top-left area of the face's size is copied, and it is converted to RGB32 so that
    // both sides of the comparison have the same format.
    const QSize size = g.FaceBitmap().size();
    return image->copy(QRect(QPoint(0, 0), size)).convertToFormat(QImage::Format_RGB32);
}

class GaugeReplay : public ::testing::TestWithParam<Scenario> {};

TEST_P(GaugeReplay, SameFaceAndScreenAsDrawingEveryStep)
{
    const Scenario& s = GetParam();
    TAnalogMeter replayed, drawn;
    // Only drawn has snapshots turned off, so it draws every step in full and serves as the
    // reference.
    drawn.SetSnapshotsEnabled(false);
    s.setUp(replayed);
    s.setUp(drawn);
    // A shown gauge is waited on until exposed, so the later window checks read a painted surface.
    if (replayed.isVisible()) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&replayed));
    }
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        s.steps[i](replayed);
        s.steps[i](drawn);
        // ASSERT stops at the first step that differs, so the message names the step where the two
        // paths part.
        ASSERT_EQ(replayed.FaceBitmap(), drawn.FaceBitmap()) << "face after step " << i;
        ASSERT_EQ(replayed.PresentedImage(), drawn.PresentedImage()) << "presented image after step " << i;
        if (replayed.isVisible() && !replayed.ShowBackground()) {
            // A resize or show reaches the window later; a value change at once.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&replayed));
            // Processing events lets pending paints reach the backing store before it is read.
            QCoreApplication::processEvents();
            ASSERT_EQ(OnScreen(replayed), replayed.FaceBitmap().convertToFormat(QImage::Format_RGB32))
                << "window after step " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, GaugeReplay,
    ::testing::Values(
        Scenario{"MainGauge", MainGaugeWithZones, Values() + Values()},
        Scenario{"PropertyChangesBetweenValues", MainGaugeWithZones,
                 Values() + std::vector<Step>{[](TAnalogMeter& g) { g.SetCaption("a much longer caption"); }}
                     + Values() + std::vector<Step>{[](TAnalogMeter& g) { g.SetTickColor(clRed); }} + Values()
                     + std::vector<Step>{[](TAnalogMeter& g) { g.SetColor(clSilver); }} + Values()
                     + std::vector<Step>{[](TAnalogMeter& g) { g.SetFontColor(clRed); }} + Values()
                     + std::vector<Step>{[](TAnalogMeter& g) { g.Font().setPixelSize(11); }} + Values()
                     + std::vector<Step>{[](TAnalogMeter& g) { g.SetShowZones(false); }} + Values()
                     + std::vector<Step>{[](TAnalogMeter& g) { g.SetLogScale(true); }} + Values()
                     + std::vector<Step>{[](TAnalogMeter& g) { g.resize(300, 180); }} + Values()},
        Scenario{"FrameAndKnob", [](TAnalogMeter& g) {
                     MainGaugeWithZones(g);
                     g.SetShowFrame(true);
                     g.SetKnobSize(12);
                 },
                 Values() + Values()},
        Scenario{"Background", [](TAnalogMeter& g) {
                     MainGaugeWithZones(g);
                     // A plain 64 x 64 picture, smaller than the main gauge.
                     QImage picture(64, 64, QImage::Format_RGB32);
                     picture.fill(Qt::darkCyan);
                     g.SetBackGround(picture);
                     g.SetShowBackground(true);
                 },
                 Values() + std::vector<Step>{[](TAnalogMeter& g) { g.SetShowBackground(false); }} + Values()},
        Scenario{"NewSmallGauge", [](TAnalogMeter& g) {
                     // This gauge keeps its default size until a later step shrinks it to 52 x 37.
                     g.SetShowTicksScale(true);
                     g.SetCaption("rate");
                     g.show();
                 },
                 Values() + std::vector<Step>{[](TAnalogMeter& g) { g.resize(52, 37); }} + Values()},
        Scenario{"Hidden", [](TAnalogMeter& g) {
                     // Values set while hidden must still give matching faces, and after show the
                     // window must match as well.
                     MainGaugeWithZones(g);
                     g.hide();
                 },
                 Values() + std::vector<Step>{[](TAnalogMeter& g) { g.show(); }} + Values()}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

} // namespace
