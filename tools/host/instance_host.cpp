// The host's instance side: controller, MIDI nodes, the context built from
// the registered fields, the audio callbacks and their measurement.
#include "tools/host/instance_host.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace host {
namespace {

// Builds one instance of a registered effect, feeds it a sine tone and a note on and off, and
// measures what comes back. RunInstance is the path through it: create, start, one runBlock per
// block and a latency notice if the start succeeded, then stop, with the results gathered in the
// report. build() fills fields_, the table handed to the audio callback, with addresses of the
// instance's own buffers, so these must stay where they are from then on. The plug-in calls back
// through Controller for settings and latency, and through MidiNode for events.
constexpr double kTwoPi = 6.283185307179586476925;

// The host's side of one instance as the plug-in sees it. Owned by the
// HostedInstance; reference counts are kept only to see what is given back.
class Controller final : public AAX_IHostController {
public:
    Controller(const std::string& effectId, const RunSettings& settings) : effectId_(effectId), settings_(settings) {}

    AAX_Result QueryInterface(const AAX_IID& iid, void** out) override
    {
        if (out == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        if (iid == IID_AAX_IACFUnknown || iid == IID_AAX_IHostController) {
            AddRef();
            *out = static_cast<AAX_IHostController*>(this);
            return AAX_SUCCESS;
        }
        *out = nullptr;
        return AAX_ERROR_NO_INTERFACE;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override { return --refs_; }
    AAX_Result GetEffectID(char* buffer, std::int32_t bufferSize) override
    {
        if (buffer == nullptr || bufferSize <= 0)
            return AAX_ERROR_INVALID_ARGUMENT;
        // One byte is held back for the terminator, so a longer ID is cut: with bufferSize 8 a
        // ten-character ID gives seven characters and a zero at buffer[7].
        const std::size_t n = std::min(effectId_.size(), static_cast<std::size_t>(bufferSize - 1));
        std::memcpy(buffer, effectId_.data(), n);
        buffer[n] = '\0';
        return AAX_SUCCESS;
    }
    AAX_Result GetSampleRate(AAX_CSampleRate* rate) override
    {
        if (rate == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        *rate = settings_.sampleRate;
        return AAX_SUCCESS;
    }
    AAX_Result GetMaxBufferLength(std::int32_t* samples) override
    {
        if (samples == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        *samples = settings_.maxSamples;
        return AAX_SUCCESS;
    }
    // The host's latency for the instance is what the instance last set.
    AAX_Result GetSignalLatency(std::int32_t* samples) override
    {
        if (samples == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        *samples = latency_.value_or(0);
        return AAX_SUCCESS;
    }
    AAX_Result SetSignalLatency(std::int32_t samples) override
    {
        latency_ = samples;
        return AAX_SUCCESS;
    }

    std::optional<std::int32_t> latency() const { return latency_; }

private:
    std::string effectId_;
    RunSettings settings_;
    // Empty until the plug-in calls SetSignalLatency, so latency() can tell a latency never set
    // from one set to 0, while GetSignalLatency answers 0 for both.
    std::optional<std::int32_t> latency_;
    std::atomic<std::uint32_t> refs_{1};
};

// Serves both directions: runBlock() fills incoming on input nodes, and packets the plug-in posts
// are gathered in record.
class MidiNode final : public AAX_IMIDINode {
public:
    explicit MidiNode(std::string name) { record.name = std::move(name); }
    AAX_CMidiStream* GetNodeBuffer() override
    {
        // The stream is refreshed on each call because incoming is cleared and refilled for every
        // block, which can change its size and move its data.
        stream_.mBufferSize = static_cast<std::uint32_t>(incoming.size());
        stream_.mBuffer = incoming.empty() ? nullptr : incoming.data();
        return &stream_;
    }
    AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) override
    {
        if (packet == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        MidiPacketRecord r;
        r.block = block;
        r.timestamp = packet->mTimestamp;
        // The stated length is capped at the size of the packet's own array, so a larger mLength
        // cannot make the copy read past it.
        const std::uint32_t length = std::min<std::uint32_t>(packet->mLength, sizeof packet->mData);
        r.bytes.assign(packet->mData, packet->mData + length);
        record.packets.push_back(std::move(r));
        return AAX_SUCCESS;
    }

    std::vector<AAX_CMidiPacket> incoming;
    MidiNodeRecord record;
    // Set by runBlock() before the callback runs, so that each posted packet is recorded with the
    // block it came from.
    int block = 0;

private:
    AAX_CMidiStream stream_{};
};

// The first entry with the ID wins; an absent property gives nullopt, which build() turns into
// stem format 0.
std::optional<AAX_CPropertyValue> property(const ProcessProcRecord& proc, AAX_CPropertyID id)
{
    for (const PropertyRecord& p : proc.properties)
        if (p.id == id)
            return p.value;
    return std::nullopt;
}

// The packet is zeroed first, so its timestamp is 0 and the fields not set here hold no leftovers.
AAX_CMidiPacket packet(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    AAX_CMidiPacket p{};
    p.mLength = 3;
    p.mData[0] = status;
    p.mData[1] = data1;
    p.mData[2] = data2;
    return p;
}

} // namespace

// The nodes are held by pointer because fields_ keeps their raw addresses: the vectors may grow
// and move their elements without moving the nodes.
struct HostedInstance::Objects {
    std::unique_ptr<Controller> controller;
    std::vector<std::unique_ptr<MidiNode>> midiIn, midiOut;
    std::vector<MidiNodeRecord> midiOutRecords;
};

HostedInstance::HostedInstance(const RunSettings& settings) : settings_(settings), objects_(std::make_unique<Objects>()) {}

HostedInstance::~HostedInstance()
{
    // Uninitialize has to come before the Release below, and is skipped when stop() has already
    // run. The controller and buffers are members, so they still exist during both calls.
    if (initialized_)
        stop();
    if (parameters_ != nullptr)
        parameters_->Release();
}

// Returns null on failure, with the reason in problem; problem is left alone on success.
std::unique_ptr<HostedInstance> HostedInstance::create(const EffectRecord& effect, const RunSettings& settings,
                                                       std::string& problem)
{
    std::unique_ptr<HostedInstance> instance(new HostedInstance(settings));
    if (!instance->build(effect, problem))
        return nullptr;
    return instance;
}

bool HostedInstance::build(const EffectRecord& effect, std::string& problem)
{
    void* creator = nullptr;
    // The loop runs to the end, so the last creator registered under this ID is the one used.
    for (const ProcedureRecord& p : effect.procedures)
        if (p.id == kAAX_ProcPtrID_Create_EffectParameters)
            creator = p.fn;
    if (creator == nullptr) {
        problem = "the effect registered no parameter-object creator";
        return false;
    }
    // Only the first component and its first callback are driven; further ones are ignored.
    if (effect.components.empty() || effect.components[0].processProcs.empty() ||
        effect.components[0].processProcs[0].proc == nullptr) {
        problem = "the effect registered no audio callback";
        return false;
    }
    const ComponentRecord& component = effect.components[0];
    const ProcessProcRecord& proc = component.processProcs[0];
    proc_ = proc.proc;

    const std::int32_t inChannels = AAX_StemFormatChannelCount(property(proc, AAX_eProperty_InputStemFormat).value_or(0));
    std::int32_t outChannels = AAX_StemFormatChannelCount(property(proc, AAX_eProperty_OutputStemFormat).value_or(0));
    AAX_CFieldIndex fieldCount = 0;
    for (const FieldRecord& f : component.fields) {
        // The table is sized by the highest index, not by the number of fields: fields 0, 1 and 5
        // give six slots, and the three in between stay null.
        fieldCount = std::max(fieldCount, f.field + 1);
        if (f.kind == FieldRecord::Kind::AuxOutputStem)
            outChannels += AAX_StemFormatChannelCount(f.stemFormat);
    }
    const std::size_t samples = static_cast<std::size_t>(settings_.maxSamples);
    fields_.assign(static_cast<std::size_t>(fieldCount), nullptr);
    in_.assign(static_cast<std::size_t>(inChannels), std::vector<float>(samples, 0.0f));
    out_.assign(static_cast<std::size_t>(outChannels), std::vector<float>(samples, 0.0f));
    // These pointers lead into the channel vectors' storage, so in_ and out_ must not be resized
    // after this.
    for (auto& c : in_)
        inPointers_.push_back(c.data());
    for (auto& c : out_)
        outPointers_.push_back(c.data());
    side_.assign(samples, 0.0f);
    sidePointer_ = side_.data();
    inputLevels_.assign(in_.size(), {});
    outputLevels_.assign(out_.size(), {});
    inputSquares_.assign(in_.size(), 0.0);
    outputSquares_.assign(out_.size(), 0.0);

    // Counted first: the context keeps pointers into these vectors.
    std::size_t auxCount = 0;
    for (const FieldRecord& f : component.fields)
        if (f.kind == FieldRecord::Kind::AuxOutputStem)
            ++auxCount;
    auxChannels_.reserve(auxCount);

    for (const FieldRecord& f : component.fields) {
        if (f.field < 0)
            continue;
        void*& slot = fields_[static_cast<std::size_t>(f.field)];
        switch (f.kind) {
        case FieldRecord::Kind::PrivateData:
            privateDataField_ = f.field;
            privateDataSize_ = std::max<std::int32_t>(f.size, 0);
            // Rounds up to units of eight bytes and adds one: size 12 gives 19 / 8 = 2, plus 1, so
            // 3 units. Size 0 still gives one unit, so the slot has real storage to point to.
            privateData_.assign((static_cast<std::size_t>(privateDataSize_) + 7) / 8 + 1, 0);
            slot = privateData_.data();
            break;
        case FieldRecord::Kind::AudioBufferLength: slot = &bufferLength_; break;
        case FieldRecord::Kind::AudioIn: slot = inPointers_.data(); break;
        case FieldRecord::Kind::AudioOut: slot = outPointers_.data(); break;
        case FieldRecord::Kind::SideChainIn: slot = &sidePointer_; break;
        case FieldRecord::Kind::MidiNode: {
            auto node = std::make_unique<MidiNode>(f.name);
            // The cast comes before the conversion to void* so that the slot holds the address of
            // the interface, and it must precede the move below, which empties node.
            slot = static_cast<AAX_IMIDINode*>(node.get());
            (f.nodeType == AAX_eMIDINodeType_LocalInput ? objects_->midiIn : objects_->midiOut).push_back(std::move(node));
            break;
        }
        case FieldRecord::Kind::AuxOutputStem:
            auxChannels_.push_back(AAX_StemFormatChannelCount(f.stemFormat));
            // This address lasts only because of the reserve above; without it a second auxiliary
            // output could reallocate the vector and leave the first one's slot dangling.
            slot = &auxChannels_.back();
            break;
        case FieldRecord::Kind::Meters:
            // The values get their full size before their addresses are taken, and the slot is set
            // only after the loop, since meterPointers_ may move while it grows.
            meterValues_.assign(f.meterIds.size(), 0.0f);
            for (float& v : meterValues_)
                meterPointers_.push_back(&v);
            slot = meterPointers_.data();
            break;
        }
    }
    if (privateDataField_ < 0) {
        problem = "the effect registered no private data field";
        return false;
    }

    objects_->controller = std::make_unique<Controller>(effect.effectId, settings_);
    parameters_ = reinterpret_cast<AAX_CCreateEffectParametersProc>(creator)();
    if (parameters_ == nullptr) {
        problem = "the parameter-object creator made no instance";
        return false;
    }
    return true;
}

AAX_Result HostedInstance::start()
{
    AAX_Result result = parameters_->Initialize(objects_->controller.get());
    if (result != AAX_SUCCESS)
        return result;
    // Set before the field reset, so that the destructor still uninitialises the plug-in if that
    // reset fails.
    initialized_ = true;
    // Gives the plug-in its private data to fill before the first block, with the registered size
    // and not the padded one.
    return parameters_->ResetFieldData(privateDataField_, privateData_.data(),
                                       static_cast<std::uint32_t>(privateDataSize_));
}

void HostedInstance::runBlock(int block)
{
    const std::int32_t n = settings_.maxSamples;
    const double step = kTwoPi * settings_.toneHz / settings_.sampleRate;
    for (std::int32_t s = 0; s < n; ++s) {
        const float x = settings_.audio ? settings_.inputAmplitude * static_cast<float>(std::sin(phase_)) : 0.0f;
        // The phase carries over from block to block, so the tone has no jump at block edges;
        // wrapping it keeps it below one turn. At 48000 Hz a 480 Hz tone moves a hundredth of a
        // turn per sample.
        phase_ = std::fmod(phase_ + step, kTwoPi);
        for (auto& c : in_)
            c[static_cast<std::size_t>(s)] = x;
        side_[static_cast<std::size_t>(s)] = x;
    }
    // Cleared so that a channel the callback leaves unwritten measures as silence and not as the
    // previous block's output.
    for (auto& c : out_)
        std::fill(c.begin(), c.end(), 0.0f);
    for (auto& node : objects_->midiIn) {
        // Without this the note would be sent again in every later block. If both notes fall in
        // the same block, the note on goes first.
        node->incoming.clear();
        if (settings_.midi && block == settings_.noteOnBlock)
            node->incoming.push_back(packet(0x90, settings_.note, settings_.velocity));
        if (settings_.midi && block == settings_.noteOffBlock)
            node->incoming.push_back(packet(0x80, settings_.note, 0));
    }
    for (auto& node : objects_->midiOut)
        node->block = block;

    bufferLength_ = n;
    void* instances[1] = {fields_.data()};
    // The callback takes its instances as a begin and end pointer pair; here the list holds one,
    // whose entry is the field table.
    proc_(instances, instances + 1);
    measure();
}

void HostedInstance::measure()
{
    const std::size_t n = static_cast<std::size_t>(settings_.maxSamples);
    // Raised before add runs, because add divides by it. Levels cover the whole run so far: a
    // block of constant 1 followed by a silent block gives a peak of 1 and an RMS of sqrt(1/2),
    // about 0.707.
    measuredSamples_ += n;
    auto add = [&](const std::vector<float>& channel, ChannelLevels& levels, double& squares) {
        for (std::size_t s = 0; s < n; ++s) {
            const double x = channel[s];
            levels.peak = std::max(levels.peak, std::fabs(x));
            squares += x * x;
        }
        levels.rms = std::sqrt(squares / static_cast<double>(measuredSamples_));
    };
    for (std::size_t k = 0; k < in_.size(); ++k)
        add(in_[k], inputLevels_[k], inputSquares_[k]);
    for (std::size_t k = 0; k < out_.size(); ++k)
        add(out_[k], outputLevels_[k], outputSquares_[k]);
}

AAX_Result HostedInstance::notifyLatencyChanged()
{
    return parameters_->NotificationReceived(AAX_eNotificationEvent_SignalLatencyChanged, nullptr, 0);
}

AAX_Result HostedInstance::stop()
{
    // Cleared first, so the destructor does not uninitialise the plug-in a second time.
    initialized_ = false;
    return parameters_->Uninitialize();
}

std::optional<std::int32_t> HostedInstance::latencySet() const { return objects_->controller->latency(); }

const std::vector<MidiNodeRecord>& HostedInstance::midiOut() const
{
    // The list is rebuilt from the nodes on each call, so the returned reference shows new
    // contents after the next call and ends with the instance.
    objects_->midiOutRecords.clear();
    for (const auto& node : objects_->midiOut)
        objects_->midiOutRecords.push_back(node->record);
    return objects_->midiOutRecords;
}

InstanceReport RunInstance(const EffectRecord& effect, const RunSettings& settings)
{
    InstanceReport report;
    report.effectId = effect.effectId;
    std::unique_ptr<HostedInstance> instance = HostedInstance::create(effect, settings, report.problem);
    if (!instance)
        return report;
    report.instanceMade = true;
    report.start = instance->start();
    if (*report.start == AAX_SUCCESS) {
        for (int block = 0; block < settings.blocks; ++block)
            instance->runBlock(block);
        // Sent before the latency is read below, so a value the plug-in sets in answer to it is
        // reported.
        report.latencyNotification = instance->notifyLatencyChanged();
    }
    report.latency = instance->latencySet();
    report.stop = instance->stop();
    report.inputs = instance->inputLevels();
    report.outputs = instance->outputLevels();
    report.midiOut = instance->midiOut();
    return report;
}

} // namespace host
