// The host's instance side: one instance of a registered effect, made
// through the effect's procedure-0 creator, with the audio context built
// from the context fields it registered, driven through Initialize, audio
// callbacks with a MIDI note and an input signal, the latency notification
// and Uninitialize, and measured (peak and RMS per channel, MIDI out).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/aax/AAX_HostInstances.h"
#include "tools/host/registration_record.h"

namespace host {

struct RunSettings {
    double sampleRate = 48000.0;
    std::int32_t maxSamples = 512;
    int blocks = 24; // audio callbacks
    // MIDI: a note on at the start of block noteOnBlock and its note off at
    // the start of block noteOffBlock, into every MIDI input node.
    bool midi = true;
    int noteOnBlock = 2;
    int noteOffBlock = 16;
    std::uint8_t note = 60;
    std::uint8_t velocity = 100;
    // Audio: a sine of toneHz at inputAmplitude on every input channel and
    // on the side chain.
    bool audio = true;
    double toneHz = 440.0;
    float inputAmplitude = 0.5f;
};

struct ChannelLevels {
    double peak = 0.0;
    double rms = 0.0;
};

struct MidiPacketRecord {
    int block = 0;
    std::uint32_t timestamp = 0;
    std::vector<std::uint8_t> bytes;
};

struct MidiNodeRecord {
    std::string name;
    std::vector<MidiPacketRecord> packets;
};

// The host's side of one instance: its controller (sample rate, maximum
// block, the latency the instance sets and reads back) and its context.
class HostedInstance {
public:
    // Makes an instance of effect through its procedure-0 creator. Null with
    // problem set when the effect has no creator or no audio callback, or
    // the creator makes no instance.
    static std::unique_ptr<HostedInstance> create(const EffectRecord& effect, const RunSettings& settings,
                                                  std::string& problem);
    // Uninitialises (when initialised) and releases the instance.
    ~HostedInstance();
    HostedInstance(const HostedInstance&) = delete;
    HostedInstance& operator=(const HostedInstance&) = delete;

    // Initialize with the host controller, then ResetFieldData for the
    // private data field. The first failing result, or AAX_SUCCESS.
    AAX_Result start();
    // Runs one audio callback of settings.maxSamples: fills the inputs and
    // the MIDI input nodes for block number block, then measures.
    void runBlock(int block);
    AAX_Result notifyLatencyChanged();
    AAX_Result stop();

    std::optional<std::int32_t> latencySet() const;
    const std::vector<ChannelLevels>& inputLevels() const { return inputLevels_; }
    const std::vector<ChannelLevels>& outputLevels() const { return outputLevels_; }
    const std::vector<MidiNodeRecord>& midiOut() const;
    // The latest block of input and output channel k.
    const std::vector<float>& input(std::size_t k) const { return in_[k]; }
    const std::vector<float>& output(std::size_t k) const { return out_[k]; }
    std::size_t inputCount() const { return in_.size(); }
    std::size_t outputCount() const { return out_.size(); }

    struct Objects;

private:
    HostedInstance(const RunSettings& settings);
    bool build(const EffectRecord& effect, std::string& problem);
    void measure();

    RunSettings settings_;
    std::unique_ptr<Objects> objects_;
    AAX_IEffectParameters* parameters_ = nullptr;
    AAX_CProcessProc proc_ = nullptr;
    bool initialized_ = false;

    std::vector<void*> fields_;
    AAX_CFieldIndex privateDataField_ = -1;
    std::vector<std::uint64_t> privateData_; // 8-byte aligned
    std::int32_t privateDataSize_ = 0;
    std::int32_t bufferLength_ = 0;
    std::vector<std::vector<float>> in_, out_;
    std::vector<float*> inPointers_, outPointers_;
    std::vector<float> side_;
    float* sidePointer_ = nullptr;
    std::vector<std::int32_t> auxChannels_;
    std::vector<float> meterValues_;
    std::vector<float*> meterPointers_;
    double phase_ = 0.0;
    std::uint64_t measuredSamples_ = 0;
    std::vector<ChannelLevels> inputLevels_, outputLevels_;
    std::vector<double> inputSquares_, outputSquares_;
};

struct InstanceReport {
    std::string effectId;
    bool instanceMade = false;
    std::string problem; // why there is no instance
    std::optional<AAX_Result> start, latencyNotification, stop;
    std::optional<std::int32_t> latency; // what the instance told the host
    std::vector<ChannelLevels> inputs, outputs;
    std::vector<MidiNodeRecord> midiOut;
};

// One whole run of one effect: create, start, settings.blocks callbacks,
// the latency notification, stop, release.
InstanceReport RunInstance(const EffectRecord& effect, const RunSettings& settings);

} // namespace host
