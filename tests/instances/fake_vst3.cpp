// The fake VST3 module's objects.
#include "fake_vst3.h"

#include <chrono>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

using namespace Steinberg;

namespace fake {
namespace {

// Plays a plug-in module inside the test process. The factory makes processors and controllers,
// and these consult its Behaviour to decide whether a call succeeds, fails or throws. Lifecycle
// calls go into one journal on the factory, so a test can compare their order across objects.
// process() turns a host block into a ProcessCall record, fills the outputs with markers and
// echoes the events. The objects hold a plain reference to the factory, so it has to outlive every
// call on them.
std::atomic<int> gLive{0};

bool is(const TUID a, const FUID& b) { return b.equals(a); }

// A null context and a refused query both give the placeholder text, which tells a missing host
// apart from a host whose name is empty.
std::string nameOf(FUnknown* context)
{
    void* out = nullptr;
    if (context == nullptr || context->findInterface(Vst::IHostApplication::iid.data(), &out) != kResultOk)
        return "<no host application>";
    auto* app = static_cast<Vst::IHostApplication*>(out);
    String128 name{};
    std::string result;
    // The loop stops at the array's 128 units even when no terminator is found. Each unit is cut
    // to a char, so only plain ASCII names come through intact.
    if (app->getName(name) == kResultOk)
        for (int i = 0; i < 128 && name[i] != 0; ++i)
            result += static_cast<char>(name[i]);
    // Gives back the reference that the successful query added; without it the wrapper's host
    // object would never reach a count of zero.
    app->releaseReference();
    return result;
}

} // namespace

int liveObjects() { return gLive.load(); }

// --- Processor ------------------------------------------------------------

Processor::Processor(Factory& factory) : factory_(factory) { ++gLive; }
Processor::~Processor() { --gLive; }

tresult PLUGIN_API Processor::findInterface(const TUID iid, void** obj)
{
    void* found = nullptr;
    // Several bases carry an FUnknown, so the cast picks the one inside IComponent, and each query
    // for FUnknown gives that same address. The cast must come before the conversion to void*,
    // because the bases lie at different addresses in the object.
    if (is(iid, FUnknown::iid) || is(iid, IPluginBase::iid) || is(iid, Vst::IComponent::iid))
        found = static_cast<Vst::IComponent*>(this);
    else if (is(iid, Vst::IAudioProcessor::iid))
        found = static_cast<Vst::IAudioProcessor*>(this);
    else if (is(iid, Vst::IConnectionPoint::iid) && factory_.behaviour().connectionPoints)
        found = static_cast<Vst::IConnectionPoint*>(this);
    *obj = found;
    // The caller's pointer is already null at this point, and a refused query adds no reference.
    if (found == nullptr)
        return kNoInterface;
    addReference();
    return kResultOk;
}

uint32 PLUGIN_API Processor::releaseReference()
{
    // The result of the atomic decrement is kept in a local: reading refs_ again could see another
    // thread's change, and after the delete the member no longer exists.
    const uint32 left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API Processor::initialize(FUnknown* context)
{
    factory_.log("P.initialize");
    hostName = nameOf(context);
    // The name is recorded before the refusal, but initialized stays false, so a processor that
    // refused does not count as one that needs terminate.
    if (factory_.behaviour().processorInitializeFails)
        return kResultFalse;
    initialized = true;
    return kResultOk;
}

tresult PLUGIN_API Processor::terminate()
{
    factory_.log("P.terminate");
    // Logged and marked before the throw, so that a terminate that throws still counts as a
    // terminate that was called.
    terminated = true;
    if (factory_.behaviour().throwOnTeardown)
        throw std::runtime_error("processor terminate");
    return kResultOk;
}

tresult PLUGIN_API Processor::getControllerClassId(TUID classId)
{
    kControllerClass.toTUID(classId);
    return kResultOk;
}

tresult PLUGIN_API Processor::activateBus(int32, int32, int32, TBool)
{
    ++activatedBuses;
    return kResultOk;
}

tresult PLUGIN_API Processor::setActive(TBool state)
{
    factory_.log(state ? "P.setActive(1)" : "P.setActive(0)");
    // process() keeps insideProcess true from entry to return, so this catches a call from another
    // thread that overlaps a running block.
    if (insideProcess.load())
        stoppedDuringProcess = true;
    // Stored before the throw below, so a deactivation that throws still leaves active false, as
    // the fixture expects after each test.
    active = state != 0;
    if (state == 0 && factory_.behaviour().throwOnTeardown)
        throw std::runtime_error("setActive(0)");
    return kResultOk;
}

tresult PLUGIN_API Processor::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                 Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    factory_.log("P.setBusArrangements");
    // Copies both arrays before answering, so that a layout that is refused can still be looked at
    // afterwards.
    inputArrangements.assign(inputs, inputs + numIns);
    outputArrangements.assign(outputs, outputs + numOuts);
    return factory_.behaviour().refuseLayout ? kResultFalse : kResultTrue;
}

uint32 PLUGIN_API Processor::getLatencySamples() { return factory_.behaviour().latency; }

tresult PLUGIN_API Processor::setupProcessing(Vst::ProcessSetup& s)
{
    factory_.log("P.setupProcessing");
    setup = s;
    return kResultOk;
}

tresult PLUGIN_API Processor::setProcessing(TBool state)
{
    factory_.log(state ? "P.setProcessing(1)" : "P.setProcessing(0)");
    if (insideProcess.load())
        stoppedDuringProcess = true;
    processing = state != 0;
    if (state == 0 && factory_.behaviour().throwOnTeardown)
        throw std::runtime_error("setProcessing(0)");
    return kResultOk;
}

tresult PLUGIN_API Processor::process(Vst::ProcessData& data)
{
    insideProcess = true;
    enteredProcess = true;
    // This flag is not cleared again, so a single block before the start or after the stop is
    // still visible when the test ends.
    if (!processing || !active)
        processOutsideProcessing = true;
    const Behaviour& behaviour = factory_.behaviour();
    ProcessCall call;
    // With recording off none of the vectors in call grows, which keeps the fake's own bookkeeping
    // out of the allocation count.
    const bool record = behaviour.recordCalls;
    call.numSamples = data.numSamples;
    for (int32 b = 0; b < data.numInputs && record; ++b) {
        const Vst::AudioBusBuffers& bus = data.inputs[b];
        call.inputChannels.push_back(bus.numChannels);
        std::vector<float> first;
        // A block of 0 samples has no first sample, so 0 is noted for each channel and the channel
        // arrays are not read.
        for (int32 c = 0; c < bus.numChannels; ++c)
            first.push_back(data.numSamples > 0 ? bus.channelBuffers32[c][0] : 0.0f);
        call.firstInputSample.push_back(first);
    }
    for (int32 b = 0; b < data.numOutputs; ++b) {
        const Vst::AudioBusBuffers& bus = data.outputs[b];
        if (record) {
            call.outputChannels.push_back(bus.numChannels);
            // A bus without channels may come with a null array. The write loop below does not
            // touch it then, since its channel count is 0.
            call.outputArrayNull.push_back(bus.channelBuffers32 == nullptr);
        }
        // Fills the whole block with one value per channel: bus 0, channel 1 gets 100 * 1 + 1 + 1
        // = 102, and bus 1, channel 0 gets 201. This happens whether or not the call is recorded.
        for (int32 c = 0; c < bus.numChannels; ++c)
            for (int32 s = 0; s < data.numSamples; ++s)
                bus.channelBuffers32[c][s] = outputMarker(b, c);
    }
    if (data.inputEvents != nullptr) {
        const int32 count = data.inputEvents->getEventCount();
        for (int32 i = 0; i < count; ++i) {
            Vst::Event e{};
            if (data.inputEvents->getEvent(i, e) != kResultOk)
                continue;
            // The event's data is a union, so only the member that matches the type may be read.
            // Types not handled below keep channel, pitch and velocity at 0; a poly pressure is
            // stored as the velocity.
            SeenEvent seen{e.busIndex, e.sampleOffset, e.type, 0, 0, 0.0f};
            if (e.type == Vst::Event::kNoteOnEvent)
                seen = {e.busIndex, e.sampleOffset, e.type, e.noteOn.channel, e.noteOn.pitch, e.noteOn.velocity};
            else if (e.type == Vst::Event::kNoteOffEvent)
                seen = {e.busIndex, e.sampleOffset, e.type, e.noteOff.channel, e.noteOff.pitch, e.noteOff.velocity};
            else if (e.type == Vst::Event::kPolyPressureEvent)
                seen = {e.busIndex, e.sampleOffset, e.type, e.polyPressure.channel, e.polyPressure.pitch,
                        e.polyPressure.pressure};
            if (record)
                call.events.push_back(seen);
            if (data.outputEvents != nullptr) {
                // Shifted only after the event was recorded, so the record shows the bus the
                // wrapper used while the echo shows the new one.
                e.busIndex += behaviour.echoBusOffset;
                data.outputEvents->addEvent(e);
            }
        }
    }
    // Events go out in list order, neither sorted nor limited to the block, which lets a test send
    // offsets such as -5. The pitch is the place in the list cut to 7 bits, so entry 130 gets
    // pitch 2.
    for (std::size_t i = 0; i < behaviour.writeOutputAt.size() && data.outputEvents != nullptr; ++i) {
        Vst::Event e{};
        e.sampleOffset = behaviour.writeOutputAt[i];
        e.type = Vst::Event::kNoteOnEvent;
        e.noteOn = Vst::NoteOnEvent{0, static_cast<int16>(i & 0x7F), 0.0f, 1.0f, 0, -1};
        data.outputEvents->addEvent(e);
    }
    // A plug-in written against real hosts uses both lists unchecked; the
    // fake checks, so that a missing list fails the test instead of
    // crashing it.
    call.parameterChanges = data.inputParameterChanges != nullptr && data.outputParameterChanges != nullptr &&
                            data.inputParameterChanges->getParameterCount() == 0;
    // Both lists are present from here on. The flag now takes the outcome of a real write: a queue
    // must come back, carry the requested id and accept a point at offset 0.
    if (call.parameterChanges) {
        int32 index = -1;
        const Vst::ParamID id = 7;
        Vst::IParamValueQueue* queue = data.outputParameterChanges->addParameterData(id, index);
        call.parameterChanges = queue != nullptr && queue->getParameterId() == id &&
                                queue->addPoint(0, 0.5, index) == kResultOk;
    }
    // The pause lies inside the insideProcess window, so that a stop on another thread has time to
    // arrive during the block.
    if (behaviour.lingerInProcessMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(behaviour.lingerInProcessMs));
    // calls has no lock, so a test may read it only after the callback has returned or its thread
    // was joined.
    if (record)
        calls.push_back(call);
    insideProcess = false;
    // A failure is reported only after the markers were written, so the buffers are not silent
    // when the caller sees the result.
    return behaviour.processFails ? kResultFalse : kResultOk;
}

tresult PLUGIN_API Processor::connect(Vst::IConnectionPoint* other)
{
    factory_.log("P.connect");
    peer = other;
    return kResultOk;
}

tresult PLUGIN_API Processor::disconnect(Vst::IConnectionPoint* other)
{
    factory_.log("P.disconnect");
    // Only the current peer is cleared; a disconnect that names another point leaves this one set,
    // which the fixture reports as still connected.
    if (other == peer)
        peer = nullptr;
    return kResultOk;
}

// --- Controller -----------------------------------------------------------

Controller::Controller(Factory& factory) : factory_(factory) { ++gLive; }
Controller::~Controller() { --gLive; }

tresult PLUGIN_API Controller::findInterface(const TUID iid, void** obj)
{
    void* found = nullptr;
    // Works as in the processor, with IEditController as the one base that answers for FUnknown.
    if (is(iid, FUnknown::iid) || is(iid, IPluginBase::iid) || is(iid, Vst::IEditController::iid))
        found = static_cast<Vst::IEditController*>(this);
    else if (is(iid, Vst::IConnectionPoint::iid) && factory_.behaviour().connectionPoints)
        found = static_cast<Vst::IConnectionPoint*>(this);
    *obj = found;
    if (found == nullptr)
        return kNoInterface;
    addReference();
    return kResultOk;
}

uint32 PLUGIN_API Controller::releaseReference()
{
    const uint32 left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API Controller::initialize(FUnknown* context)
{
    factory_.log("C.initialize");
    hostName = nameOf(context);
    if (factory_.behaviour().controllerInitializeFails)
        return kResultFalse;
    initialized = true;
    return kResultOk;
}

tresult PLUGIN_API Controller::terminate()
{
    factory_.log("C.terminate");
    terminated = true;
    if (factory_.behaviour().throwOnTeardown)
        throw std::runtime_error("controller terminate");
    return kResultOk;
}

tresult PLUGIN_API Controller::connect(Vst::IConnectionPoint* other)
{
    factory_.log("C.connect");
    peer = other;
    return kResultOk;
}

tresult PLUGIN_API Controller::disconnect(Vst::IConnectionPoint* other)
{
    factory_.log("C.disconnect");
    if (other == peer)
        peer = nullptr;
    return kResultOk;
}

// --- Factory --------------------------------------------------------------

Factory::~Factory()
{
    // Drops the reference kept since creation. An object the wrapper has let go is destroyed here;
    // one it still holds lives on and shows in liveObjects().
    for (Processor* p : processors_)
        p->releaseReference();
    for (Controller* c : controllers_)
        c->releaseReference();
}

tresult PLUGIN_API Factory::findInterface(const TUID interfaceId, void** obj)
{
    if (is(interfaceId, FUnknown::iid) || is(interfaceId, IPluginClassFactory::iid)) {
        // The count is only a balance sheet: releaseReference() does not delete the factory, which
        // belongs to the test.
        addReference();
        *obj = static_cast<IPluginClassFactory*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API Factory::getFactoryInfo(PFactoryInfo* info)
{
    *info = PFactoryInfo{};
    std::strcpy(info->vendor, "Fake");
    return kResultOk;
}

// Agrees with getClassInfo, which refuses index 1 while the processor is unlisted.
// createClassInstance does not look at this flag, so a class can be creatable without being
// listed.
int32 PLUGIN_API Factory::countClasses() { return behaviour_.listProcessorClass ? 2 : 1; }

tresult PLUGIN_API Factory::getClassInfo(int32 index, PClassInfo* info)
{
    *info = PClassInfo{};
    info->cardinality = PClassInfo::kManyInstances;
    // The controller first, so a wrapper that takes the first entry shows.
    if (index == 0) {
        kControllerClass.toTUID(info->cid);
        std::strcpy(info->category, kVstComponentControllerClass);
        std::strcpy(info->name, "Fake Controller");
        return kResultOk;
    }
    if (index == 1 && behaviour_.listProcessorClass) {
        kProcessorClass.toTUID(info->cid);
        std::strcpy(info->category, kVstAudioEffectClass);
        std::strcpy(info->name, "Fake Processor");
        return kResultOk;
    }
    return kInvalidArgument;
}

tresult PLUGIN_API Factory::createClassInstance(FIDString cid, FIDString interfaceId, void** obj)
{
    *obj = nullptr;
    // Thrown before anything is made or logged, so no object and no journal entry stays behind.
    if (behaviour_.throwOnCreate)
        throw std::bad_alloc();
    FUnknown* made = nullptr;
    if (kProcessorClass.equals(cid) && behaviour_.createProcessor) {
        log("create processor");
        auto* p = new Processor(*this);
        // log() takes the same lock, and std::mutex is not recursive, so the guard may start only
        // after the log call.
        std::lock_guard<std::mutex> guard(lock_);
        processors_.push_back(p);
        made = static_cast<Vst::IComponent*>(p);
    } else if (kControllerClass.equals(cid) && behaviour_.controllerCreatable) {
        log("create controller");
        auto* c = new Controller(*this);
        std::lock_guard<std::mutex> guard(lock_);
        controllers_.push_back(c);
        made = static_cast<Vst::IEditController*>(c);
    } else {
        // A class that is switched off gets the same answer as an unknown id, with the caller's
        // pointer already null.
        return kInvalidArgument;
    }
    // The factory keeps its own reference; the caller gets one from the query.
    return made->findInterface(interfaceId, obj);
}

void Factory::log(const std::string& entry)
{
    std::lock_guard<std::mutex> guard(lock_);
    journal_.push_back(entry);
}

std::vector<std::string> Factory::journal() const
{
    // The caller gets a copy made under the lock and can walk it while other threads go on
    // logging.
    std::lock_guard<std::mutex> guard(lock_);
    return journal_;
}

std::vector<Processor*> Factory::processors() const
{
    // The copied pointers stay valid for the factory's lifetime, because it holds a reference on
    // each object.
    std::lock_guard<std::mutex> guard(lock_);
    return processors_;
}

std::vector<Controller*> Factory::controllers() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return controllers_;
}

} // namespace fake
