// Shared by the benchmarks: a console reporter that also keeps, for every
// benchmark run, its best time per iteration and its calls per second per
// thread, and the one line format in which every benchmark prints a ratio
// ("ratio: ..."), which scripts/bench.sh gathers from all of them.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Coloured only on a terminal, so that piped lines stay plain.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool iteration = run.run_type == Run::RT_Iteration && run.iterations > 0;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!iteration && !median)
                continue;
            const std::string name = keyOf(run);
            const double time = run.GetAdjustedRealTime();
            auto [at, added] = best_.try_emplace(name, std::numeric_limits<double>::max());
            at->second = std::min(at->second, time);
            // On several threads the time shown is the wall time over the
            // iterations of all threads together.
            if (time > 0) {
                const double rate = benchmark::GetTimeUnitMultiplier(run.time_unit) / (time * static_cast<double>(run.threads));
                double& kept = rate_[name];
                kept = std::max(kept, rate);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Best time per iteration (in the benchmark's time unit) of the run
    // called name as the console shows it ("Function", "Function/8",
    // "Function/real_time/threads:4"); 0 when there was none.
    double best(const std::string& name) const { return find(best_, name); }
    // Best calls per second per thread of that run; 0 when none.
    double perThreadRate(const std::string& name) const { return find(rate_, name); }

private:
    static std::string keyOf(const Run& run) { return run.run_name.str(); }
    static double find(const std::map<std::string, double>& values, const std::string& name)
    {
        const auto at = values.find(name);
        return at == values.end() ? 0.0 : at->second;
    }
    std::map<std::string, double> best_;
    std::map<std::string, double> rate_;
};

// Prints "ratio: <what>: <value> (<goal>)"; nothing when either side was
// not measured (a filter left it out).
inline void printRatio(const std::string& what, double measured, double baseline, const char* goal)
{
    if (measured <= 0 || baseline <= 0)
        return;
    std::printf("ratio: %s: %.2f%s%s%s\n", what.c_str(), measured / baseline, goal != nullptr ? " (goal: " : "",
                goal != nullptr ? goal : "", goal != nullptr ? ")" : "");
}

} // namespace bench
