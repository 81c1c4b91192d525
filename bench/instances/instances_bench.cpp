// Creating and destroying an instance of each effect through the creator
// that registration hands the host (the wrapper's parameter object, the
// description, GetPluginFactory, the wrapper's set-up of processor and
// controller) against a host that makes the same processor with the same
// VST3 steps the wrapper takes: GetPluginFactory asked and given back per
// instance, the processor created, its class entry looked up among the
// factory's classes, its audio processor asked for, a host context of its
// own passed to initialize, the component asked for a controller and the
// controller class made through the factory when it has none, initialized,
// connection points asked for and connected both ways, bus layout set,
// buses activated; then taken down in the wrapper's order. Prints the ratio
// of their median times per effect (goal: at most 1.50) and exits non-zero
// when either side leaves references on the engine's factory.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/support/ratio_report.h"
#include "platform/aax/AAX_EntryPoints.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "platform/vst3/pluginterfaces/vst/ivstaudioprocessor.h"
#include "platform/vst3/pluginterfaces/vst/ivstcomponent.h"
#include "platform/vst3/pluginterfaces/vst/ivsteditcontroller.h"
#include "platform/vst3/pluginterfaces/vst/ivsthostapplication.h"
#include "platform/vst3/pluginterfaces/vst/ivstmessage.h"
#include "shell/class_ids.h"
#include "tests/support/seam_abi.h"
#include "tests/support/support.h"
#include "tools/host/recording_host.h"

namespace {

using namespace Steinberg;

struct EffectUnderTest {
    AAX_CCreateEffectParametersProc create = nullptr;
    FUID processorClassId;
    bool hasInput = false;
};

// The seam library's GetPluginFactory: the product's, called by the creator
// inside the library and by the baseline from here.
GetFactoryProc gGetPluginFactory = nullptr;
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

// The host context given to initialize(), as small as a host's can be: it
// answers FUnknown and IHostApplication, names the host and makes no host
// objects. Made per instance with one reference and freed with its last,
// like the wrapper's.
class BenchHostApplication final : public Vst::IHostApplication {
public:
    tresult PLUGIN_API findInterface(const TUID interfaceId, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        if (FUnknown::iid.equals(interfaceId) || Vst::IHostApplication::iid.equals(interfaceId)) {
            addReference();
            *obj = static_cast<Vst::IHostApplication*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addReference() override { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32 PLUGIN_API releaseReference() override
    {
        const uint32 left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    tresult PLUGIN_API getName(String128 name) override
    {
        if (name == nullptr)
            return kInvalidArgument;
        const char* text = "Bench";
        int i = 0;
        for (; text[i] != '\0'; ++i)
            name[i] = static_cast<char16>(text[i]);
        name[i] = 0;
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID /*cid*/, TUID /*iid*/, void** obj) override
    {
        if (obj != nullptr)
            *obj = nullptr;
        return kResultFalse;
    }

private:
    ~BenchHostApplication() = default;
    std::atomic<uint32> refCount_{1};
};

// The factory's class entry for cid; false when it lists none.
bool findClassInfo(IPluginClassFactory* factory, const FUID& cid, PClassInfo& out)
{
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i) {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) == kResultOk && cid.equals(info.cid)) {
            out = info;
            return true;
        }
    }
    return false;
}

template <class Interface>
void release(Interface*& object)
{
    if (object != nullptr)
        object->releaseReference();
    object = nullptr;
}

// One instance made by a VST3 host that takes the wrapper's steps, without
// the wrapper's own objects (parameter object, description, layout, buffers).
class Vst3StepsInstance {
public:
    explicit Vst3StepsInstance(const EffectUnderTest& effect) : effect_(effect) {}
    ~Vst3StepsInstance() { takeDown(); }
    Vst3StepsInstance(const Vst3StepsInstance&) = delete;
    Vst3StepsInstance& operator=(const Vst3StepsInstance&) = delete;

    // False when a step fails; what was made is taken down by takeDown().
    bool setUp()
    {
        factory_ = gGetPluginFactory();
        if (factory_ == nullptr)
            return false;
        void* object = nullptr;
        if (factory_->createClassInstance(effect_.processorClassId.data(), Vst::IComponent::iid.data(), &object) !=
                kResultOk ||
            object == nullptr)
            return false;
        component_ = static_cast<Vst::IComponent*>(object);
        if (!findClassInfo(factory_, effect_.processorClassId, classInfo_))
            return false;
        processor_ = query<Vst::IAudioProcessor>(component_);
        if (processor_ == nullptr)
            return false;
        hostContext_ = new BenchHostApplication;
        if (component_->initialize(hostContext_) != kResultOk)
            return false;
        componentInitialized_ = true;
        return makeController() && setBusLayout();
    }

    // The wrapper's terminate(): disconnect, controller, processor,
    // component, host context, factory.
    void takeDown()
    {
        if (connected_) {
            componentPoint_->disconnect(controllerPoint_);
            controllerPoint_->disconnect(componentPoint_);
            connected_ = false;
        }
        release(componentPoint_);
        release(controllerPoint_);
        if (controller_ != nullptr && controllerInitialized_)
            controller_->terminate();
        controllerInitialized_ = false;
        release(controller_);
        release(processor_);
        if (component_ != nullptr && componentInitialized_)
            component_->terminate();
        componentInitialized_ = false;
        release(component_);
        release(hostContext_);
        release(factory_);
    }

private:
    bool makeController()
    {
        // A component that is its own controller answers IEditController and
        // is already initialized. The engine's components do not: its
        // controller is a class of its own, made through the factory.
        controller_ = query<Vst::IEditController>(component_);
        if (controller_ == nullptr) {
            TUID controllerClassId{};
            if (component_->getControllerClassId(controllerClassId) != kResultOk)
                return false;
            void* object = nullptr;
            if (factory_->createClassInstance(controllerClassId, Vst::IEditController::iid.data(), &object) !=
                    kResultOk ||
                object == nullptr)
                return false;
            controller_ = static_cast<Vst::IEditController*>(object);
            if (controller_->initialize(hostContext_) != kResultOk)
                return false;
            controllerInitialized_ = true;
        }
        componentPoint_ = query<Vst::IConnectionPoint>(component_);
        controllerPoint_ = query<Vst::IConnectionPoint>(controller_);
        if (componentPoint_ != nullptr && controllerPoint_ != nullptr) {
            componentPoint_->connect(controllerPoint_);
            controllerPoint_->connect(componentPoint_);
            connected_ = true;
        }
        return true;
    }

    // Both effects: stereo out, stereo in for the effect only, one MIDI port
    // in and one out.
    bool setBusLayout()
    {
        Vst::SpeakerArrangement inputs[1] = {Vst::SpeakerArr::kStereo};
        Vst::SpeakerArrangement outputs[1] = {Vst::SpeakerArr::kStereo};
        const int32 numInputs = effect_.hasInput ? 1 : 0;
        if (processor_->setBusArrangements(inputs, numInputs, outputs, 1) != kResultTrue)
            return false;
        for (int32 i = 0; i < numInputs; ++i)
            component_->activateBus(Vst::kAudio, Vst::kInput, i, 1);
        component_->activateBus(Vst::kAudio, Vst::kOutput, 0, 1);
        component_->activateBus(Vst::kEvent, Vst::kInput, 0, 1);
        component_->activateBus(Vst::kEvent, Vst::kOutput, 0, 1);
        return true;
    }

    const EffectUnderTest& effect_;
    IPluginClassFactory* factory_ = nullptr;
    BenchHostApplication* hostContext_ = nullptr;
    Vst::IComponent* component_ = nullptr;
    Vst::IAudioProcessor* processor_ = nullptr;
    Vst::IEditController* controller_ = nullptr;
    Vst::IConnectionPoint* componentPoint_ = nullptr;
    Vst::IConnectionPoint* controllerPoint_ = nullptr;
    PClassInfo classInfo_{};
    bool componentInitialized_ = false;
    bool controllerInitialized_ = false;
    bool connected_ = false;
};

void BaselineSameVst3Steps(benchmark::State& state)
{
    const EffectUnderTest& effect = gEffects[state.range(0)];
    for (auto _ : state) {
        Vst3StepsInstance instance(effect);
        const bool made = instance.setUp();
        benchmark::DoNotOptimize(&instance);
        if (!made) {
            state.SkipWithError("the processor could not be made with the wrapper's VST3 steps");
            break;
        }
    }
}
BENCHMARK(BaselineSameVst3Steps)->Arg(0)->Arg(1);

// The references held on the engine's factory (its count never drops below
// one, its own).
uint32 referencesOn(IPluginClassFactory* factory)
{
    const uint32 held = factory->addReference() - 1;
    factory->releaseReference();
    return held;
}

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
    const auto startup = seam.function<ACFStartupProc>("ACFStartup");
    const auto shutdown = seam.function<ACFShutdownProc>("ACFShutdown");
    const auto registerPlugin = seam.function<ACFRegisterPluginProc>("ACFRegisterPlugin");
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
    gGetPluginFactory = getPluginFactory;
    // The cold call, outside both sides: loads the engine, which then stays
    // loaded until the library goes.
    IPluginClassFactory* factory = getPluginFactory();
    if (factory == nullptr || gEffects[0].create == nullptr || gEffects[1].create == nullptr) {
        std::fprintf(stderr, "\nthe engine did not load\n");
        return 1;
    }
    const uint32 referencesBefore = referencesOn(factory);

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const char* names[2] = {"instrument", "effect"};
    for (int i = 0; i < 2; ++i)
        bench::printRatio(std::string("creating an instance of the ") + names[i] +
                              " through the host's creator / the same processor made with the wrapper's VST3 steps",
                          reporter.median("ThroughTheCreator/" + std::to_string(i)),
                          reporter.median("BaselineSameVst3Steps/" + std::to_string(i)), "at most 1.50");

    const uint32 referencesAfter = referencesOn(factory);
    factory->releaseReference();
    shutdown(host.hostObject());
    if (referencesAfter != referencesBefore) {
        std::fprintf(stderr, "the engine's factory held %u references before the runs and %u after\n",
                     static_cast<unsigned>(referencesBefore), static_cast<unsigned>(referencesAfter));
        return 1;
    }
    return 0;
}
