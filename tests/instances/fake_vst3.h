// An in-process fake VST3 module for the wrapper's instance tests: a factory
// whose classes, refusals and faults a test chooses, and a processor and
// controller that record what the wrapper asks of them. The processor
// writes a marker per output channel, records its inputs and echoes the
// note events it gets to the event output bus of the same index.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "platform/vst3/pluginterfaces/vst/ivstaudioprocessor.h"
#include "platform/vst3/pluginterfaces/vst/ivstcomponent.h"
#include "platform/vst3/pluginterfaces/vst/ivsteditcontroller.h"
#include "platform/vst3/pluginterfaces/vst/ivsthostapplication.h"
#include "platform/vst3/pluginterfaces/vst/ivstmessage.h"

namespace fake {

inline const Steinberg::FUID kProcessorClass{0x11111111, 0x22222222, 0x33333333, 0x44444444};
inline const Steinberg::FUID kControllerClass{0x55555555, 0x66666666, 0x77777777, 0x88888888};

// What the module does; set before the wrapper creates anything.
struct Behaviour {
    bool listProcessorClass = true;   // getClassInfo lists the processor class
    bool createProcessor = true;      // createClassInstance makes it
    bool throwOnCreate = false;       // createClassInstance throws std::bad_alloc
    bool processorInitializeFails = false;
    bool controllerCreatable = true;
    bool controllerInitializeFails = false;
    bool connectionPoints = true;
    bool refuseLayout = false;
    bool processFails = false;
    bool throwOnTeardown = false;     // setProcessing(0), setActive(0) and both terminates throw
    int echoBusOffset = 0;            // echoed events go to event bus busIndex + this
    Steinberg::uint32 latency = 0;
    // Note-ons added to event output bus 0 at these offsets in every process
    // call, after the echoes; their pitch is their place in this list.
    std::vector<Steinberg::int32> writeOutputAt;
    bool recordCalls = true;          // false: process() keeps nothing (and allocates nothing)
    int lingerInProcessMs = 0;        // process() takes this long before it returns
};

// The output marker of bus b, channel c: a value no routing mix-up produces
// by chance.
inline float outputMarker(int bus, int channel) { return static_cast<float>(100 * (bus + 1) + channel + 1); }

struct SeenEvent {
    Steinberg::int32 bus;
    Steinberg::int32 offset;
    Steinberg::uint16 type;
    Steinberg::int16 channel;
    Steinberg::int16 pitch;
    float velocity;
};

struct ProcessCall {
    Steinberg::int32 numSamples = 0;
    std::vector<int> inputChannels;                  // per input bus
    std::vector<int> outputChannels;                 // per output bus
    std::vector<bool> outputArrayNull;               // per output bus: no channel array
    std::vector<std::vector<float>> firstInputSample; // [bus][channel]
    std::vector<SeenEvent> events;
    // Both parameter-change lists were given, the input one empty; the
    // processor writes one output change into the output list each call.
    bool parameterChanges = false;
};

class Factory;

class Processor final : public Steinberg::Vst::IComponent,
                        public Steinberg::Vst::IAudioProcessor,
                        public Steinberg::Vst::IConnectionPoint {
public:
    explicit Processor(Factory& factory);

    Steinberg::tresult PLUGIN_API findInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addReference() override { return ++refs_; }
    Steinberg::uint32 PLUGIN_API releaseReference() override;

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode(Steinberg::int32) override { return Steinberg::kNotImplemented; }
    Steinberg::int32 PLUGIN_API getBusCount(Steinberg::int32, Steinberg::int32) override { return 0; }
    Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::int32, Steinberg::int32, Steinberg::int32,
                                             Steinberg::Vst::BusInfo&) override
    {
        return Steinberg::kInvalidArgument;
    }
    Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo&, Steinberg::Vst::RoutingInfo&) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API activateBus(Steinberg::int32, Steinberg::int32, Steinberg::int32,
                                              Steinberg::TBool) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::int32, Steinberg::int32,
                                                    Steinberg::Vst::SpeakerArrangement&) override
    {
        return Steinberg::kInvalidArgument;
    }
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 size) override
    {
        return size == Steinberg::Vst::kSample32 ? Steinberg::kResultTrue : Steinberg::kResultFalse;
    }
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override { return 0; }

    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage*) override { return Steinberg::kResultOk; }

    Steinberg::uint32 refs() const { return refs_.load(); }

    // Written by the wrapper's calls; read by the test after they return.
    std::string hostName;
    bool initialized = false;
    bool terminated = false;
    bool active = false;
    bool processing = false;
    bool processOutsideProcessing = false;
    std::vector<Steinberg::Vst::SpeakerArrangement> inputArrangements;
    std::vector<Steinberg::Vst::SpeakerArrangement> outputArrangements;
    int activatedBuses = 0;
    Steinberg::Vst::ProcessSetup setup{};
    Steinberg::Vst::IConnectionPoint* peer = nullptr;
    std::vector<ProcessCall> calls;
    // Set while process() runs; a stop or deactivation that arrives then
    // sets stoppedDuringProcess.
    std::atomic<bool> insideProcess{false};
    std::atomic<bool> enteredProcess{false};
    bool stoppedDuringProcess = false;

private:
    ~Processor();
    Factory& factory_;
    std::atomic<Steinberg::uint32> refs_{1};
};

class Controller final : public Steinberg::Vst::IEditController, public Steinberg::Vst::IConnectionPoint {
public:
    explicit Controller(Factory& factory);

    Steinberg::tresult PLUGIN_API findInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addReference() override { return ++refs_; }
    Steinberg::uint32 PLUGIN_API releaseReference() override;

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return 0; }
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32, Steinberg::Vst::ParameterInfo&) override
    {
        return Steinberg::kInvalidArgument;
    }
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue,
                                                        Steinberg::String128) override
    {
        return Steinberg::kInvalidArgument;
    }
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID, Steinberg::Vst::TChar*,
                                                        Steinberg::Vst::ParamValue&) override
    {
        return Steinberg::kInvalidArgument;
    }
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID,
                                                                Steinberg::Vst::ParamValue v) override
    {
        return v;
    }
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID,
                                                                Steinberg::Vst::ParamValue v) override
    {
        return v;
    }
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID) override { return 0; }
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
    {
        return Steinberg::kInvalidArgument;
    }
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString) override { return nullptr; }

    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage*) override { return Steinberg::kResultOk; }

    Steinberg::uint32 refs() const { return refs_.load(); }

    std::string hostName;
    bool initialized = false;
    bool terminated = false;
    Steinberg::Vst::IConnectionPoint* peer = nullptr;

private:
    ~Controller();
    Factory& factory_;
    std::atomic<Steinberg::uint32> refs_{1};
};

// The module's factory. Made with one reference, the test's; it keeps one
// more on every object it creates, so that a test can look at them after
// the wrapper has let go (refs() == 1 then).
class Factory final : public Steinberg::IPluginClassFactory {
public:
    explicit Factory(Behaviour behaviour) : behaviour_(behaviour) {}
    ~Factory();
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;

    Steinberg::tresult PLUGIN_API findInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addReference() override { return ++refs_; }
    Steinberg::uint32 PLUGIN_API releaseReference() override { return --refs_; }
    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createClassInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                      void** obj) override;

    const Behaviour& behaviour() const { return behaviour_; }
    Steinberg::uint32 refs() const { return refs_.load(); }
    // Lifecycle calls of every object, in the order they happened.
    void log(const std::string& entry);
    std::vector<std::string> journal() const;
    std::vector<Processor*> processors() const;
    std::vector<Controller*> controllers() const;

private:
    Behaviour behaviour_;
    std::atomic<Steinberg::uint32> refs_{1};
    mutable std::mutex lock_;
    std::vector<std::string> journal_;
    std::vector<Processor*> processors_;
    std::vector<Controller*> controllers_;
};

// Fake objects alive in the process, for leak checks.
int liveObjects();

} // namespace fake
