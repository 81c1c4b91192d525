// The engine's processor, one class for both plug-in classes. The instrument
// plays the MIDI notes it gets as sine tones on both output channels; the
// effect halves its stereo input. Both copy every input event to their
// event output, so a host sees its MIDI come back out.
#include <array>
#include <atomic>
#include <cmath>
#include <new>

#include "platform/vst3/pluginterfaces/vst/ivstaudioprocessor.h"
#include "platform/vst3/pluginterfaces/vst/ivstcomponent.h"
#include "tools/engine/engine_ids.h"
#include "tools/engine/objects.h"

namespace engine {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr float kEffectGain = 0.5f;
// The effect reports a fixed latency so that a host's latency path has a
// value to carry; its audio is not delayed.
constexpr uint32 kEffectLatency = 64;
constexpr int32 kMidiChannels = 16;
constexpr int32 kVoiceCount = 16;
// A note at full velocity peaks at this level; sums are clipped at 1.
constexpr float kNoteLevel = 0.25f;
// Attack and release ramp, so notes start and stop without a click.
constexpr double kRampSeconds = 0.005;
constexpr double kDefaultSampleRate = 44100.0;
constexpr double kTwoPi = 6.283185307179586476925;

void copyName(String128 out, const char16* name)
{
    int i = 0;
    for (; i < 127 && name[i] != 0; ++i)
        out[i] = name[i];
    out[i] = 0;
}

struct Voice {
    bool sounding = false;
    int16 channel = 0;
    int16 pitch = 0;
    int32 noteId = -1;
    uint32 age = 0;   // start order, for stealing the oldest voice
    double phase = 0; // radians
    double step = 0;  // radians per sample
    float level = 0;  // velocity-scaled peak
    float gain = 0;   // ramp position, 0..1
    float target = 0; // 1 while held, 0 once released
};

} // namespace

// Threads: set-up and state calls come from the host's main thread and
// process() from its audio thread, which the host's drive order keeps apart;
// reference counting may come from any thread. Every method is noexcept and
// reports failure by its result code.
class Processor final : public IComponent, public IAudioProcessor {
public:
    explicit Processor(ProcessorKind kind) : kind_(kind) {}

    // FUnknown: answers FUnknown, IPluginBase, IComponent and IAudioProcessor.
    tresult PLUGIN_API findInterface(const TUID queried, void** obj) noexcept override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        *obj = nullptr;
        if (queried == nullptr)
            return kInvalidArgument;
        if (FUnknown::iid.equals(queried) || IPluginBase::iid.equals(queried) || IComponent::iid.equals(queried))
            *obj = static_cast<IComponent*>(this);
        else if (IAudioProcessor::iid.equals(queried))
            *obj = static_cast<IAudioProcessor*>(this);
        else
            return kNoInterface;
        addReference();
        return kResultOk;
    }
    uint32 PLUGIN_API addReference() noexcept override { return ++references_; }
    uint32 PLUGIN_API releaseReference() noexcept override
    {
        const uint32 left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // IPluginBase: a second initialize without terminate is refused; the
    // context is not kept. terminate ends processing and activity.
    tresult PLUGIN_API initialize(FUnknown* /*context*/) noexcept override
    {
        if (initialized_)
            return kResultFalse;
        initialized_ = true;
        return kResultOk;
    }
    tresult PLUGIN_API terminate() noexcept override
    {
        processing_ = false;
        active_ = false;
        initialized_ = false;
        return kResultOk;
    }

    // IComponent.
    tresult PLUGIN_API getControllerClassId(TUID classId) noexcept override
    {
        if (classId == nullptr)
            return kInvalidArgument;
        (isInstrument() ? kInstrumentControllerId : kFxControllerId).toTUID(classId);
        return kResultOk;
    }
    tresult PLUGIN_API setIoMode(int32 /*mode*/) noexcept override { return kResultOk; }
    int32 PLUGIN_API getBusCount(int32 type, int32 dir) noexcept override
    {
        if (type == kAudio && dir == kInput)
            return isInstrument() ? 0 : 1;
        if ((type == kAudio || type == kEvent) && (dir == kInput || dir == kOutput))
            return 1;
        return 0;
    }
    tresult PLUGIN_API getBusInfo(int32 type, int32 dir, int32 index, BusInfo& bus) noexcept override
    {
        if (index < 0 || index >= getBusCount(type, dir))
            return kInvalidArgument;
        bus.mediaType = type;
        bus.direction = dir;
        bus.busType = kMain;
        bus.flags = BusInfo::kDefaultActive;
        if (type == kAudio) {
            bus.channelCount = 2;
            copyName(bus.name, dir == kInput ? u"Stereo In" : u"Stereo Out");
        } else {
            bus.channelCount = kMidiChannels;
            copyName(bus.name, dir == kInput ? u"MIDI In" : u"MIDI Out");
        }
        return kResultOk;
    }
    tresult PLUGIN_API getRoutingInfo(RoutingInfo& /*in*/, RoutingInfo& /*out*/) noexcept override
    {
        return kNotImplemented;
    }
    // Every bus is always on; a host may still switch them.
    tresult PLUGIN_API activateBus(int32 type, int32 dir, int32 index, TBool /*state*/) noexcept override
    {
        return index >= 0 && index < getBusCount(type, dir) ? kResultOk : kInvalidArgument;
    }
    // Switching on or off silences every note; switching off ends processing.
    tresult PLUGIN_API setActive(TBool state) noexcept override
    {
        if (state != 0 && !initialized_)
            return kNotInitialized;
        if (state == 0)
            processing_ = false;
        voices_ = {};
        active_ = state != 0;
        return kResultOk;
    }
    // The engine has no state: nothing is read or written.
    tresult PLUGIN_API setState(IBStream* /*state*/) noexcept override { return kResultOk; }
    tresult PLUGIN_API getState(IBStream* state) noexcept override
    {
        return state != nullptr ? kResultOk : kInvalidArgument;
    }

    // IAudioProcessor. Only the processor's own layout is accepted
    // (instrument: no input, one stereo output; effect: one stereo input
    // and one stereo output), and only while inactive.
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) noexcept override
    {
        if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
            return kInvalidArgument;
        if (active_)
            return kResultFalse;
        const int32 wantIns = isInstrument() ? 0 : 1;
        if (numIns != wantIns || numOuts != 1 || outputs[0] != SpeakerArr::kStereo)
            return kResultFalse;
        if (wantIns == 1 && inputs[0] != SpeakerArr::kStereo)
            return kResultFalse;
        return kResultTrue;
    }
    tresult PLUGIN_API getBusArrangement(int32 dir, int32 index, SpeakerArrangement& arr) noexcept override
    {
        if (index < 0 || index >= getBusCount(kAudio, dir))
            return kInvalidArgument;
        arr = SpeakerArr::kStereo;
        return kResultOk;
    }
    tresult PLUGIN_API canProcessSampleSize(int32 size) noexcept override
    {
        return size == kSample32 ? kResultTrue : kResultFalse;
    }
    uint32 PLUGIN_API getLatencySamples() noexcept override { return isInstrument() ? 0 : kEffectLatency; }
    // Only while inactive, and only for 32-bit samples.
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) noexcept override
    {
        if (!(setup.sampleRate > 0) || setup.maxSamplesPerBlock <= 0)
            return kInvalidArgument;
        if (active_ || setup.symbolicSampleSize != kSample32)
            return kResultFalse;
        sampleRate_ = setup.sampleRate;
        return kResultOk;
    }
    // Processing starts only on an active processor; stopping always works.
    tresult PLUGIN_API setProcessing(TBool state) noexcept override
    {
        if (state != 0 && !active_)
            return kResultFalse;
        processing_ = state != 0;
        return kResultOk;
    }
    // One block. numSamples 0 only passes the events on. Null buffers where
    // audio is due are refused with kInvalidArgument; a null event list means
    // no events in, or nowhere to copy them to.
    tresult PLUGIN_API process(ProcessData& data) noexcept override
    {
        if (!processing_)
            return kNotInitialized;
        if (data.numSamples < 0 || data.symbolicSampleSize != kSample32)
            return kInvalidArgument;
        if (data.numSamples > 0) {
            if (data.numOutputs < 1 || !validBus(data.outputs))
                return kInvalidArgument;
            if (!isInstrument() && (data.numInputs < 1 || !validBus(data.inputs)))
                return kInvalidArgument;
        }
        if (isInstrument())
            playInstrument(data);
        else
            applyGain(data);
        return kResultOk;
    }
    uint32 PLUGIN_API getTailSamples() noexcept override { return 0; }

private:
    ~Processor() = default;

    bool isInstrument() const { return kind_ == ProcessorKind::instrument; }

    static bool validBus(const AudioBusBuffers* bus)
    {
        if (bus == nullptr || bus->numChannels < 0)
            return false;
        if (bus->numChannels == 0)
            return true;
        if (bus->channelBuffers32 == nullptr)
            return false;
        for (int32 c = 0; c < bus->numChannels; ++c)
            if (bus->channelBuffers32[c] == nullptr)
                return false;
        return true;
    }

    static uint64 allChannels(int32 count) { return count >= 64 ? ~0ull : (1ull << count) - 1; }

    static void passOn(IEventList* out, Event& event)
    {
        if (out != nullptr)
            out->addEvent(event);
    }

    // Renders notes up to each event's sample offset, then applies the
    // event. Events come in time order; a late one takes effect where
    // rendering stands.
    void playInstrument(ProcessData& data)
    {
        AudioBusBuffers* out = data.numSamples > 0 ? &data.outputs[0] : nullptr;
        bool sounded = false;
        int32 rendered = 0;
        if (data.inputEvents != nullptr) {
            const int32 count = data.inputEvents->getEventCount();
            for (int32 i = 0; i < count; ++i) {
                Event event{};
                if (data.inputEvents->getEvent(i, event) != kResultOk)
                    continue;
                passOn(data.outputEvents, event);
                const int32 until = event.sampleOffset < rendered ? rendered
                                    : event.sampleOffset > data.numSamples ? data.numSamples
                                                                           : event.sampleOffset;
                sounded |= render(out, rendered, until);
                rendered = until;
                applyNote(event);
            }
        }
        sounded |= render(out, rendered, data.numSamples);
        if (out != nullptr)
            out->silenceFlags = sounded ? 0 : allChannels(out->numChannels);
    }

    // Writes samples [from, to) of every output channel; true when a note
    // sounded in that span.
    bool render(AudioBusBuffers* out, int32 from, int32 to)
    {
        if (out == nullptr || from >= to)
            return false;
        bool any = false;
        for (const Voice& v : voices_)
            any |= v.sounding;
        const float ramp = static_cast<float>(1.0 / (kRampSeconds * sampleRate_));
        for (int32 s = from; s < to; ++s) {
            float sum = 0;
            if (any) {
                for (Voice& v : voices_) {
                    if (!v.sounding)
                        continue;
                    sum += v.level * v.gain * static_cast<float>(std::sin(v.phase));
                    v.phase += v.step;
                    if (v.phase >= kTwoPi)
                        v.phase -= kTwoPi;
                    if (v.gain < v.target)
                        v.gain = std::fmin(v.target, v.gain + ramp);
                    else if (v.gain > v.target)
                        v.gain = std::fmax(v.target, v.gain - ramp);
                    if (v.target == 0 && v.gain == 0)
                        v.sounding = false;
                }
                sum = std::fmax(-1.0f, std::fmin(1.0f, sum));
            }
            for (int32 c = 0; c < out->numChannels; ++c)
                out->channelBuffers32[c][s] = sum;
        }
        return any;
    }

    void applyNote(const Event& event)
    {
        if (event.busIndex != 0)
            return;
        if (event.type == Event::kNoteOnEvent && event.noteOn.velocity > 0) {
            startNote(event.noteOn);
        } else if (event.type == Event::kNoteOnEvent) { // velocity 0: MIDI's note off
            stopNote(event.noteOn.channel, event.noteOn.pitch, event.noteOn.noteId);
        } else if (event.type == Event::kNoteOffEvent) {
            stopNote(event.noteOff.channel, event.noteOff.pitch, event.noteOff.noteId);
        }
    }

    void startNote(const NoteOnEvent& note)
    {
        if (note.pitch < 0 || note.pitch > 127)
            return;
        Voice* voice = &voices_[0];
        for (Voice& v : voices_) {
            if (!v.sounding) {
                voice = &v;
                break;
            }
            if (v.age < voice->age)
                voice = &v;
        }
        const double semitones = note.pitch - 69 + note.tuning / 100.0;
        *voice = Voice{};
        voice->sounding = true;
        voice->channel = note.channel;
        voice->pitch = note.pitch;
        voice->noteId = note.noteId;
        voice->age = ++ages_;
        voice->step = kTwoPi * 440.0 * std::pow(2.0, semitones / 12.0) / sampleRate_;
        voice->level = kNoteLevel * std::fmin(1.0f, note.velocity);
        voice->target = 1;
    }

    // A note ID other than -1 names the voice; otherwise channel and pitch do.
    void stopNote(int16 channel, int16 pitch, int32 noteId)
    {
        for (Voice& v : voices_) {
            if (!v.sounding || v.target == 0)
                continue;
            const bool match = noteId != -1 && v.noteId != -1 ? v.noteId == noteId
                                                              : v.channel == channel && v.pitch == pitch;
            if (match)
                v.target = 0;
        }
    }

    // Halves each input channel into the output channel of the same index;
    // a silent input channel gives a silent output channel.
    void applyGain(ProcessData& data)
    {
        if (data.inputEvents != nullptr) {
            const int32 count = data.inputEvents->getEventCount();
            for (int32 i = 0; i < count; ++i) {
                Event event{};
                if (data.inputEvents->getEvent(i, event) == kResultOk)
                    passOn(data.outputEvents, event);
            }
        }
        if (data.numSamples == 0)
            return;
        const AudioBusBuffers& in = data.inputs[0];
        AudioBusBuffers& out = data.outputs[0];
        uint64 silence = 0;
        for (int32 c = 0; c < out.numChannels; ++c) {
            float* dst = out.channelBuffers32[c];
            const uint64 bit = c < 64 ? 1ull << c : 0;
            const bool silent = c >= in.numChannels || (in.silenceFlags & bit) != 0;
            if (silent) {
                for (int32 s = 0; s < data.numSamples; ++s)
                    dst[s] = 0;
                silence |= bit;
            } else {
                const float* src = in.channelBuffers32[c];
                for (int32 s = 0; s < data.numSamples; ++s)
                    dst[s] = kEffectGain * src[s];
            }
        }
        out.silenceFlags = silence;
    }

    const ProcessorKind kind_;
    std::atomic<uint32> references_{1};
    // Set by the host's set-up calls; process() reads them on the audio
    // thread, which the host starts only after they are done.
    std::atomic<bool> initialized_{false};
    std::atomic<bool> active_{false};
    std::atomic<bool> processing_{false};
    double sampleRate_ = kDefaultSampleRate;
    std::array<Voice, kVoiceCount> voices_{};
    uint32 ages_ = 0;
};

FUnknown* createProcessor(ProcessorKind kind) noexcept
{
    return static_cast<IComponent*>(new (std::nothrow) Processor(kind));
}

} // namespace engine
