// A warm GetPluginDescription call (the one-time copy done: the check of its
// once-flag and the address returned), linked from the product's own object,
// against an out-of-line call that does one acquire load of a flag, in the
// same run; prints the ratio of their median times (goal: at most 1.30).
// Both sides are a call the compiler cannot inline: an exported entry point
// is never inlined into its caller, so a load written into the loop would
// be a baseline no call could match.
#include <benchmark/benchmark.h>

#include "bench/description/acquire_load.h"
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

void BaselineOutOfLineAcquireLoad(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::LoadFlagAcquire());
}
BENCHMARK(BaselineOutOfLineAcquireLoad);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::printRatio("warm GetPluginDescription / an out-of-line call doing one acquire load",
                      reporter.median("WarmGetPluginDescription"), reporter.median("BaselineOutOfLineAcquireLoad"),
                      "at most 1.30");
    return 0;
}
