// One audio callback of 64 samples carrying as many MIDI events as a
// callback takes, on two input ports, out of order (each port's events in
// falling time), against the same events already in time order: the same
// callback, routing and echo, less the ordering. Prints their ratio (goal:
// ordering costs at most half a callback more, a ratio of at most 1.50).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>

#include "bench/support/ratio_report.h"
#include "platform/aaxwrapper/aaxwrapper.h"
#include "platform/aaxwrapper/aaxwrapper_creators.h"
#include "platform/aaxwrapper/aaxwrapper_parameters.h"
#include "tests/instances/fake_vst3.h"
#include "tests/instances/test_host.h"

namespace {

constexpr std::int32_t kBlock = 64;
constexpr int kEvents = AAXWrapper::kMaxEventsPerCallback;

const AAXWrapper_MidiPortDescription kTwoPorts[] = {{"Port A", 0xFFFF}, {"Port B", 0xFFFF}, {nullptr, 0}};

// One running instance of a two-port effect over the fake module.
struct Running {
    std::array<AAXWrapper_EffectDescription, 2> effects{};
    AAXWrapper_PluginDescription description{};
    std::unique_ptr<fake::Factory> factory;
    testhost::HostController host;
    AAX_IEffectParameters* parameters = nullptr;
    std::unique_ptr<testhost::Context> context;

    bool start()
    {
        AAXWrapper_EffectDescription& e = effects[0];
        e.effectId = "com.bench.effect";
        e.name = "Bench";
        e.inputChannels = 2;
        e.outputChannels = 2;
        e.midiInputPorts = kTwoPorts;
        e.midiOutputPorts = kTwoPorts;
        e.category = "Fx";
        fake::kProcessorClass.toTUID(e.processorClassId);
        description = AAXWrapper_PluginDescription{"Bench", "Bench", 0x42454E43u, 1, nullptr, effects.data()};
        fake::Behaviour behaviour;
        behaviour.recordCalls = false;
        factory = std::make_unique<fake::Factory>(behaviour);
        testhost::setDescription(&description);
        testhost::setFactory(factory.get());
        parameters = ParametersCreatorForEffect(0)();
        if (parameters == nullptr || parameters->Initialize(&host) != AAX_SUCCESS)
            return false;
        context = std::make_unique<testhost::Context>(effects[0], host.maxBufferLength);
        return parameters->ResetFieldData(AAXWrapper_ContextLayout::kPrivateData, context->privateData,
                                          sizeof context->privateData) == AAX_SUCCESS;
    }
    ~Running()
    {
        if (parameters != nullptr) {
            parameters->Uninitialize();
            parameters->Release();
        }
        context.reset();
        testhost::setFactory(nullptr);
        testhost::setDescription(nullptr);
    }
};

// Port 0 covers the block's first half, port 1 its second, so that in
// order the ports' events follow one another; out of order each port's run
// falls.
void Callback(benchmark::State& state)
{
    const bool inOrder = state.range(0) == 0;
    Running running;
    if (!running.start()) {
        state.SkipWithError("no running instance");
        return;
    }
    testhost::Context& ctx = *running.context;
    constexpr int kPerPort = kEvents / 2;
    for (int port = 0; port < 2; ++port)
        for (int i = 0; i < kPerPort; ++i) {
            const int step = inOrder ? i : kPerPort - 1 - i;
            const auto at = static_cast<std::uint32_t>(port * kBlock / 2 + step * (kBlock / 2) / kPerPort);
            ctx.midiIn[static_cast<std::size_t>(port)].add(at, 0x90, static_cast<std::uint8_t>(i % 128), 100);
        }
    for (auto& node : ctx.midiOut)
        node.posted.reserve(kEvents);
    for (auto _ : state) {
        ctx.run(kBlock);
        for (auto& node : ctx.midiOut)
            node.posted.clear();
    }
}
BENCHMARK(Callback)->ArgName("outOfOrder")->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::printRatio("a callback with a full block of MIDI events out of order / the same events in order",
                      reporter.median("Callback/outOfOrder:1"), reporter.median("Callback/outOfOrder:0"),
                      "at most 1.50");
    return 0;
}
