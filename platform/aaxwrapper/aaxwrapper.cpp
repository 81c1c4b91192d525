// Making one instance's VST3 side and taking it down, in the order a host
// drives a VST3 plug-in: create the component, initialize it; take the
// component itself as controller when it is one, else create, initialize
// and connect the controller class it names; set the bus layout while
// inactive, set up processing, activate, process; then the same steps
// backwards.
#include "platform/aaxwrapper/aaxwrapper.h"

#include <cstring>
#include <thread>

using namespace Steinberg;

namespace {

// Gives back the factory reference that createFromFactory was handed,
// however it leaves.
struct FactoryReferenceGuard {
    IPluginClassFactory* factory;
    ~FactoryReferenceGuard()
    {
        if (factory != nullptr)
            factory->releaseReference();
    }
};

// The factory's class entry for cid; false when it lists none.
bool findClassInfo(IPluginClassFactory* factory, const TUID cid, PClassInfo& out)
{
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i) {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) == kResultOk && std::memcmp(info.cid, cid, sizeof(TUID)) == 0) {
            out = info;
            return true;
        }
    }
    return false;
}

// One call into the plug-in while it is taken down. An exception it throws
// ends that call, not the teardown: the rest must still run and give back
// every reference, and teardown runs in destructors and in the host's
// Release, where nothing may escape.
template <class Step>
void tearDownStep(Step&& step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace

AAXWrapper::AAXWrapper(AAXWrapper_EffectDescription& effect)
    : effect_(&effect), layout_(AAXWrapper_ComputeLayout(effect))
{
    meterIds_.reserve(static_cast<std::size_t>(layout_.meterCount));
    for (std::int32_t i = 0; i < layout_.meterCount; ++i)
        meterIds_.push_back(effect.meters[i].meterId);
}

AAXWrapper::~AAXWrapper()
{
    terminate();
    magic_ = 0;
}

std::unique_ptr<AAXWrapper> AAXWrapper::createFromFactory(IPluginClassFactory* factory, const TUID processorClassId,
                                                          AAXWrapper_EffectDescription& effect)
{
    FactoryReferenceGuard given{factory};
    if (factory == nullptr)
        return nullptr;
    std::unique_ptr<AAXWrapper> wrapper(new AAXWrapper(effect));
    factory->addReference();
    wrapper->factory_ = AAXWrapper_VstPtr<IPluginClassFactory>::adopt(factory);
    if (!wrapper->setUp(factory, processorClassId))
        return nullptr; // the destructor takes down what was made
    return wrapper;
}

bool AAXWrapper::setUp(IPluginClassFactory* factory, const TUID processorClassId)
{
    void* object = nullptr;
    if (factory->createClassInstance(processorClassId, Vst::IComponent::iid.data(), &object) != kResultOk ||
        object == nullptr)
        return false;
    component_ = AAXWrapper_VstPtr<Vst::IComponent>::adopt(static_cast<Vst::IComponent*>(object));

    if (!findClassInfo(factory, processorClassId, classInfo_))
        return false;

    processor_ = AAXWrapper_QueryInterface<Vst::IAudioProcessor>(component_.get());
    if (!processor_)
        return false;

    hostContext_ = AAXWrapper_VstPtr<AAXWrapper_HostApplication>::adopt(new AAXWrapper_HostApplication);
    if (component_->initialize(hostContext_.get()) != kResultOk)
        return false;
    componentInitialized_ = true;

    if (!createController(factory))
        return false;
    return setBusLayout();
}

bool AAXWrapper::createController(IPluginClassFactory* factory)
{
    // A single-component plug-in answers for its controller itself: that
    // object was initialised as the component, is terminated as such, and
    // is not connected to itself.
    controller_ = AAXWrapper_QueryInterface<Vst::IEditController>(component_.get());
    if (controller_)
        return true;

    TUID controllerClassId{};
    if (component_->getControllerClassId(controllerClassId) != kResultOk)
        return false;
    void* object = nullptr;
    if (factory->createClassInstance(controllerClassId, Vst::IEditController::iid.data(), &object) != kResultOk ||
        object == nullptr)
        return false;
    controller_ = AAXWrapper_VstPtr<Vst::IEditController>::adopt(static_cast<Vst::IEditController*>(object));
    if (controller_->initialize(hostContext_.get()) != kResultOk)
        return false;
    controllerInitialized_ = true;

    // Processor and controller talk through their connection points when
    // both have one; a plug-in without them is still usable.
    componentConnection_ = AAXWrapper_QueryInterface<Vst::IConnectionPoint>(component_.get());
    controllerConnection_ = AAXWrapper_QueryInterface<Vst::IConnectionPoint>(controller_.get());
    if (componentConnection_ && controllerConnection_) {
        componentConnection_->connect(controllerConnection_.get());
        controllerConnection_->connect(componentConnection_.get());
        connected_ = true;
    }
    return true;
}

bool AAXWrapper::setBusLayout()
{
    const AAXWrapper_EffectDescription& e = *effect_;
    Vst::SpeakerArrangement inputs[2]{};
    int32 numInputs = 0;
    if (e.inputChannels > 0)
        inputs[numInputs++] = AAXWrapper_SpeakerArrangementForChannels(e.inputChannels);
    if (e.sideChainChannels > 0)
        inputs[numInputs++] = AAXWrapper_SpeakerArrangementForChannels(e.sideChainChannels);

    std::vector<Vst::SpeakerArrangement> outputs;
    outputs.reserve(static_cast<std::size_t>(1 + layout_.auxOutCount));
    if (e.outputChannels > 0)
        outputs.push_back(AAXWrapper_SpeakerArrangementForChannels(e.outputChannels));
    // Each aux bus is asked for with its own count; a negative count has no
    // arrangement and is asked for as such.
    for (std::int32_t i = 0; i < layout_.auxOutCount; ++i)
        outputs.push_back(AAXWrapper_SpeakerArrangementForChannels(e.auxOutputs[i].channels));
    const int32 numOutputs = static_cast<int32>(outputs.size());

    if (processor_->setBusArrangements(inputs, numInputs, outputs.data(), numOutputs) != kResultTrue)
        return false;

    // Buses a plug-in leaves inactive by default (aux buses, side chains)
    // would not be processed; a plug-in with fewer buses just says no.
    for (int32 i = 0; i < numInputs; ++i)
        component_->activateBus(Vst::kAudio, Vst::kInput, i, 1);
    for (int32 i = 0; i < numOutputs; ++i)
        component_->activateBus(Vst::kAudio, Vst::kOutput, i, 1);
    for (std::int32_t i = 0; i < layout_.midiInCount; ++i)
        component_->activateBus(Vst::kEvent, Vst::kInput, i, 1);
    for (std::int32_t i = 0; i < layout_.midiOutCount; ++i)
        component_->activateBus(Vst::kEvent, Vst::kOutput, i, 1);
    return true;
}

void AAXWrapper::prepareBuffers()
{
    // The wrapper's 5.1 order is L R C LFE Ls Rs, the host's L C R Ls Rs LFE:
    // plug-in channel k lives on host channel kOrder6[k], going in and out.
    static constexpr std::int32_t kOrder6[6] = {0, 2, 1, 5, 3, 4};
    const AAXWrapper_EffectDescription& e = *effect_;

    const std::int32_t mainIn = e.inputChannels > 0 ? e.inputChannels : 0;
    const std::int32_t sideIn = e.sideChainChannels > 0 ? e.sideChainChannels : 0;
    numInputBuses_ = (mainIn > 0 ? 1 : 0) + (sideIn > 0 ? 1 : 0);
    inputBuses_.assign(static_cast<std::size_t>(numInputBuses_), Vst::AudioBusBuffers{});
    inputChannels_.assign(static_cast<std::size_t>(mainIn + sideIn), nullptr);
    inputHostChannel_.resize(static_cast<std::size_t>(mainIn));
    for (std::int32_t k = 0; k < mainIn; ++k)
        inputHostChannel_[static_cast<std::size_t>(k)] = mainIn == 6 ? kOrder6[k] : k;

    const std::int32_t mainOut = e.outputChannels > 0 ? e.outputChannels : 0;
    numOutputBuses_ = (mainOut > 0 ? 1 : 0) + layout_.auxOutCount;
    outputBuses_.assign(static_cast<std::size_t>(numOutputBuses_), Vst::AudioBusBuffers{});
    const std::int32_t totalOut = layout_.outputChannelCount > 0 ? layout_.outputChannelCount : 0;
    outputChannels_.assign(static_cast<std::size_t>(totalOut), nullptr);
    outputHostChannel_.resize(static_cast<std::size_t>(totalOut));
    for (std::int32_t k = 0; k < totalOut; ++k)
        outputHostChannel_[static_cast<std::size_t>(k)] = (k < mainOut && mainOut == 6) ? kOrder6[k] : k;

    portDemand_.assign(static_cast<std::size_t>(layout_.midiInCount), 0);
    portQuota_.assign(static_cast<std::size_t>(layout_.midiInCount), 0);
    // Left uninitialised: only the events a callback writes are read.
    eventStorage_.reset(new Vst::Event[2 * static_cast<std::size_t>(kMaxEventsPerCallback)]);
    pendingInput_ = eventStorage_.get();
    outputStorage_ = eventStorage_.get() + kMaxEventsPerCallback;
}

AAX_Result AAXWrapper::startProcessing(double sampleRate, std::int32_t maxSamples)
{
    if (!processor_ || !componentInitialized_)
        return AAX_ERROR_NOT_INITIALIZED;
    if (active_)
        return AAX_SUCCESS;
    if (!(sampleRate > 0.0) || maxSamples <= 0)
        return AAX_ERROR_INVALID_ARGUMENT;

    // What only the callback needs is made now: a host makes many instances
    // it never runs (a scan, a session being opened).
    if (!eventStorage_)
        prepareBuffers();
    silence_.assign(static_cast<std::size_t>(maxSamples), 0.0f);
    scratch_.assign(static_cast<std::size_t>(maxSamples), 0.0f);
    maxSamples_ = maxSamples;

    if (processor_->canProcessSampleSize(Vst::kSample32) != kResultTrue)
        return AAX_ERROR_NOT_INITIALIZED;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxSamples, sampleRate};
    if (processor_->setupProcessing(setup) != kResultOk)
        return AAX_ERROR_NOT_INITIALIZED;
    if (component_->setActive(1) != kResultOk)
        return AAX_ERROR_NOT_INITIALIZED;
    active_ = true;
    // Many plug-ins do not implement setProcessing; its answer is not a
    // reason to refuse them.
    processor_->setProcessing(1);
    running_.store(true);
    return AAX_SUCCESS;
}

void AAXWrapper::stopProcessing() noexcept
{
    if (!active_)
        return;
    running_.store(false);
    while (callbacksInside_.load() != 0)
        std::this_thread::yield();
    tearDownStep([&] { processor_->setProcessing(0); });
    tearDownStep([&] { component_->setActive(0); });
    active_ = false;
}

void AAXWrapper::terminate() noexcept
{
    stopProcessing();
    if (connected_) {
        tearDownStep([&] { componentConnection_->disconnect(controllerConnection_.get()); });
        tearDownStep([&] { controllerConnection_->disconnect(componentConnection_.get()); });
        connected_ = false;
    }
    componentConnection_.reset();
    controllerConnection_.reset();
    if (controller_ && controllerInitialized_)
        tearDownStep([&] { controller_->terminate(); });
    controllerInitialized_ = false;
    controller_.reset();
    processor_.reset();
    if (component_ && componentInitialized_)
        tearDownStep([&] { component_->terminate(); });
    componentInitialized_ = false;
    component_.reset();
    hostContext_.reset();
    factory_.reset();
}

std::uint32_t AAXWrapper::latencySamples() const { return processor_ ? processor_->getLatencySamples() : 0; }

AAXWrapper* AAXWrapper::fromPrivateData(const void* block) noexcept
{
    if (block == nullptr)
        return nullptr;
    AAXWrapper* wrapper = nullptr;
    std::memcpy(&wrapper, block, sizeof wrapper);
    if (wrapper == nullptr || wrapper->magic_ != kMagic)
        return nullptr;
    return wrapper;
}
