// The instance tests' side of the host: the switchable hooks that the
// wrapper calls (GetPluginDescription and GetPluginFactory, defined by the
// tests), a host controller, MIDI nodes, and an instance context built from
// an effect entry the way registration declared it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/aax/AAX_HostInstances.h"
#include "platform/aaxwrapper/aaxwrapper_layout.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "shell/description.h"

namespace testhost {

// What the tests' GetPluginDescription returns (null allowed) and the
// factory their GetPluginFactory hands out with one added reference (null:
// no module). Set before creating instances.
void setDescription(AAXWrapper_PluginDescription* description);
void setFactory(Steinberg::IPluginClassFactory* factory);
int factoryCalls();
void resetCalls();

class HostController final : public AAX_IHostController {
public:
    AAX_Result QueryInterface(const AAX_IID& iid, void** out) override;
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; } // owned by the test
    AAX_Result GetEffectID(char* buffer, std::int32_t bufferSize) override;
    AAX_Result GetSampleRate(AAX_CSampleRate* rate) override;
    AAX_Result GetMaxBufferLength(std::int32_t* samples) override;
    AAX_Result GetSignalLatency(std::int32_t* samples) override;
    AAX_Result SetSignalLatency(std::int32_t samples) override;

    double sampleRate = 48000.0;
    std::int32_t maxBufferLength = 512;
    std::int32_t latencySet = -1;      // last SetSignalLatency
    std::int32_t latencyReported = 0;  // what GetSignalLatency answers
    std::atomic<std::uint32_t> refs{1};
};

class MidiNode final : public AAX_IMIDINode {
public:
    AAX_CMidiStream* GetNodeBuffer() override;
    AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) override;

    void add(std::uint32_t timestamp, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    std::vector<AAX_CMidiPacket> incoming; // this block's packets (input nodes)
    std::vector<AAX_CMidiPacket> posted;   // what the plug-in sent (output nodes)

private:
    AAX_CMidiStream stream_{};
};

// One instance's context: the field pointer array and everything the
// fields point to, numbered from the effect entry.
struct Context {
    Context(const AAXWrapper_EffectDescription& effect, std::int32_t maxSamples);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Runs one audio callback of numSamples for this context alone.
    void run(std::int32_t numSamples);
    // Fills host input channel k with inputValue(k), the side chain with
    // kSideChainValue and every output with kUntouched.
    void fill();
    static float inputValue(int channel) { return 0.25f * static_cast<float>(channel + 1); }
    static constexpr float kSideChainValue = 0.5f;
    static constexpr float kUntouched = -7.0f;

    AAXWrapper_ContextLayout layout;
    std::int32_t capacity;
    std::vector<void*> fields;
    alignas(8) unsigned char privateData[8]{};
    std::int32_t bufferLength = 0;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
    std::vector<float> side;
    float* sidePointer = nullptr;
    std::vector<MidiNode> midiIn, midiOut;
    std::vector<std::int32_t> auxChannels;
    std::vector<float> meterValues;
    std::vector<float*> meterPointers;
};

} // namespace testhost
