/*
 * A test of the meter model, with no drawing involved. CountingMeter replaces the model's three
 * drawing hooks with counters and routes every notify event to a logger that records event names
 * in firing order. Each test calls setters and then checks the clamped values, the events in
 * order, and how many full redraws, dynamic-only redraws and paints happened. DynamicRedraws
 * counts a full redraw as one that also ran the dynamic layer. The ZoneEvents fixture sets up a
 * 0..10000 span with zones at 3000 and 9000, then clears the counts so each test starts from zero.
 */
#include "gauge/TAnalogMeterModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A model that records its redraws and events instead of drawing.
class CountingMeter : public TAnalogMeterModel {
public:
    // Hook call counters; ResetCounts zeroes them and empties events together.
    int statics = 0, dynamics = 0, paints = 0;
    std::vector<std::string> events;

    // Replaces any handler assigned before, so tests that unset one handler must unset it after
    // calling this.
    void WireAll()
    {
        onChange = Log("change");
        onRiseAboveHigh = Log("riseHigh");
        onFallBelowHigh = Log("fallHigh");
        onRiseAboveLow = Log("riseLow");
        onFallBelowLow = Log("fallLow");
    }
    void ResetCounts()
    {
        statics = dynamics = paints = 0;
        events.clear();
    }
    int FullRedraws() const { return statics; }
    // Subtracting statics leaves the redraws that touched only the dynamic layer; e.g. dynamics 3
    // and statics 1 give 2.
    int DynamicRedraws() const { return dynamics - statics; }
    using TAnalogMeterModel::CalcLayout;
    using TAnalogMeterModel::HandleResize;
    using TAnalogMeterModel::SetCharHeight;

protected:
    void DrawStaticLayer() override { ++statics; }
    void DrawDynamicLayer() override { ++dynamics; }
    void Paint() override { ++paints; }

private:
    // Each handler also checks that the model passes its own Sender, so a wrong sender fails the
    // test that fired it.
    TNotifyEvent Log(const char* name)
    {
        return [this, name](void* sender) {
            EXPECT_EQ(sender, Sender);
            events.push_back(name);
        };
    }
};

using Events = std::vector<std::string>;

TEST(TAnalogMeterModel, NewControlValues)
{
    CountingMeter m;
    EXPECT_EQ(m.Min(), 0.0f);
    EXPECT_EQ(m.Max(), 100.0f);
    EXPECT_EQ(m.Value(), 0.0f);
    EXPECT_EQ(m.LowZone(), 10);
    EXPECT_EQ(m.HighZone(), 90);
    EXPECT_EQ(m.Caption(), "mV");
    EXPECT_EQ(m.CaptionPosition(), cpTop);
    EXPECT_EQ(m.TickCount(), 11);
    EXPECT_FALSE(m.ShowTicksScale());
    EXPECT_EQ(m.AngularRange(), 270);
    EXPECT_EQ(m.StartAngle(), 45.0f);
    EXPECT_EQ(m.CharHeight(), 8);
    EXPECT_EQ(m.OKZoneColor(), cl3DLight);
    EXPECT_EQ(m.Color(), clBtnFace);
    EXPECT_EQ(m.KnobSize(), 10);
    EXPECT_EQ(m.NeedleWidth(), 2);
    EXPECT_EQ(m.Width(), 121);
    EXPECT_EQ(m.Height(), 117);
    EXPECT_EQ(m.CenterX(), 0); // no layout before the first resize
    // Sender is the address of the model base subobject, as void*.
    EXPECT_EQ(m.Sender, static_cast<void*>(static_cast<TAnalogMeterModel*>(&m)));
}

TEST(TAnalogMeterModel, ValueIsClampedAndAnUnchangedValueDoesNothing)
{
    CountingMeter m;
    m.WireAll();
    // 150 is clamped to Max 100; the jump from 0 past both zone boundaries raises only riseHigh
    // after change.
    m.SetValue(150);
    EXPECT_EQ(m.Value(), 100.0f);
    EXPECT_EQ(m.events, Events({"change", "riseHigh"}));
    EXPECT_EQ(m.DynamicRedraws(), 1);
    EXPECT_EQ(m.FullRedraws(), 0);
    EXPECT_EQ(m.paints, 1);
    m.ResetCounts();
    // Writing the current value again, or NaN, leaves the value as it was, fires nothing and
    // redraws nothing.
    m.SetValue(100);
    m.SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(m.events.empty());
    EXPECT_EQ(m.dynamics, 0);
    EXPECT_EQ(m.Value(), 100.0f);
    // -1 clamps to Min 0, and PrevValue keeps 100, the value before this change.
    m.SetValue(-1);
    EXPECT_EQ(m.Value(), 0.0f);
    EXPECT_EQ(m.PrevValue(), 100.0f);
}

TEST(TAnalogMeterModel, OnChangeRunsBeforeTheRedraw)
{
    CountingMeter m;
    int dynamicsSeen = -1;
    // Reads the counter while the handler runs: 0 means onChange fired before the dynamic layer
    // was redrawn.
    m.onChange = [&](void*) { dynamicsSeen = m.dynamics; };
    m.SetValue(5);
    EXPECT_EQ(dynamicsSeen, 0);
    EXPECT_EQ(m.dynamics, 1);
}

// A value to set and the exact events, in order, that setting it must fire.
struct ZoneStep {
    float value;
    Events withEvents;
};

class ZoneEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        m.SetMax(10000);
        m.SetLowZoneValue(3000);
        m.SetHighZoneValue(9000);
        m.WireAll();
        m.ResetCounts();
    }
    CountingMeter m;
};

TEST_F(ZoneEvents, ValueCrossingsRaiseTheRightEvent)
{
    // 9000, equal to the high boundary, already counts as high, so 8999 is the step that fires
    // fallHigh.
    const ZoneStep steps[] = {
        {5000, {"change", "riseLow"}},  {9500, {"change", "riseHigh"}},
        {2000, {"change", "fallLow"}},  {9000, {"change", "riseHigh"}},
        {8999, {"change", "fallHigh"}}, {3000, {"change"}}, // exactly at the low boundary counts as not low
        {2999, {"change", "fallLow"}},  {3000, {"change", "riseLow"}},
    };
    for (const ZoneStep& s : steps) {
        m.events.clear();
        m.SetValue(s.value);
        EXPECT_EQ(m.events, s.withEvents) << "to " << s.value;
    }
}

TEST_F(ZoneEvents, DisabledZoneEventsLeaveOnlyOnChange)
{
    // With zone events off, only one change fires for each of the five distinct values.
    m.EnableZoneEvents = false;
    for (float v : {5000.f, 9500.f, 2000.f, 9000.f, 8999.f})
        m.SetValue(v);
    EXPECT_EQ(m.events, Events(5, "change"));
}

TEST_F(ZoneEvents, AJumpFallsBackToTheNeighbourEventWithoutItsHandler)
{
    // With riseHigh unset, the 0 to 9500 jump fires riseLow instead; later, with fallLow unset,
    // the 9500 to 1000 fall fires fallHigh.
    m.onRiseAboveHigh = nullptr;
    m.SetValue(9500); // from 0: past both boundaries
    EXPECT_EQ(m.events, Events({"change", "riseLow"}));
    m.WireAll();
    m.onFallBelowLow = nullptr;
    m.events.clear();
    m.SetValue(1000);
    EXPECT_EQ(m.events, Events({"change", "fallHigh"}));
}

TEST_F(ZoneEvents, MovingABoundaryAcrossTheValue)
{
    m.SetValue(5000);
    m.ResetCounts();
    // Moving the low boundary above the value 5000 puts the value in the low zone without the
    // value changing, and costs one full redraw.
    m.SetLowZoneValue(6000);
    EXPECT_EQ(m.events, Events({"fallLow"}));
    EXPECT_EQ(m.FullRedraws(), 1);
    m.events.clear();
    m.SetLowZoneValue(3000);
    EXPECT_EQ(m.events, Events({"riseLow"}));
    m.events.clear();
    m.SetLowZoneValue(9500); // drags the high boundary along, silently
    EXPECT_EQ(m.HighZoneValue(), 9500.0f);
    EXPECT_EQ(m.events, Events({"fallLow"}));
    m.events.clear();
    m.SetLowZoneValue(3000);
    // The two events come one from each call: low back to 3000 fires riseLow, then high at 4000
    // below 5000 fires riseHigh.
    m.SetHighZoneValue(4000); // the value is now high
    EXPECT_EQ(m.events, Events({"riseLow", "riseHigh"}));
    m.events.clear();
    // Low is dragged to 2000 with it; 5000 stays high either way, so nothing fires.
    m.SetHighZoneValue(2000); // drags the low boundary down, silently
    EXPECT_EQ(m.LowZoneValue(), 2000.0f);
    EXPECT_TRUE(m.events.empty());
    m.SetHighZoneValue(6000);
    EXPECT_EQ(m.events, Events({"fallHigh"}));
}

TEST_F(ZoneEvents, WritingTheSameZoneValueStillRedraws)
{
    // The boundary is already 3000, yet one full redraw still happens.
    m.SetLowZoneValue(3000);
    EXPECT_EQ(m.FullRedraws(), 1);
    EXPECT_TRUE(m.events.empty());
}

TEST(TAnalogMeterModel, ZonePercentages)
{
    CountingMeter m;
    // 150 percent is clamped to 100 percent of the 0..100 span, and the high boundary is lifted to
    // 100 to stay above it.
    m.SetLowZone(150);
    EXPECT_EQ(m.LowZoneValue(), 100.0f);
    EXPECT_EQ(m.HighZoneValue(), 100.0f);

    m.SetMax(1000);
    // 125 of 1000 is 12.5 percent.
    m.SetLowZoneValue(125);
    EXPECT_EQ(m.LowZone(), 12); // 12.5: half to even
    m.SetLowZoneValue(135);
    EXPECT_EQ(m.LowZone(), 14); // 13.5: half to even

    CountingMeter n;
    n.SetMax(10000); // the zones keep their share of the span
    EXPECT_EQ(n.LowZoneValue(), 1000.0f);
    EXPECT_EQ(n.HighZoneValue(), 9000.0f);
    n.SetLowZone(30);
    EXPECT_EQ(n.LowZoneValue(), 3000.0f);
}

TEST(TAnalogMeterModel, MaxBelowMinStoresMin)
{
    CountingMeter m;
    m.SetMin(50);
    m.SetValue(70);
    // 20 is below Min 50, so Max becomes 50; the value 70 falls to 50 and both zone percentages
    // read 0 on the empty span.
    m.SetMax(20);
    EXPECT_EQ(m.Max(), 50.0f);
    EXPECT_EQ(m.Value(), 50.0f);
    EXPECT_EQ(m.LowZone(), 0);
    EXPECT_EQ(m.HighZone(), 0);
    m.SetMin(80); // Min cannot pass Max
    EXPECT_EQ(m.Min(), 50.0f);
}

TEST(TAnalogMeterModel, MinRaisesTheValueAndKeepsZoneShares)
{
    CountingMeter m;
    m.WireAll();
    // The zones keep 10 and 90 percent of the new span 40..100: 40 + 6 = 46 and 40 + 54 = 94. The
    // value is raised from 0 to 40 and fires change first.
    m.SetMin(40);
    EXPECT_EQ(m.Value(), 40.0f);
    EXPECT_EQ(m.LowZoneValue(), 46.0f);
    EXPECT_EQ(m.HighZoneValue(), 94.0f);
    EXPECT_EQ(m.events.front(), "change");
}

TEST(TAnalogMeterModel, LogScaleKeepsMinPositive)
{
    CountingMeter m;
    m.ResetCounts();
    // Turning on the log scale lifts Min from 0 to 1, and the value with it, at the cost of one
    // full redraw.
    m.SetLogScale(true);
    EXPECT_EQ(m.Min(), 1.0f);
    EXPECT_EQ(m.LowZoneValue(), 10.0f); // zones do not move
    EXPECT_EQ(m.HighZoneValue(), 90.0f);
    EXPECT_EQ(m.Value(), 1.0f);
    EXPECT_EQ(m.FullRedraws(), 1);
    // In log scale a Min below 1 is stored as 1.
    m.SetMin(-5);
    EXPECT_EQ(m.Min(), 1.0f);

    CountingMeter low; // Max below 1: Min still becomes 1
    // Min still becomes 1 here, above Max 0.5; a later Max of -3, being below Min, is stored as
    // Min, 1.
    low.SetMax(0.5f);
    low.SetLogScale(true);
    low.SetMin(-5);
    EXPECT_EQ(low.Min(), 1.0f);
    low.SetMax(-3);
    EXPECT_EQ(low.Max(), 1.0f);
}

TEST(TAnalogMeterModel, PlainSettersClampAndIgnore)
{
    CountingMeter m;
    // 31 is rejected: the offset stays 0 and nothing redraws, while -30 is kept and redrawn.
    m.SetCaptionVertAdj(31);
    EXPECT_EQ(m.CaptionVertAdj(), 0);
    EXPECT_EQ(m.FullRedraws(), 0);
    m.SetCaptionVertAdj(-30);
    EXPECT_EQ(m.CaptionVertAdj(), -30);
    EXPECT_EQ(m.FullRedraws(), 1);

    // 5 is raised to 10 and 400 lowered to 360; a 180 range starts at (360 - 180) / 2 = 90, as 270
    // starts at 45.
    m.SetAngularRange(5);
    EXPECT_EQ(m.AngularRange(), 10);
    m.SetAngularRange(400);
    EXPECT_EQ(m.AngularRange(), 360);
    m.SetAngularRange(180);
    EXPECT_EQ(m.StartAngle(), 90.0f);
    // Laid out at once for 121 x 117: the centre sits Margin + CharHeight + 2 above the bottom.
    EXPECT_EQ(m.CenterY(), 117 - 5 - 8 - 2);

    // 150 ticks are capped at 100.
    m.SetTickCount(150);
    EXPECT_EQ(m.TickCount(), 100);
}

TEST(TAnalogMeterModel, RedrawLevels)
{
    // Each of these three setters redraws only the dynamic layer.
    CountingMeter m;
    m.SetTickColor(clRed);
    m.SetTickCount(5);
    m.SetNeedleWidth(3);
    EXPECT_EQ(m.DynamicRedraws(), 3);
    EXPECT_EQ(m.FullRedraws(), 0);
    m.ResetCounts();
    // Each of these three causes a full redraw and a paint; writing the same colour and visibility
    // again paints nothing.
    m.SetColor(clWhite);
    m.SetShowZones(false);
    m.SetHighZoneColor(clBlue);
    EXPECT_EQ(m.FullRedraws(), 3);
    EXPECT_EQ(m.paints, 3);
    m.ResetCounts();
    m.SetColor(clWhite);
    m.SetShowZones(false);
    EXPECT_EQ(m.paints, 0);
}

TEST(TAnalogMeterModel, CaptionIsTrimmed)
{
    CountingMeter m;
    // Blanks, tabs and line ends are trimmed at both ends; "rpm " trims to the stored "rpm", so it
    // redraws nothing.
    m.SetCaption(" \t rpm \r\n");
    EXPECT_EQ(m.Caption(), "rpm");
    EXPECT_EQ(m.DynamicRedraws(), 1);
    m.SetCaption("rpm ");
    EXPECT_EQ(m.DynamicRedraws(), 1);
    m.SetCaption("   ");
    EXPECT_EQ(m.Caption(), "");
    m.SetCaption("\xD0\xBE\xD0\xB1/\xD1\x87"); // UTF-8 bytes are not blanks
    EXPECT_EQ(m.Caption(), "\xD0\xBE\xD0\xB1/\xD1\x87");
}

TEST(TAnalogMeterModel, ResizeCorrectsTooSmallSizesAndLaysOut)
{
    CountingMeter m;
    std::vector<std::pair<int, int>> seen;
    m.onResize = [&](void*) { seen.emplace_back(m.Width(), m.Height()); };
    // 40 x 30 is raised to 52 x 37 before onResize runs, so the handler sees only the corrected
    // size.
    m.HandleResize(40, 30);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{52, 37}}));
    EXPECT_EQ(m.FullRedraws(), 1);
    EXPECT_EQ(m.paints, 0); // the window's repaint presents
    // With the default 270 degree range the centre sits at 62, higher than the 102 of the 180
    // degree layout above.
    m.HandleResize(121, 117);
    EXPECT_EQ(m.Margin(), 5);
    EXPECT_EQ(m.OuterB(), 57);
    EXPECT_EQ(m.CenterY(), 62);
    EXPECT_EQ(m.CenterX(), 60);
    EXPECT_EQ(m.OuterA(), 55);
    EXPECT_EQ(m.InnerA(), 46);
    EXPECT_EQ(m.InnerB(), 48);
}

} // namespace
