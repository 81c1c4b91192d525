// Warm GetPluginFactory (the module held: lock, check, one addReference)
// against a baseline of one uncontended std::mutex lock and unlock plus one
// virtual addReference on the same factory, in the same run; prints the
// ratio of their median times (goal: at most 1.3); then the same two loops
// on 1, 4 and 16 threads at once, as median calls per second per thread,
// and their ratios; and the folder queries and module loads made by
// 100,000 warm calls (goal: none). Exits non-zero when any were made.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "bench/support/ratio_report.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "tests/support/seam_abi.h"
#include "tests/support/support.h"

namespace {

using Steinberg::IPluginClassFactory;

struct Loaded {
    HalvoFactorySeamProc seam = nullptr;
    Steinberg::GetFactoryProc getPluginFactory = nullptr;
    IPluginClassFactory* factory = nullptr;
};
Loaded gLoaded;

void releaseAll(IPluginClassFactory* factory, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i)
        factory->releaseReference();
}

void WarmGetPluginFactory(benchmark::State& state)
{
    const Steinberg::GetFactoryProc getPluginFactory = gLoaded.getPluginFactory;
    std::int64_t calls = 0;
    for (auto _ : state) {
        IPluginClassFactory* factory = getPluginFactory();
        benchmark::DoNotOptimize(factory);
        ++calls;
    }
    releaseAll(gLoaded.factory, calls);
}
BENCHMARK(WarmGetPluginFactory);

// Static like loadedModuleLock (measured here, a mutex on the stack is a
// little slower and would flatter the ratio).
std::mutex gBaselineLock;

void BaselineLockAndAddReference(benchmark::State& state)
{
    std::mutex& lock = gBaselineLock;
    IPluginClassFactory* factory = gLoaded.factory;
    benchmark::DoNotOptimize(factory);
    std::int64_t calls = 0;
    for (auto _ : state) {
        lock.lock();
        factory->addReference();
        lock.unlock();
        ++calls;
    }
    releaseAll(factory, calls);
}
BENCHMARK(BaselineLockAndAddReference);

// The same loops on several threads at once. Each thread counts the
// references it was handed; they are given back after the run, on one thread
// (the test module counts its references without atomics, under the lock
// each loop takes).
std::atomic<std::int64_t> gHandedOut{0};

void giveBackHandedOut(const benchmark::State&) { releaseAll(gLoaded.factory, gHandedOut.exchange(0)); }

void WarmGetPluginFactoryOnThreads(benchmark::State& state)
{
    const Steinberg::GetFactoryProc getPluginFactory = gLoaded.getPluginFactory;
    std::int64_t calls = 0;
    for (auto _ : state) {
        IPluginClassFactory* factory = getPluginFactory();
        benchmark::DoNotOptimize(factory);
        ++calls;
    }
    gHandedOut += calls;
}

void BaselineLockAndAddReferenceOnThreads(benchmark::State& state)
{
    std::mutex& lock = gBaselineLock;
    IPluginClassFactory* factory = gLoaded.factory;
    benchmark::DoNotOptimize(factory);
    std::int64_t calls = 0;
    for (auto _ : state) {
        lock.lock();
        factory->addReference();
        lock.unlock();
        ++calls;
    }
    gHandedOut += calls;
}
constexpr int kThreadCounts[] = {1, 4, 16};

// Registered in pairs per thread count, the baseline right after the call it
// is compared with: a run leaves the machine warmer or colder for the next.
void registerThreadedPairs()
{
    for (const int threads : kThreadCounts) {
        benchmark::RegisterBenchmark("WarmGetPluginFactoryOnThreads", WarmGetPluginFactoryOnThreads)
            ->Threads(threads)
            ->UseRealTime()
            ->Teardown(giveBackHandedOut);
        benchmark::RegisterBenchmark("BaselineLockAndAddReferenceOnThreads", BaselineLockAndAddReferenceOnThreads)
            ->Threads(threads)
            ->UseRealTime()
            ->Teardown(giveBackHandedOut);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerThreadedPairs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    halvo::test::TempDir temp;
    const std::string folder = temp.path() + "/Common Files";
    halvo::test::installModule(folder, halvo::test::TestModule::Good);
    halvo::test::Library seam(halvo::test::systemPath(HALVO_FACTORY_SEAM));
    gLoaded.seam = seam.function<HalvoFactorySeamProc>(kHalvoFactorySeamName);
    gLoaded.getPluginFactory = seam.function<Steinberg::GetFactoryProc>("GetPluginFactory");
    if (gLoaded.seam == nullptr || gLoaded.getPluginFactory == nullptr) {
        std::fprintf(stderr, "the seam library lacks its exports\n");
        return 1;
    }
    HalvoSeamSettings settings{};
    settings.folder = kSeamFolderText;
    std::strncpy(settings.folderText, folder.c_str(), sizeof settings.folderText - 1);
    gLoaded.seam(&settings, nullptr);
    gLoaded.factory = gLoaded.getPluginFactory(); // the cold call: loads the module
    if (gLoaded.factory == nullptr) {
        std::fprintf(stderr, "\nthe test module did not load\n");
        return 1;
    }

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bench::printRatio("warm GetPluginFactory / (uncontended lock, unlock, addReference)",
                      reporter.median("WarmGetPluginFactory"), reporter.median("BaselineLockAndAddReference"),
                      "at most 1.3");
    for (const int threads : kThreadCounts) {
        const std::string suffix = "OnThreads/real_time/threads:" + std::to_string(threads);
        const double calls = reporter.medianPerThreadRate("WarmGetPluginFactory" + suffix);
        const double baseline = reporter.medianPerThreadRate("BaselineLockAndAddReference" + suffix);
        if (calls <= 0 || baseline <= 0)
            continue;
        // As a cost, like the other ratios: the baseline's rate over ours.
        char what[200];
        std::snprintf(what, sizeof what,
                      "%2d thread%s at once, warm GetPluginFactory / bare mutex loop (calls/s per thread: %.3g vs %.3g)",
                      threads, threads == 1 ? " " : "s", calls, baseline);
        bench::printRatio(what, baseline, calls, nullptr);
    }

    constexpr int kWarmCalls = 100000;
    HalvoSeamCounts before{};
    gLoaded.seam(nullptr, &before);
    for (int i = 0; i < kWarmCalls; ++i)
        gLoaded.getPluginFactory();
    HalvoSeamCounts after{};
    gLoaded.seam(nullptr, &after);
    releaseAll(gLoaded.factory, kWarmCalls);
    const int queries = after.folderQueries - before.folderQueries;
    const int loads = after.opens - before.opens;
    std::printf("over %d warm calls: %d folder queries, %d module loads (goal: none)\n", kWarmCalls, queries, loads);

    gLoaded.factory->releaseReference();
    return queries == 0 && loads == 0 ? 0 : 1;
}
