// A warm GetPluginDescription call (the one-time copy done: the check of its
// once-flag and the address returned), linked from the product's own object,
// against one acquire load of a flag, in the same run; prints the ratio of
// their median times (goal: at most 2).
#include <benchmark/benchmark.h>

#include <atomic>

#include "bench/support/ratio_report.h"
#include "shell/description.h"

namespace {

void WarmGetPluginDescription(benchmark::State& state)
{
    benchmark::DoNotOptimize(GetPluginDescription()); // the cold call
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPluginDescription());
}
BENCHMARK(WarmGetPluginDescription);

std::atomic<bool> gReady{true};

void BaselineAcquireLoad(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(gReady.load(std::memory_order_acquire));
}
BENCHMARK(BaselineAcquireLoad);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::printRatio("warm GetPluginDescription / one acquire load", reporter.median("WarmGetPluginDescription"),
                      reporter.median("BaselineAcquireLoad"), "at most 2");
    return 0;
}
