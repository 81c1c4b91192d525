// The audio callback: for each instance of the block, the host's channels
// become the plug-in's bus buffers (no copies: the plug-in reads and writes
// the host's buffers), the MIDI input nodes' packets become events of the
// event input buses, and the event output buses' notes leave through the
// MIDI output nodes. Real-time thread: no allocation, no lock.
#include "platform/aaxwrapper/aaxwrapper_process.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/aaxwrapper/aaxwrapper.h"

using namespace Steinberg;

namespace {

using Layout = AAXWrapper_ContextLayout;

float unitFromMidi(std::uint8_t value) { return static_cast<float>(value & 0x7F) / 127.0f; }

std::uint8_t midiFromUnit(float value, int lowest)
{
    const long v = std::lround(static_cast<double>(value) * 127.0);
    return static_cast<std::uint8_t>(std::clamp(v, static_cast<long>(lowest), 127L));
}

// A channel message of a MIDI input node as a VST3 event; false for what
// the wrapper does not pass on (system messages, running status, controller
// and program changes, which VST3 carries as parameters).
bool eventFromPacket(const AAX_CMidiPacket& packet, int32 bus, Vst::Event& e)
{
    const std::uint8_t status = packet.mData[0];
    if (status < 0x80 || status >= 0xF0 || packet.mLength < 3)
        return false;
    const int16 channel = static_cast<int16>(status & 0x0F);
    const int16 key = static_cast<int16>(packet.mData[1] & 0x7F);
    const std::uint8_t value = packet.mData[2] & 0x7F;
    e = Vst::Event{};
    e.busIndex = bus;
    e.flags = Vst::Event::kIsLive;
    switch (status & 0xF0) {
    case 0x90:
        if (value != 0) {
            e.type = Vst::Event::kNoteOnEvent;
            e.noteOn = Vst::NoteOnEvent{channel, key, 0.0f, unitFromMidi(value), 0, -1};
            return true;
        }
        // A note-on with velocity 0 is a note-off.
        e.type = Vst::Event::kNoteOffEvent;
        e.noteOff = Vst::NoteOffEvent{channel, key, 0.0f, -1, 0.0f};
        return true;
    case 0x80:
        e.type = Vst::Event::kNoteOffEvent;
        e.noteOff = Vst::NoteOffEvent{channel, key, unitFromMidi(value), -1, 0.0f};
        return true;
    case 0xA0:
        e.type = Vst::Event::kPolyPressureEvent;
        e.polyPressure = Vst::PolyPressureEvent{channel, key, unitFromMidi(value), -1};
        return true;
    default:
        return false;
    }
}

// An event of an event output bus as a MIDI packet; false for kinds that
// have no MIDI message here.
bool packetFromEvent(const Vst::Event& e, AAX_CMidiPacket& packet)
{
    // Controller numbers of the legacy controller-output event beyond the
    // 128 MIDI controllers.
    constexpr std::uint8_t kAfterTouch = 128;
    constexpr std::uint8_t kPitchBend = 129;
    packet = AAX_CMidiPacket{};
    packet.mLength = 3;
    switch (e.type) {
    case Vst::Event::kNoteOnEvent:
        packet.mData[0] = static_cast<std::uint8_t>(0x90 | (e.noteOn.channel & 0x0F));
        packet.mData[1] = static_cast<std::uint8_t>(e.noteOn.pitch & 0x7F);
        packet.mData[2] = midiFromUnit(e.noteOn.velocity, 1); // velocity 0 would read as a note-off
        return true;
    case Vst::Event::kNoteOffEvent:
        packet.mData[0] = static_cast<std::uint8_t>(0x80 | (e.noteOff.channel & 0x0F));
        packet.mData[1] = static_cast<std::uint8_t>(e.noteOff.pitch & 0x7F);
        packet.mData[2] = midiFromUnit(e.noteOff.velocity, 0);
        return true;
    case Vst::Event::kPolyPressureEvent:
        packet.mData[0] = static_cast<std::uint8_t>(0xA0 | (e.polyPressure.channel & 0x0F));
        packet.mData[1] = static_cast<std::uint8_t>(e.polyPressure.pitch & 0x7F);
        packet.mData[2] = midiFromUnit(e.polyPressure.pressure, 0);
        return true;
    case Vst::Event::kLegacyMIDICCOutEvent: {
        const auto& cc = e.midiCCOut;
        const std::uint8_t channel = static_cast<std::uint8_t>(cc.channel & 0x0F);
        if (cc.controlNumber < 128) {
            packet.mData[0] = static_cast<std::uint8_t>(0xB0 | channel);
            packet.mData[1] = cc.controlNumber;
            packet.mData[2] = static_cast<std::uint8_t>(cc.value & 0x7F);
            return true;
        }
        if (cc.controlNumber == kAfterTouch) {
            packet.mData[0] = static_cast<std::uint8_t>(0xD0 | channel);
            packet.mData[1] = static_cast<std::uint8_t>(cc.value & 0x7F);
            packet.mLength = 2;
            return true;
        }
        if (cc.controlNumber == kPitchBend) {
            packet.mData[0] = static_cast<std::uint8_t>(0xE0 | channel);
            packet.mData[1] = static_cast<std::uint8_t>(cc.value & 0x7F);
            packet.mData[2] = static_cast<std::uint8_t>(cc.value2 & 0x7F);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

template <class T>
T* field(void* const* context, AAX_CFieldIndex index)
{
    return index >= 0 ? static_cast<T*>(context[index]) : nullptr;
}

} // namespace

void AAX_CALLBACK AAXWrapper_ProcessProc(void* const instancesBegin[], const void* instancesEnd) noexcept
{
    if (instancesBegin == nullptr || instancesEnd == nullptr)
        return;
    const auto end = static_cast<void* const*>(instancesEnd);
    for (void* const* it = instancesBegin; it < end; ++it) {
        auto context = static_cast<void* const*>(*it);
        if (context == nullptr)
            continue;
        if (AAXWrapper* wrapper = AAXWrapper::fromPrivateData(context[Layout::kPrivateData]))
            wrapper->process(context);
    }
}

void AAXWrapper::process(void* const* context) noexcept
{
    callbacksInside_.fetch_add(1);
    const auto* length = field<const std::int32_t>(context, Layout::kBufferLength);
    const std::int32_t numSamples = length != nullptr && *length > 0 ? *length : 0;
    float* const* hostOut = layout_.hasAudioOut ? field<float* const>(context, Layout::kAudioOut) : nullptr;

    if (!running_.load() || hostOut == nullptr) {
        writeSilence(hostOut, numSamples);
        callbacksInside_.fetch_sub(1);
        return;
    }

    collectMidiInput(context, numSamples);
    if (numSamples == 0) {
        processChunk(context, 0, 0, 0, pendingInputCount_); // a flush, with the block's events
    } else {
        // A block longer than the set-up's maximum is processed in pieces
        // the plug-in was prepared for.
        std::int32_t from = 0;
        for (std::int32_t start = 0; start < numSamples; start += maxSamples_) {
            const std::int32_t piece = std::min(maxSamples_, numSamples - start);
            std::int32_t to = from;
            while (to < pendingInputCount_ && pendingInput_[static_cast<std::size_t>(to)].sampleOffset < start + piece)
                ++to;
            processChunk(context, start, piece, from, to);
            from = to;
        }
    }
    callbacksInside_.fetch_sub(1);
}

void AAXWrapper::writeSilence(float* const* hostOut, std::int32_t samples) noexcept
{
    if (hostOut == nullptr || samples <= 0)
        return;
    for (std::int32_t k = 0; k < layout_.outputChannelCount; ++k)
        if (hostOut[k] != nullptr)
            std::memset(hostOut[k], 0, sizeof(float) * static_cast<std::size_t>(samples));
}

void AAXWrapper::collectMidiInput(void* const* context, std::int32_t numSamples) noexcept
{
    pendingInputCount_ = 0;
    if (layout_.midiInCount == 0)
        return;
    auto streamOf = [&](std::int32_t port) -> const AAX_CMidiStream* {
        AAX_IMIDINode* node = field<AAX_IMIDINode>(context, layout_.firstMidiIn + port);
        const AAX_CMidiStream* stream = node != nullptr ? node->GetNodeBuffer() : nullptr;
        return stream != nullptr && stream->mBuffer != nullptr ? stream : nullptr;
    };

    // Each port's packets bound what it brings; only when they could
    // overflow the capacity are its events counted (a conversion each), so
    // that a flood on one port cannot crowd out the others.
    std::int64_t packets = 0;
    for (std::int32_t port = 0; port < layout_.midiInCount; ++port) {
        const AAX_CMidiStream* stream = streamOf(port);
        const std::uint32_t size = stream != nullptr ? stream->mBufferSize : 0;
        portQuota_[static_cast<std::size_t>(port)] = static_cast<std::int32_t>(std::min<std::uint32_t>(size, INT32_MAX));
        packets += size;
    }
    if (packets > kMaxEventsPerCallback) {
        std::int64_t total = 0;
        for (std::int32_t port = 0; port < layout_.midiInCount; ++port) {
            std::int32_t demand = 0;
            if (const AAX_CMidiStream* stream = streamOf(port)) {
                Vst::Event e;
                for (std::uint32_t i = 0; i < stream->mBufferSize; ++i)
                    demand += eventFromPacket(stream->mBuffer[i], port, e) ? 1 : 0;
            }
            portDemand_[static_cast<std::size_t>(port)] = demand;
            portQuota_[static_cast<std::size_t>(port)] = demand;
            total += demand;
        }
        if (total > kMaxEventsPerCallback)
            shareEventCapacity();
    }

    // Each port's first events up to its quota; then one list for all event
    // buses, ordered by time as VST3 expects.
    for (std::int32_t port = 0; port < layout_.midiInCount; ++port) {
        const AAX_CMidiStream* stream = streamOf(port);
        std::int32_t left = portQuota_[static_cast<std::size_t>(port)];
        for (std::uint32_t i = 0; stream != nullptr && i < stream->mBufferSize && left > 0; ++i) {
            Vst::Event& e = pendingInput_[pendingInputCount_];
            if (!eventFromPacket(stream->mBuffer[i], port, e))
                continue;
            const std::int64_t at = stream->mBuffer[i].mTimestamp;
            e.sampleOffset = numSamples > 0 ? static_cast<int32>(std::min<std::int64_t>(at, numSamples - 1)) : 0;
            ++pendingInputCount_;
            --left;
        }
    }
    AAXWrapper_SortBySampleOffset(pendingInput_, pendingInputCount_, outputStorage_);
}

void AAXWrapper::shareEventCapacity() noexcept
{
    // Water-filling: a port that wants no more than an equal share of what
    // is left keeps all its events; the ports that want more split the rest
    // evenly, the first of them taking the remainder. -1 marks a port not
    // settled yet.
    const std::int32_t ports = layout_.midiInCount;
    std::int32_t left = kMaxEventsPerCallback;
    std::int32_t open = 0;
    for (std::int32_t port = 0; port < ports; ++port) {
        const bool wants = portDemand_[static_cast<std::size_t>(port)] > 0;
        portQuota_[static_cast<std::size_t>(port)] = wants ? -1 : 0;
        open += wants ? 1 : 0;
    }
    for (bool settledOne = true; settledOne && open > 0;) {
        settledOne = false;
        const std::int32_t share = left / open;
        for (std::int32_t port = 0; port < ports; ++port) {
            const std::size_t p = static_cast<std::size_t>(port);
            if (portQuota_[p] == -1 && portDemand_[p] <= share) {
                portQuota_[p] = portDemand_[p];
                left -= portDemand_[p];
                --open;
                settledOne = true;
            }
        }
    }
    if (open == 0)
        return;
    const std::int32_t share = left / open;
    std::int32_t remainder = left % open;
    for (std::int32_t& quota : portQuota_)
        if (quota == -1)
            quota = share + (remainder-- > 0 ? 1 : 0);
}

void AAXWrapper::processChunk(void* const* context, std::int32_t start, std::int32_t length, std::int32_t eventsFrom,
                              std::int32_t eventsTo) noexcept
{
    const AAXWrapper_EffectDescription& e = *effect_;
    float* const* hostIn = layout_.hasAudioIn ? field<float* const>(context, Layout::kAudioIn) : nullptr;
    float* const* hostOut = field<float* const>(context, Layout::kAudioOut);
    float* const silence = silence_.data();

    int32 bus = 0;
    std::size_t channel = 0;
    if (e.inputChannels > 0) {
        float** first = inputChannels_.data() + channel;
        for (std::int32_t k = 0; k < e.inputChannels; ++k) {
            float* host = hostIn != nullptr ? hostIn[inputHostChannel_[static_cast<std::size_t>(k)]] : nullptr;
            inputChannels_[channel++] = host != nullptr ? host + start : silence;
        }
        inputBuses_[static_cast<std::size_t>(bus++)] = Vst::AudioBusBuffers{e.inputChannels, 0, {first}};
    }
    if (e.sideChainChannels > 0) {
        // The host has one side-chain channel; every channel of the bus
        // hears it.
        float* const* side = field<float* const>(context, layout_.sideChain);
        float* source = side != nullptr && side[0] != nullptr ? side[0] + start : silence;
        float** first = inputChannels_.data() + channel;
        for (std::int32_t k = 0; k < e.sideChainChannels; ++k)
            inputChannels_[channel++] = source;
        inputBuses_[static_cast<std::size_t>(bus++)] = Vst::AudioBusBuffers{e.sideChainChannels, 0, {first}};
    }

    for (std::size_t k = 0; k < outputChannels_.size(); ++k) {
        float* host = hostOut[outputHostChannel_[k]];
        outputChannels_[k] = host != nullptr ? host + start : scratch_.data();
    }
    bus = 0;
    channel = 0;
    auto addOutputBus = [&](std::int32_t channels) {
        // A bus without channels gets no channel array at all; its place in
        // the array would be past the end when it is listed last.
        float** first = channels > 0 ? outputChannels_.data() + channel : nullptr;
        outputBuses_[static_cast<std::size_t>(bus++)] = Vst::AudioBusBuffers{channels, 0, {first}};
        channel += static_cast<std::size_t>(std::max(channels, 0));
    };
    if (e.outputChannels > 0)
        addOutputBus(e.outputChannels);
    for (std::int32_t i = 0; i < layout_.auxOutCount; ++i)
        addOutputBus(AAXWrapper_AuxChannelCount(e, e.auxOutputs[i]));

    // The piece's events, made relative to its start in place: each event
    // belongs to one piece only.
    for (std::int32_t i = eventsFrom; i < eventsTo; ++i)
        pendingInput_[i].sampleOffset -= start;
    inputEvents_.assign(pendingInput_ + eventsFrom, eventsTo - eventsFrom, eventsTo - eventsFrom);
    outputEvents_.assign(outputStorage_, 0, kMaxEventsPerCallback);

    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = length;
    data.numInputs = numInputBuses_;
    data.numOutputs = numOutputBuses_;
    data.inputs = numInputBuses_ > 0 ? inputBuses_.data() : nullptr;
    data.outputs = numOutputBuses_ > 0 ? outputBuses_.data() : nullptr;
    data.inputParameterChanges = &inputParameterChanges_;
    data.outputParameterChanges = &outputParameterChanges_;
    data.inputEvents = &inputEvents_;
    data.outputEvents = &outputEvents_;

    bool processed = false;
    try {
        processed = processor_->process(data) == kResultOk;
    } catch (...) {
        // A plug-in's exception must not reach the host's audio thread.
    }
    if (!processed) {
        for (float* out : outputChannels_)
            if (length > 0)
                std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(length));
        return;
    }
    sendMidiOutput(context, start, length);
}

void AAXWrapper::sendMidiOutput(void* const* context, std::int32_t start, std::int32_t length) noexcept
{
    const int32 count = outputEvents_.getEventCount();
    for (int32 i = 0; i < count; ++i) {
        const Vst::Event& e = outputEvents_.at(i);
        if (e.busIndex < 0 || e.busIndex >= layout_.midiOutCount)
            continue;
        AAX_IMIDINode* node = field<AAX_IMIDINode>(context, layout_.firstMidiOut + e.busIndex);
        AAX_CMidiPacket packet;
        if (node == nullptr || !packetFromEvent(e, packet))
            continue;
        // An offset outside the piece the plug-in was given is held to it, as
        // input timestamps are held to the block: before it is its first
        // sample, past it its last.
        const int32 last = std::max<int32>(length - 1, 0);
        packet.mTimestamp = static_cast<std::uint32_t>(start + std::clamp<int32>(e.sampleOffset, 0, last));
        node->PostMIDIPacket(&packet);
    }
}
