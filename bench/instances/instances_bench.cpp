// Creating and destroying an instance of each effect through the creator
// that registration hands the host (the wrapper's parameter object, the
// description, GetPluginFactory, the wrapper's set-up of processor and
// controller) against a host that makes the same processor directly from
// the engine's factory with the same VST3 steps (create, initialize,
// controller made and initialized, connection points asked for, bus layout
// set, buses activated; then taken down). Prints their ratio per effect
// (goal: the shell and wrapper add less than 10 %, a ratio below 1.10).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/ratio_report.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "platform/vst3/pluginterfaces/vst/ivstaudioprocessor.h"
#include "platform/vst3/pluginterfaces/vst/ivstcomponent.h"
#include "platform/vst3/pluginterfaces/vst/ivsteditcontroller.h"
#include "platform/vst3/pluginterfaces/vst/ivstmessage.h"
#include "shell/class_ids.h"
#include "tests/factory_entry/seam_abi.h"
#include "tests/modules/support.h"
#include "tools/host/recording_host.h"

namespace {

using namespace Steinberg;
using StartupFn = AAX_Result(AAX_CALLBACK*)(AAX_IACFUnknown*);

struct EffectUnderTest {
    AAX_CCreateEffectParametersProc create = nullptr;
    FUID processorClassId;
    bool hasInput = false;
};

IPluginClassFactory* gFactory = nullptr;
EffectUnderTest gEffects[2];

void ThroughTheCreator(benchmark::State& state)
{
    const AAX_CCreateEffectParametersProc create = gEffects[state.range(0)].create;
    for (auto _ : state) {
        AAX_IEffectParameters* instance = create();
        benchmark::DoNotOptimize(instance);
        if (instance == nullptr) {
            state.SkipWithError("the creator made no instance");
            break;
        }
        instance->Release();
    }
}
BENCHMARK(ThroughTheCreator)->Arg(0)->Arg(1);

template <class Interface>
Interface* query(FUnknown* object)
{
    void* out = nullptr;
    return object->findInterface(Interface::iid.data(), &out) == kResultOk ? static_cast<Interface*>(out) : nullptr;
}

// What a VST3 host does to make the same processor ready to use, and to
// take it down again.
bool makeAndEndDirectly(const EffectUnderTest& effect)
{
    void* object = nullptr;
    if (gFactory->createClassInstance(effect.processorClassId.data(), Vst::IComponent::iid.data(), &object) != kResultOk)
        return false;
    auto* component = static_cast<Vst::IComponent*>(object);
    Vst::IAudioProcessor* processor = query<Vst::IAudioProcessor>(component);
    bool ok = processor != nullptr && component->initialize(nullptr) == kResultOk;

    Vst::IEditController* controller = nullptr;
    TUID controllerClassId{};
    if (ok && component->getControllerClassId(controllerClassId) == kResultOk &&
        gFactory->createClassInstance(controllerClassId, Vst::IEditController::iid.data(), &object) == kResultOk)
        controller = static_cast<Vst::IEditController*>(object);
    ok = ok && controller != nullptr && controller->initialize(nullptr) == kResultOk;
    Vst::IConnectionPoint* componentPoint = ok ? query<Vst::IConnectionPoint>(component) : nullptr;
    Vst::IConnectionPoint* controllerPoint = ok ? query<Vst::IConnectionPoint>(controller) : nullptr;

    if (ok) {
        Vst::SpeakerArrangement inputs[1] = {Vst::SpeakerArr::kStereo};
        Vst::SpeakerArrangement outputs[1] = {Vst::SpeakerArr::kStereo};
        const int32 numInputs = effect.hasInput ? 1 : 0;
        ok = processor->setBusArrangements(inputs, numInputs, outputs, 1) == kResultTrue;
        if (numInputs > 0)
            component->activateBus(Vst::kAudio, Vst::kInput, 0, 1);
        component->activateBus(Vst::kAudio, Vst::kOutput, 0, 1);
        component->activateBus(Vst::kEvent, Vst::kInput, 0, 1);
        component->activateBus(Vst::kEvent, Vst::kOutput, 0, 1);
    }

    if (componentPoint != nullptr)
        componentPoint->releaseReference();
    if (controllerPoint != nullptr)
        controllerPoint->releaseReference();
    if (controller != nullptr) {
        controller->terminate();
        controller->releaseReference();
    }
    if (processor != nullptr)
        processor->releaseReference();
    component->terminate();
    component->releaseReference();
    return ok;
}

void Directly(benchmark::State& state)
{
    const EffectUnderTest& effect = gEffects[state.range(0)];
    for (auto _ : state) {
        if (!makeAndEndDirectly(effect)) {
            state.SkipWithError("the processor could not be made directly");
            break;
        }
    }
}
BENCHMARK(Directly)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    halvo::test::TempDir temp;
    const std::string folder = temp.path() + "/Common Files";
    const std::filesystem::path module = halvo::test::modulePathUnder(folder);
    std::filesystem::create_directories(module.parent_path());
    std::filesystem::copy_file(HALVO_ENGINE, module);

    halvo::test::Library seam(halvo::test::systemPath(HALVO_FACTORY_SEAM));
    const auto configure = seam.function<HalvoFactorySeamProc>(kHalvoFactorySeamName);
    const auto getPluginFactory = seam.function<GetFactoryProc>("GetPluginFactory");
    const auto startup = seam.function<StartupFn>("ACFStartup");
    const auto shutdown = seam.function<StartupFn>("ACFShutdown");
    const auto registerPlugin = seam.function<host::ACFRegisterPluginFn>("ACFRegisterPlugin");
    if (!configure || !getPluginFactory || !startup || !shutdown || !registerPlugin) {
        std::fprintf(stderr, "the seam library lacks its exports\n");
        return 1;
    }
    HalvoSeamSettings settings{};
    settings.folder = kSeamFolderText;
    std::strncpy(settings.folderText, folder.c_str(), sizeof settings.folderText - 1);
    configure(&settings, nullptr);

    host::RecordingHost host;
    const host::RegistrationRecord record = startup(host.hostObject()) == AAX_SUCCESS
                                                ? host::RegisterWith(host, registerPlugin)
                                                : host::RegistrationRecord{};
    if (record.results.registerPlugin != AAX_SUCCESS || record.effects.size() != 2) {
        std::fprintf(stderr, "the library did not register its two effects\n");
        return 1;
    }
    for (std::size_t i = 0; i < 2; ++i)
        for (const host::ProcedureRecord& p : record.effects[i].procedures)
            if (p.id == kAAX_ProcPtrID_Create_EffectParameters)
                gEffects[i].create = reinterpret_cast<AAX_CCreateEffectParametersProc>(p.fn);
    gEffects[0].processorClassId = FUID{HALVO2_INSTRUMENT_PROCESSOR_UID};
    gEffects[1].processorClassId = FUID{HALVO2_FX_PROCESSOR_UID};
    gEffects[1].hasInput = true;
    gFactory = getPluginFactory(); // loads the engine once, for both sides
    if (gFactory == nullptr || gEffects[0].create == nullptr || gEffects[1].create == nullptr) {
        std::fprintf(stderr, "\nthe engine did not load\n");
        return 1;
    }

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const char* names[2] = {"instrument", "effect"};
    for (int i = 0; i < 2; ++i)
        bench::printRatio(std::string("creating an instance of the ") + names[i] +
                              " through the host's creator / the same processor made directly",
                          reporter.median("ThroughTheCreator/" + std::to_string(i)),
                          reporter.median("Directly/" + std::to_string(i)), "below 1.10");

    gFactory->releaseReference();
    shutdown(host.hostObject());
    return 0;
}
