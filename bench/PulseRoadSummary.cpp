// The summary's rows of the pulse road's benchmarks (PulseRoadBench.cpp):
// each figure beside its floor or its goal.
#include "bench/BenchSummary.h"

namespace {

// The floor figure for the first row only, read from the hand-over floor run's pulses_per_s
// counter; the later rows name that run inline with the counter matching their own figure (lost,
// cpu_us_per_pulse), so a figure is set against the same counter of the floor run.
const TFigure kFloorRate{"BM_PulseHandOverFloor", "pulses_per_s"};
// Each AddSummaryRow call runs during static initialisation, and the && chain short-circuits, so
// once a call returns false the later calls are not made. A row gives label, unit, the run and
// counter it reads, a floor run and its caption, then optionally a goal and limit; an empty floor
// ({} and "") leaves the figure on its own. Run names carry their arguments after slashes:
// BM_PulsesLostBusy/5000/1 is the 5000/s run with second argument 1, which the labels call
// counters, and 0 is wait only; only the 1 runs carry a limit of zero lost pulses.
const bool rows =
    AddSummaryRow({"pulse road: counted pulses per second",
                   "1/s",
                   {"BM_PulseRoad", "pulses_per_s"},
                   kFloorRate,
                   "port and watcher, no work",
                   TGoal::ValueAtLeast,
                   10000}) &&
    AddSummaryRow({"pulse road: pulses lost in the flood",
                   "pulses",
                   {"BM_PulseRoad", "lost"},
                   {"BM_PulseHandOverFloor", "lost"},
                   "port and watcher, no work",
                   TGoal::ValueAtMost,
                   0}) &&
    AddSummaryRow({"pulse road: CPU time per pulse",
                   "us",
                   {"BM_PulseRoad", "cpu_us_per_pulse"},
                   {"BM_PulseHandOverFloor", "cpu_us_per_pulse"},
                   "port and watcher, no work"}) &&
    AddSummaryRow({"pulses lost at a steady 10000/s",
                   "pulses",
                   {"BM_PulseRoadDelay/10000", "lost"},
                   {},
                   "",
                   TGoal::ValueAtMost,
                   0}) &&
    AddSummaryRow({"CPU time per pulse at a steady 10000/s",
                   "us",
                   {"BM_PulseRoadDelay/10000", "cpu_us_per_pulse"},
                   {"BM_PulseHandOverFloor", "cpu_us_per_pulse"},
                   "port and watcher, no work"}) &&
    AddSummaryRow({"CPU time per pulse at a steady 2000/s",
                   "us",
                   {"BM_PulseRoadDelay/2000", "cpu_us_per_pulse"},
                   {"BM_PulseHandOverFloor", "cpu_us_per_pulse"},
                   "port and watcher, no work"}) &&
    AddSummaryRow({"delay change -> count shown at 50/s, p50",
                   "us",
                   {"BM_PulseRoadDelay/50", "delay_p50_us"},
                   {},
                   "",
                   TGoal::ValueAtMost,
                   16000}) &&
    AddSummaryRow({"delay change -> count shown at 50/s, p99",
                   "us",
                   {"BM_PulseRoadDelay/50", "delay_p99_us"},
                   {},
                   "",
                   TGoal::ValueAtMost,
                   16000}) &&
    AddSummaryRow({"delay change -> count shown at 2000/s, p50",
                   "us",
                   {"BM_PulseRoadDelay/2000", "delay_p50_us"},
                   {},
                   "",
                   TGoal::ValueAtMost,
                   33000}) &&
    AddSummaryRow({"delay change -> count shown at 2000/s, p99",
                   "us",
                   {"BM_PulseRoadDelay/2000", "delay_p99_us"},
                   {},
                   "",
                   TGoal::ValueAtMost,
                   33000}) &&
    AddSummaryRow({"paints per second at 2000 pulses/s",
                   "1/s",
                   {"BM_PulseRoadDelay/2000", "paints_per_s"},
                   {},
                   "",
                   TGoal::ValueAtMost,
                   63}) &&
    AddSummaryRow({"lost at 500/s, both cores busy, counters",
                   "pulses",
                   {"BM_PulsesLostBusy/500/1", "lost"},
                   {},
                   "",
                   TGoal::ValueAtMost,
                   0}) &&
    AddSummaryRow({"lost at 5000/s, both cores busy, counters",
                   "pulses",
                   {"BM_PulsesLostBusy/5000/1", "lost"},
                   {},
                   "",
                   TGoal::ValueAtMost,
                   0}) &&
    AddSummaryRow(
        {"lost at 500/s, both cores busy, wait only", "pulses", {"BM_PulsesLostBusy/500/0", "lost"}, {}, ""}) &&
    AddSummaryRow(
        {"lost at 5000/s, both cores busy, wait only", "pulses", {"BM_PulsesLostBusy/5000/0", "lost"}, {}, ""});

} // namespace
