// Shared by the benchmarks: a console reporter that also keeps, for every
// benchmark run, the median over its repetitions of the time per iteration
// (and of the calls per second per thread), and the one line format in
// which every benchmark prints a ratio ("ratio: ..."), which
// scripts/bench.sh gathers from all of them. A median, not a minimum: the
// repetitions of a measurement and of its baseline are interleaved, and a
// minimum would compare the luckiest repetition of each side.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Coloured only on a terminal, so that piped lines stay plain.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    // Google Benchmark 1.7 hands over every repetition's run (RT_Iteration)
    // and then the aggregates; with --benchmark_report_aggregates_only or
    // --benchmark_display_aggregates_only (scripts/bench.sh passes the
    // former) it hands over the aggregates alone. The repetitions' own times
    // are used when they arrive, else the "median" aggregate, which is the
    // median of the same times.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool iteration = run.run_type == Run::RT_Iteration && run.iterations > 0;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!iteration && !median)
                continue;
            Measured& measured = measured_[keyOf(run)];
            if (iteration)
                measured.repetitions.push_back(run.GetAdjustedRealTime());
            else
                measured.aggregateMedian = run.GetAdjustedRealTime();
            measured.threads = run.threads;
            measured.unitsPerSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median time per iteration (in the benchmark's time unit) of the run
    // called name as the console shows it without aggregate or repetition
    // suffix ("Function", "Function/8", "Function/real_time/threads:4");
    // 0 when there was none. An even number of repetitions gives the mean of
    // the middle two, as Google Benchmark's own median does.
    double median(const std::string& name) const
    {
        const auto at = measured_.find(name);
        if (at == measured_.end())
            return 0.0;
        std::vector<double> times = at->second.repetitions;
        if (times.empty())
            return at->second.aggregateMedian;
        std::sort(times.begin(), times.end());
        const std::size_t middle = times.size() / 2;
        return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    }

    // Calls per second per thread at that median time; 0 when none. On
    // several threads the time is the wall time over the iterations of all
    // threads together, hence the division by the thread count.
    double medianPerThreadRate(const std::string& name) const
    {
        const double time = median(name);
        if (time <= 0)
            return 0.0;
        const Measured& measured = measured_.at(name);
        return measured.unitsPerSecond / (time * static_cast<double>(measured.threads));
    }

private:
    struct Measured {
        std::vector<double> repetitions; // time per iteration of each repetition
        double aggregateMedian = 0;      // Google Benchmark's median, when only aggregates came
        std::int64_t threads = 1;
        double unitsPerSecond = 0;
    };

    // The run's name without the "repeats:N" a benchmark that sets its own
    // repetitions carries, so that every repetition lands under one key.
    static std::string keyOf(const Run& run)
    {
        benchmark::BenchmarkName name = run.run_name;
        name.repetitions.clear();
        return name.str();
    }

    std::map<std::string, Measured> measured_;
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
