// The VST3 audio processor: bus arrangements, set-up and process(). Derives
// from FUnknown directly (reading it as a plug-in base would shift every slot).
#pragma once

#include <cstddef>

#include "platform/vst3/pluginterfaces/vst/ivstevents.h"
#include "platform/vst3/pluginterfaces/vst/ivstparameterchanges.h"
#include "platform/vst3/pluginterfaces/vst/vsttypes.h"

namespace Steinberg::Vst {

struct ProcessContext; // transport is not driven by this project's wrapper: always null

enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };

struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};
static_assert(sizeof(ProcessSetup) == 24, "ProcessSetup layout");

struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24, "AudioBusBuffers layout");
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 16, "AudioBusBuffers layout");

struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
// Five int32s padded to 24, then seven pointers.
static_assert(sizeof(ProcessData) == 80, "ProcessData layout");
static_assert(offsetof(ProcessData, inputs) == 24, "ProcessData layout");
static_assert(offsetof(ProcessData, inputEvents) == 56, "ProcessData layout");
static_assert(offsetof(ProcessData, processContext) == 72, "ProcessData layout");

// "The wrapper" below is this project's AAX wrapper.
class IAudioProcessor : public FUnknown {
public:
    // Host's main thread, while inactive. kResultOk (kResultTrue) when the
    // plug-in takes the arrangements, kResultFalse when it does not; the
    // wrapper then makes no instance.
    virtual tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) = 0;
    // Host's main thread. kResultOk with arr set, kInvalidArgument for a bus
    // that does not exist.
    virtual tresult PLUGIN_API getBusArrangement(int32 dir, int32 index, SpeakerArrangement& arr) = 0;
    // Host's main thread. kResultTrue when the plug-in processes samples of
    // that size, else kResultFalse; the wrapper needs kSample32.
    virtual tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
    // Host's main thread. The plug-in's delay in samples, 0 for none; the
    // wrapper reads it once processing has started and tells the host.
    virtual uint32 PLUGIN_API getLatencySamples() = 0;
    // Host's main thread, while inactive. kResultOk, or an error, then the
    // plug-in is not activated.
    virtual tresult PLUGIN_API setupProcessing(ProcessSetup& setup) = 0;
    // Between setActive(true) and setActive(false); the wrapper calls it on
    // the host's main thread. kResultOk, or an error that the wrapper does
    // not hold against the plug-in (many do not implement it).
    virtual tresult PLUGIN_API setProcessing(TBool state) = 0;
    // Real-time thread, between setProcessing(true) and setProcessing(false);
    // numSamples 0 is a flush. kResultOk or an error, then the outputs are
    // not used (the wrapper writes silence in their place).
    virtual tresult PLUGIN_API process(ProcessData& data) = 0;
    // Host's main thread. The tail in samples, 0 for none; not read by the
    // wrapper.
    virtual uint32 PLUGIN_API getTailSamples() = 0;

    static constexpr FUID iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};

protected:
    ~IAudioProcessor() = default;
};

} // namespace Steinberg::Vst
