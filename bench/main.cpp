// vxbench's entry: runs the selected benchmarks, then prints every figure as a
// ratio to its baseline.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "bench/baseline.h"
#include "bench/run_end.h"
#include "bench/short_mode.h"

namespace {

bool gShort = false;

std::vector<std::pair<std::string, std::string>>& Pairs() {
    static std::vector<std::pair<std::string, std::string>> pairs;
    return pairs;
}

std::vector<void (*)()>& RunEnds() {
    static std::vector<void (*)()> ends;
    return ends;
}

// A run's function and arguments only: how it is timed (real time, a minimum
// time) does not keep a figure from its baseline.
std::string FigureName(const benchmark::BenchmarkName& name) {
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

// The console table as usual, while keeping every run's real time per
// iteration, in seconds, by run name (several with --benchmark_repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved run reads as plain text.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = FigureName(run.run_name);
            if (!fSeconds.contains(name))
                fOrder.push_back(name);
            fSeconds[name].push_back(run.GetAdjustedRealTime() /
                                     benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        bool any = false;
        for (const auto& [subject, baseline] : Pairs()) {
            for (const std::string& name : fOrder) {
                if (name.compare(0, subject.size() + 1, subject + "/") != 0)
                    continue;
                const auto base = fSeconds.find(baseline + name.substr(subject.size()));
                if (base == fSeconds.end())
                    continue;
                if (!any)
                    std::printf("\nEach figure as a multiple of its baseline (median real time):\n");
                any = true;
                const double mine = Median(fSeconds.at(name));
                const double theirs = Median(base->second);
                std::printf("  %-40s %8.2f x %s  (%.3g us vs %.3g us)\n", name.c_str(), mine / theirs,
                            base->first.c_str(), mine * 1e6, theirs * 1e6);
            }
        }
    }

private:
    static double Median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    std::map<std::string, std::vector<double>> fSeconds;
    std::vector<std::string> fOrder; // run names in the order they ran
};

} // namespace

BaselineFor::BaselineFor(const std::string& subject, const std::string& baseline) {
    Pairs().emplace_back(subject, baseline);
}

AtRunEnd::AtRunEnd(void (*end)()) {
    RunEnds().push_back(end);
}

bool bench_short() {
    return gShort;
}

int main(int argc, char** argv) {
    // --short is ours: taken out before the library reads the rest, and
    // replaced by a minimum time short enough for one quick pass.
    std::vector<char*> args;
    const char* variable = getenv("VX_BENCH_SHORT");
    gShort = variable && *variable && strcmp(variable, "0") != 0;
    for (int i = 0; i < argc; i++) {
        if (i > 0 && strcmp(argv[i], "--short") == 0)
            gShort = true;
        else
            args.push_back(argv[i]);
    }
    static char shortTime[] = "--benchmark_min_time=0.005";
    if (gShort)
        args.insert(args.begin() + 1, shortTime);
    args.push_back(nullptr);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (void (*end)() : RunEnds())
        end();
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
