/*
 * Runs the registered benchmarks, then prints a summary table. A reporter keeps every iteration
 * figure per benchmark name while passing the runs on to the console. Afterwards, each row added
 * through AddSummaryRow looks up the medians of its value and floor figures, forms their ratio and
 * checks the result against the row's goal.
 */
#include "bench/BenchScreens.h"
#include "bench/BenchSummary.h"

#include "comms/QtHandOverChannel.h"

#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<TSummaryRow>& Rows()
{
    // Constructed on first use, so rows can be added before main starts.
    static std::vector<TSummaryRow> rows;
    return rows;
}

// The console output, plus every figure of every run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // benchmark name -> counter name ("" for the real time) -> values
    std::map<std::string, std::map<std::string, std::vector<double>>> figures;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Only plain iterations count; aggregate rows such as means, and runs that reported an
            // error, are skipped.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            auto& f = figures[name];
            const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
            // The real time is converted from the run's time unit to microseconds: 2500 ns divided
            // by 1e9 units per second and multiplied by 1e6 gives 2.5.
            f[""].push_back(run.GetAdjustedRealTime() / perSecond * 1e6);
            for (const auto& [name, counter] : run.counters)
                f[name].push_back(counter.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    bool Find(const TFigure& fig, double& value) const
    {
        if (fig.Bench.empty())
            return false;
        const auto b = figures.find(fig.Bench);
        if (b == figures.end())
            return false;
        const auto c = b->second.find(fig.Counter);
        if (c == b->second.end() || c->second.empty())
            return false;
        std::vector<double> v = c->second;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        // The median; with the four values 1, 2, 3 and 9 it is (2 + 3) / 2 = 2.5.
        value = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        return true;
    }
};

std::string Number(double v)
{
    char buf[32];
    if (!std::isfinite(v))
        return "-";
    const double a = std::fabs(v);
    // Larger magnitudes get fewer decimals: 12.34 prints as 12.3, 0.5 as 0.50 and 0.01234 as
    // 0.012.
    std::snprintf(buf, sizeof buf, a >= 1000 ? "%.0f" : a >= 10 ? "%.1f" : a >= 0.1 ? "%.2f" : "%.3f", v);
    return buf;
}

std::string GoalText(const TSummaryRow& row)
{
    switch (row.Goal) {
    case TGoal::ValueAtLeast:
        return ">= " + Number(row.Target);
    case TGoal::ValueAtMost:
        return "<= " + Number(row.Target);
    case TGoal::RatioAtMost:
        return "ratio <= " + Number(row.Target);
    case TGoal::None:
        break;
    }
    return "";
}

void PrintSummary(const SummaryReporter& reporter)
{
    std::printf("\nSummary (median of the runs)\n");
    std::printf("%-44s %-10s %10s %10s %8s  %-34s %-14s %s\n", "figure", "unit", "value", "floor", "ratio", "floor is",
                "target", "met");
    for (const TSummaryRow& row : Rows()) {
        double value = NAN, floor = NAN;
        const bool hasValue = reporter.Find(row.Value, value);
        const bool hasFloor = reporter.Find(row.Floor, floor);
        // The ratio is known only when both figures were found and the floor is not zero;
        // otherwise it prints as -.
        const double ratio = hasValue && hasFloor && floor != 0 ? value / floor : NAN;
        const char* met = "";
        if (hasValue) {
            switch (row.Goal) {
            case TGoal::ValueAtLeast:
                met = value >= row.Target ? "yes" : "NO";
                break;
            case TGoal::ValueAtMost:
                met = value <= row.Target ? "yes" : "NO";
                break;
            case TGoal::RatioAtMost:
                met = std::isnan(ratio) ? "?" : ratio <= row.Target ? "yes" : "NO";
                break;
            case TGoal::None:
                break;
            }
        } else if (row.Goal != TGoal::None) {
            // A goal without a measured value is reported as not run rather than as failed.
            met = "not run";
        }
        std::printf("%-44s %-10s %10s %10s %8s  %-34s %-14s %s\n", row.Label.c_str(), row.Unit.c_str(),
                    hasValue ? Number(value).c_str() : "-", hasFloor ? Number(floor).c_str() : "-",
                    Number(ratio).c_str(), row.FloorLabel.c_str(), GoalText(row).c_str(), met);
    }
}

} // namespace

bool AddSummaryRow(const TSummaryRow& row)
{
    Rows().push_back(row);
    return true;
}

int main(int argc, char** argv)
{
    UseBenchScreens();
    // QApplication removes its own options from argc and argv before benchmark::Initialize reads
    // the rest.
    QApplication app(argc, argv);
    InstallQtHandOverChannel();
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
