#pragma once

#include <string>

// The summary table printed after all benchmarks have run: one row per
// figure, with the floor it is compared against, their ratio and the target.
//
// A figure is a counter of a benchmark, or its real time per iteration in
// microseconds when the counter is empty. With several repetitions the
// median of the runs is shown.

struct TFigure {
    std::string Bench;   // benchmark name; empty: none
    std::string Counter; // counter name; empty: real time per iteration (µs)
};

enum class TGoal {
    None,
    ValueAtLeast, // the value must be at least Target
    ValueAtMost,  // the value must be at most Target
    RatioAtMost,  // value / floor must be at most Target
};

struct TSummaryRow {
    std::string Label;
    std::string Unit;
    TFigure Value;
    TFigure Floor;          // optional
    std::string FloorLabel; // what the floor is
    TGoal Goal = TGoal::None;
    double Target = 0;
};

// Registers a row; call it from a static initialiser beside the benchmark.
bool AddSummaryRow(const TSummaryRow& row);
