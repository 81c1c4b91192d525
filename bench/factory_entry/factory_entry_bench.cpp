// Warm GetPluginFactory (the module held: lock, check, one addReference)
// against a baseline of one uncontended std::mutex lock and unlock plus one
// virtual addReference on the same factory, in the same run; prints their
// ratio (goal: at most 1.3) and the folder queries and module loads made by
// 100,000 warm calls (goal: none). Exits non-zero when any were made.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>

#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "tests/factory_entry/seam_abi.h"
#include "tests/modules/support.h"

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

// Keeps the best time per iteration of each benchmark for the ratio (the
// median when only aggregates are reported).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool iteration = run.run_type == Run::RT_Iteration && run.iterations > 0;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!iteration && !median)
                continue;
            auto [at, added] = best_.try_emplace(run.run_name.function_name, std::numeric_limits<double>::max());
            at->second = std::min(at->second, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double best(const std::string& name) const
    {
        const auto at = best_.find(name);
        return at == best_.end() ? 0.0 : at->second;
    }

private:
    std::map<std::string, double> best_;
};

} // namespace

int main(int argc, char** argv)
{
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

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double warm = reporter.best("WarmGetPluginFactory");
    const double baseline = reporter.best("BaselineLockAndAddReference");
    if (warm > 0 && baseline > 0)
        std::printf("warm GetPluginFactory / baseline (lock, unlock, addReference): %.2f (goal: at most 1.3)\n",
                    warm / baseline);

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
