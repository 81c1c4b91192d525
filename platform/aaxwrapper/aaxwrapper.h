// One instance's VST3 side: the processor and controller made from the
// module's factory, the bus layout asked of the processor, and the audio
// callback's routing of the host's channels and MIDI nodes to the buses.
// Creation and set-up run on the host's thread; process() on its real-time
// thread, where nothing allocates or locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/aax/AAX_HostInstances.h"
#include "platform/aaxwrapper/aaxwrapper_layout.h"
#include "platform/aaxwrapper/aaxwrapper_vst3.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "platform/vst3/pluginterfaces/vst/ivstaudioprocessor.h"
#include "platform/vst3/pluginterfaces/vst/ivstcomponent.h"
#include "platform/vst3/pluginterfaces/vst/ivsteditcontroller.h"
#include "platform/vst3/pluginterfaces/vst/ivstmessage.h"
#include "shell/description.h"

class AAXWrapper {
public:
    // Events one callback can carry into the plug-in, and out of it; more
    // are dropped. When the MIDI input ports bring more, each port keeps an
    // equal share, and a port that needs less leaves the rest to the others.
    static constexpr Steinberg::int32 kMaxEventsPerCallback = 1024;

    // Creates the processor class processorClassId through factory, with its
    // class information, audio processor, controller and the bus layout of
    // effect. Returns null when factory is null, the class cannot be made
    // or found among the factory's classes, or the processor refuses the
    // layout. The reference on factory passes to this call and is given back
    // on every path; a made wrapper adds one of its own for its life.
    // Host's thread; may throw std::bad_alloc (nothing is leaked then).
    static std::unique_ptr<AAXWrapper> createFromFactory(Steinberg::IPluginClassFactory* factory,
                                                         const Steinberg::TUID processorClassId,
                                                         AAXWrapper_EffectDescription& effect);
    ~AAXWrapper();
    AAXWrapper(const AAXWrapper&) = delete;
    AAXWrapper& operator=(const AAXWrapper&) = delete;

    // Sets the processor up for sampleRate and maxSamples, activates it and
    // starts processing. AAX_SUCCESS, or an error with the processor left
    // inactive. Host's thread.
    AAX_Result startProcessing(double sampleRate, std::int32_t maxSamples);
    // Stops processing and deactivates; waits for a running callback to
    // end first. Host's thread.
    void stopProcessing() noexcept;
    // Ends the VST3 side: stops processing, disconnects, terminates and
    // releases controller and processor, gives back the factory reference.
    // A plug-in call that throws is passed over and the rest still done.
    // Later callbacks write silence. Host's thread; idempotent.
    void terminate() noexcept;

    // One audio callback for the instance whose context (field pointers by
    // field number) is context. Real-time thread.
    void process(void* const* context) noexcept;
    // The wrapper written into a private data block by ResetFieldData, or
    // null when the block holds none. Real-time thread.
    static AAXWrapper* fromPrivateData(const void* block) noexcept;

    std::uint32_t latencySamples() const;
    AAXWrapper_EffectDescription& effect() const { return *effect_; }
    const AAXWrapper_ContextLayout& layout() const { return layout_; }
    const std::vector<AAX_CTypeID>& meterIds() const { return meterIds_; }
    const Steinberg::PClassInfo& classInfo() const { return classInfo_; }

private:
    explicit AAXWrapper(AAXWrapper_EffectDescription& effect);
    bool setUp(Steinberg::IPluginClassFactory* factory, const Steinberg::TUID processorClassId);
    bool createController(Steinberg::IPluginClassFactory* factory);
    bool setBusLayout();
    void prepareBuffers();

    void writeSilence(float* const* hostOut, std::int32_t samples) noexcept;
    void collectMidiInput(void* const* context, std::int32_t numSamples) noexcept;
    void shareEventCapacity() noexcept;
    void processChunk(void* const* context, std::int32_t start, std::int32_t length, std::int32_t eventsFrom,
                      std::int32_t eventsTo) noexcept;
    void sendMidiOutput(void* const* context, std::int32_t start, std::int32_t length) noexcept;

    static constexpr std::uint64_t kMagic = 0x41415857726170ull; // "AAXWrap"
    std::uint64_t magic_ = kMagic;
    AAXWrapper_EffectDescription* effect_;
    AAXWrapper_ContextLayout layout_;
    std::vector<AAX_CTypeID> meterIds_;
    Steinberg::PClassInfo classInfo_{};

    AAXWrapper_VstPtr<Steinberg::IPluginClassFactory> factory_;
    AAXWrapper_VstPtr<AAXWrapper_HostApplication> hostContext_;
    AAXWrapper_VstPtr<Steinberg::Vst::IComponent> component_;
    AAXWrapper_VstPtr<Steinberg::Vst::IAudioProcessor> processor_;
    AAXWrapper_VstPtr<Steinberg::Vst::IEditController> controller_;
    AAXWrapper_VstPtr<Steinberg::Vst::IConnectionPoint> componentConnection_;
    AAXWrapper_VstPtr<Steinberg::Vst::IConnectionPoint> controllerConnection_;
    bool componentInitialized_ = false;
    bool controllerInitialized_ = false;
    bool connected_ = false;
    bool active_ = false;

    // The audio callback runs only while running_ is set; stopProcessing
    // clears it and waits for callbacksInside_ to drop to zero.
    std::atomic<bool> running_{false};
    std::atomic<int> callbacksInside_{0};
    std::int32_t maxSamples_ = 0;

    // Process data, made when processing first starts so that the callback
    // only fills in pointers.
    Steinberg::int32 numInputBuses_ = 0;
    Steinberg::int32 numOutputBuses_ = 0;
    std::vector<Steinberg::Vst::AudioBusBuffers> inputBuses_;
    std::vector<Steinberg::Vst::AudioBusBuffers> outputBuses_;
    std::vector<float*> inputChannels_;
    std::vector<float*> outputChannels_;
    std::vector<std::int32_t> outputHostChannel_; // plug-in output channel -> host channel
    std::vector<std::int32_t> inputHostChannel_;  // main input channel -> host channel
    std::vector<float> silence_;                  // stands in for a missing input channel
    std::vector<float> scratch_;                  // takes what goes to a missing output channel

    // Event storage, made when processing first starts (an instance that
    // never processes needs none) and kept until the wrapper ends: one block
    // of 2 * kMaxEventsPerCallback events, the callback's input events
    // first, then the plug-in's output events. The output half is empty
    // until process() runs, so it doubles as the sort's scratch.
    std::unique_ptr<Steinberg::Vst::Event[]> eventStorage_;
    Steinberg::Vst::Event* pendingInput_ = nullptr;
    Steinberg::Vst::Event* outputStorage_ = nullptr;
    std::int32_t pendingInputCount_ = 0;
    std::vector<std::int32_t> portDemand_; // per MIDI input port: its events, counted when they may not fit
    std::vector<std::int32_t> portQuota_;  // per MIDI input port: how many of them are kept
    AAXWrapper_EventList inputEvents_;
    AAXWrapper_EventList outputEvents_;
    AAXWrapper_ParameterChanges inputParameterChanges_{AAXWrapper_ParameterChanges::Direction::kInput};
    AAXWrapper_ParameterChanges outputParameterChanges_{AAXWrapper_ParameterChanges::Direction::kOutput};
};
