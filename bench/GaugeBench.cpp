#include "bench/BenchScreens.h"
#include "bench/BenchSummary.h"
#include "gauge/TAnalogMeter.h"
#include "platform/Types.h"
#include "tests/gauge/MainGauge.h"

#include <QtGui/QScreen>
#include <benchmark/benchmark.h>

// One change of the gauge's value (dynamic layer and presentation) against a
// full redraw (both layers and presentation), on screens of device pixel
// ratio 1 and 2. The gauge is the main window's, zones shown.

namespace {

void MakeGauge(TAnalogMeter& g, benchmark::State& state)
{
    QScreen* screen = BenchScreen(static_cast<int>(state.range(0)));
    g.setScreen(screen);
    g.move(screen->geometry().topLeft() + QPoint(10, 10));
    SetUpMainGauge(g);
    g.SetShowZones(true);
    state.counters["dpr"] = g.FaceBitmap().devicePixelRatio();
}

void BM_GaugeValueChange(benchmark::State& state)
{
    TAnalogMeter g;
    MakeGauge(g, state);
    // Rates as the counting gives them: every change moves the needle and
    // the readout, now and then across a zone boundary.
    float v = 5000;
    int i = 0;
    for (auto _ : state) {
        v = 2500.0f + static_cast<float>((i++ * 739) % 7000);
        g.SetValue(v);
    }
}
BENCHMARK(BM_GaugeValueChange)->Arg(1)->Arg(2)->ArgName("dpr");

// A full redraw as a change of a property brings it: the face colour
// alternates, so both layers are drawn from scratch every time.
void BM_GaugeFullRedraw(benchmark::State& state)
{
    TAnalogMeter g;
    MakeGauge(g, state);
    g.SetValue(5000);
    bool silver = false;
    for (auto _ : state) {
        silver = !silver;
        g.SetColor(silver ? clSilver : clBtnFace); // both layers and presentation
    }
}
BENCHMARK(BM_GaugeFullRedraw)->Arg(1)->Arg(2)->ArgName("dpr");

// Redraw with nothing changed: what stays the same may be replayed.
void BM_GaugeRedrawUnchanged(benchmark::State& state)
{
    TAnalogMeter g;
    MakeGauge(g, state);
    g.SetValue(5000);
    for (auto _ : state)
        g.Redraw();
}
BENCHMARK(BM_GaugeRedrawUnchanged)->Arg(1)->Arg(2)->ArgName("dpr");

const bool rows = AddSummaryRow({"gauge: value change, dpr 1",
                                 "us",
                                 {"BM_GaugeValueChange/dpr:1", ""},
                                 {"BM_GaugeFullRedraw/dpr:1", ""},
                                 "full redraw",
                                 TGoal::RatioAtMost,
                                 0.2}) &&
                  AddSummaryRow({"gauge: value change, dpr 2",
                                 "us",
                                 {"BM_GaugeValueChange/dpr:2", ""},
                                 {"BM_GaugeFullRedraw/dpr:2", ""},
                                 "full redraw",
                                 TGoal::RatioAtMost,
                                 0.2}) &&
                  AddSummaryRow({"gauge: redraw, nothing changed, dpr 1",
                                 "us",
                                 {"BM_GaugeRedrawUnchanged/dpr:1", ""},
                                 {"BM_GaugeFullRedraw/dpr:1", ""},
                                 "full redraw"}) &&
                  AddSummaryRow({"gauge: redraw, nothing changed, dpr 2",
                                 "us",
                                 {"BM_GaugeRedrawUnchanged/dpr:2", ""},
                                 {"BM_GaugeFullRedraw/dpr:2", ""},
                                 "full redraw"});

} // namespace
