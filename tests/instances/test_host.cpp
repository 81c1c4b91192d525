// The instance tests' host side and the two hooks the wrapper calls.
#include "test_host.h"

#include <algorithm>
#include <cstring>

#include "platform/aaxwrapper/aaxwrapper_process.h"
#include "shell/factory_entry.h"

namespace {

// The three hook variables are atomic, so the wrapper may call a hook from one thread while a test
// switches it from another without a data race.
std::atomic<AAXWrapper_PluginDescription*> gDescription{nullptr};
std::atomic<Steinberg::IPluginClassFactory*> gFactory{nullptr};
std::atomic<int> gFactoryCalls{0};

} // namespace

// The wrapper's hooks, switchable by the tests.
AAXWrapper_PluginDescription* GetPluginDescription() noexcept { return gDescription.load(); }

// Counts the call even when the answer is null, so a test can tell "asked and refused" from "never
// asked". The reference added here belongs to the caller, which has to release it; a null factory
// is handed on without one.
HALVO_EXPORT Steinberg::IPluginClassFactory* PLUGIN_API GetPluginFactory() noexcept
{
    ++gFactoryCalls;
    Steinberg::IPluginClassFactory* factory = gFactory.load();
    if (factory != nullptr)
        factory->addReference();
    return factory;
}

namespace testhost {

void setDescription(AAXWrapper_PluginDescription* description) { gDescription = description; }
void setFactory(Steinberg::IPluginClassFactory* factory) { gFactory = factory; }
int factoryCalls() { return gFactoryCalls.load(); }
void resetCalls() { gFactoryCalls = 0; }

AAX_Result HostController::QueryInterface(const AAX_IID& iid, void** out)
{
    // Both IDs lead to the same interface pointer, and the caller owes one Release for it. Any
    // other ID leaves null in out and the count unchanged.
    if (iid == IID_AAX_IACFUnknown || iid == IID_AAX_IHostController) {
        AddRef();
        *out = static_cast<AAX_IHostController*>(this);
        return AAX_SUCCESS;
    }
    *out = nullptr;
    return AAX_ERROR_NO_INTERFACE;
}

AAX_Result HostController::GetEffectID(char* buffer, std::int32_t bufferSize)
{
    if (buffer == nullptr || bufferSize < 1)
        return AAX_ERROR_INVALID_ARGUMENT;
    // The answer is an empty effect ID, which still needs one byte for its terminator; hence the
    // check for a size below 1.
    buffer[0] = '\0';
    return AAX_SUCCESS;
}

AAX_Result HostController::GetSampleRate(AAX_CSampleRate* rate)
{
    *rate = sampleRate;
    return AAX_SUCCESS;
}

AAX_Result HostController::GetMaxBufferLength(std::int32_t* samples)
{
    *samples = maxBufferLength;
    return AAX_SUCCESS;
}

AAX_Result HostController::GetSignalLatency(std::int32_t* samples)
{
    *samples = latencyReported;
    return AAX_SUCCESS;
}

AAX_Result HostController::SetSignalLatency(std::int32_t samples)
{
    // Only recorded: GetSignalLatency keeps answering latencyReported until the test changes that
    // field itself.
    latencySet = samples;
    return AAX_SUCCESS;
}

AAX_CMidiStream* MidiNode::GetNodeBuffer()
{
    // The stream is a view into incoming, not a copy. A later add() may move the packets, so the
    // buffer pointer holds only until incoming changes, and each block needs a new call.
    stream_.mBufferSize = static_cast<std::uint32_t>(incoming.size());
    stream_.mBuffer = incoming.empty() ? nullptr : incoming.data();
    return &stream_;
}

AAX_Result MidiNode::PostMIDIPacket(AAX_CMidiPacket* packet)
{
    // Stored by value, so the caller may reuse its packet at once.
    posted.push_back(*packet);
    return AAX_SUCCESS;
}

void MidiNode::add(std::uint32_t timestamp, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    AAX_CMidiPacket p{};
    p.mTimestamp = timestamp;
    p.mLength = 3;
    p.mData[0] = status;
    p.mData[1] = data1;
    p.mData[2] = data2;
    incoming.push_back(p);
}

Context::Context(const AAXWrapper_EffectDescription& effect, std::int32_t maxSamples)
    : layout(AAXWrapper_ComputeLayout(effect)), capacity(maxSamples)
{
    // Every field starts null, and one that the layout does not declare stays null. The fields
    // point into this object's own members, so no vector below may change size once its address is
    // stored.
    fields.assign(static_cast<std::size_t>(layout.fieldCount), nullptr);
    fields[AAXWrapper_ContextLayout::kPrivateData] = privateData;
    fields[AAXWrapper_ContextLayout::kBufferLength] = &bufferLength;

    // The input field has the channels of the input stem: inputChannels, or
    // outputChannels when there is no input.
    const int inChannels = effect.inputChannels != 0 ? effect.inputChannels : effect.outputChannels;
    // An effect with 0 input and 2 output channels gets two input buffers here.
    in.assign(static_cast<std::size_t>(inChannels), std::vector<float>(static_cast<std::size_t>(maxSamples)));
    for (auto& c : in)
        inPointers.push_back(c.data());
    if (layout.hasAudioIn)
        fields[AAXWrapper_ContextLayout::kAudioIn] = inPointers.data();

    out.assign(static_cast<std::size_t>(layout.outputChannelCount), std::vector<float>(static_cast<std::size_t>(maxSamples)));
    for (auto& c : out)
        outPointers.push_back(c.data());
    if (layout.hasAudioOut)
        fields[AAXWrapper_ContextLayout::kAudioOut] = outPointers.data();

    side.assign(static_cast<std::size_t>(maxSamples), 0.0f);
    sidePointer = side.data();
    if (layout.sideChain >= 0)
        fields[static_cast<std::size_t>(layout.sideChain)] = &sidePointer;

    // Sized once before the loop takes addresses, since growing the vector would move the nodes.
    midiIn.resize(static_cast<std::size_t>(layout.midiInCount));
    for (int i = 0; i < layout.midiInCount; ++i)
        fields[static_cast<std::size_t>(layout.firstMidiIn + i)] = static_cast<AAX_IMIDINode*>(&midiIn[static_cast<std::size_t>(i)]);
    midiOut.resize(static_cast<std::size_t>(layout.midiOutCount));
    for (int i = 0; i < layout.midiOutCount; ++i)
        fields[static_cast<std::size_t>(layout.firstMidiOut + i)] = static_cast<AAX_IMIDINode*>(&midiOut[static_cast<std::size_t>(i)]);
    // Two loops, because push_back may move the earlier counts; addresses are taken after the last
    // one is in.
    for (int i = 0; i < layout.auxOutCount; ++i)
        auxChannels.push_back(AAXWrapper_AuxChannelCount(effect, effect.auxOutputs[i]));
    for (int i = 0; i < layout.auxOutCount; ++i)
        fields[static_cast<std::size_t>(layout.firstAuxOut + i)] = &auxChannels[static_cast<std::size_t>(i)];
    meterValues.assign(static_cast<std::size_t>(layout.meterCount), 0.0f);
    for (auto& v : meterValues)
        meterPointers.push_back(&v);
    if (layout.meters >= 0)
        fields[static_cast<std::size_t>(layout.meters)] = meterPointers.data();
    fill();
}

void Context::fill()
{
    for (std::size_t k = 0; k < in.size(); ++k)
        std::fill(in[k].begin(), in[k].end(), inputValue(static_cast<int>(k)));
    std::fill(side.begin(), side.end(), kSideChainValue);
    for (auto& c : out)
        std::fill(c.begin(), c.end(), kUntouched);
}

void Context::run(std::int32_t numSamples)
{
    // The plug-in reads the block size through the kBufferLength field, which points here.
    // numSamples must not exceed capacity, the length of each channel buffer.
    bufferLength = numSamples;
    // The process call takes a begin and end pointer; instances + 1 ends the list after this one
    // context.
    void* instances[1] = {fields.data()};
    AAXWrapper_ProcessProc(instances, instances + 1);
}

} // namespace testhost
