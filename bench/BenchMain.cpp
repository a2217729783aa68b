#include "bench/BenchRatio.h"

#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::vector<std::tuple<std::string, std::string, std::string>>& Ratios()
{
    static std::vector<std::tuple<std::string, std::string, std::string>> ratios;
    return ratios;
}

// The console output, plus the real time of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> realTimes;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                realTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

void RegisterRatio(const std::string& label, const std::string& numerator, const std::string& denominator)
{
    Ratios().emplace_back(label, numerator, denominator);
}

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [label, num, den] : Ratios()) {
        const auto n = reporter.realTimes.find(num), d = reporter.realTimes.find(den);
        if (n != reporter.realTimes.end() && d != reporter.realTimes.end() && d->second > 0)
            std::printf("%s: %.3f\n", label.c_str(), n->second / d->second);
    }
    benchmark::Shutdown();
    return 0;
}
