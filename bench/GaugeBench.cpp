#include "bench/BenchRatio.h"
#include "gauge/TAnalogMeter.h"
#include "tests/gauge/MainGauge.h"

#include <benchmark/benchmark.h>

namespace {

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
