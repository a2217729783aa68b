#include "bench/BenchRatio.h"
#include "gauge/TAnalogMeter.h"

#include <benchmark/benchmark.h>

namespace {

// The main window's gauge while counting: zones shown, labels on.
void SetUpMainGauge(TAnalogMeter& g)
{
    g.resize(224, 129);
    g.SetCaption("x1000/hour");
    g.SetCaptionVertAdj(23);
    g.SetMax(10000);
    g.SetTickDigits(0);
    g.SetTickValAbbr(true);
    g.SetValueDigits(0);
    g.SetAngularRange(180);
    g.SetLowZoneValue(3000);
    g.SetHighZoneValue(9000);
    g.SetLowZoneColor(clRed);
    g.SetOKZoneColor(clLime);
    g.SetHighZoneColor(clYellow);
    g.SetKnobSize(0);
    g.SetNeedleWidth(3);
    g.SetShowFrame(false);
    QFont font("Arial");
    font.setBold(true);
    font.setPixelSize(16);
    g.Font() = font;
    g.SetFontColor(clNavy);
    g.SetShowTicksScale(true);
    g.show();
}

void BM_GaugeValueChange(benchmark::State& state)
{
    TAnalogMeter g;
    SetUpMainGauge(g);
    float v = 5000;
    for (auto _ : state) {
        v = (v == 5000) ? 6500 : 5000;
        g.SetValue(v); // dynamic layer and presentation
    }
}
BENCHMARK(BM_GaugeValueChange);

void BM_GaugeFullRedraw(benchmark::State& state)
{
    TAnalogMeter g;
    SetUpMainGauge(g);
    g.SetValue(5000);
    for (auto _ : state)
        g.Redraw(); // both layers and presentation
}
BENCHMARK(BM_GaugeFullRedraw);

const bool registered = (RegisterRatio("gauge value change / full redraw", "BM_GaugeValueChange",
                                       "BM_GaugeFullRedraw"),
                         true);

} // namespace
