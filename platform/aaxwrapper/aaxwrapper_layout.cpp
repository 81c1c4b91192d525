// Context field numbering, stem formats and speaker arrangements.
#include "platform/aaxwrapper/aaxwrapper_layout.h"

#include "platform/aax/AAX_HostRegistration.h"

namespace {

// Counts the entries before the first one with a null name. A null list and a list holding only
// its end entry both give 0. The end entry is required, since nothing else stops the loop.
template <class Entry>
std::int32_t countUntilNullName(const Entry* list)
{
    std::int32_t n = 0;
    if (list != nullptr)
        while (list[n].name != nullptr)
            ++n;
    return n;
}

} // namespace

std::int32_t AAXWrapper_AuxChannelCount(const AAXWrapper_EffectDescription& effect,
                                        const AAXWrapper_AuxOutputDescription& aux)
{
    // Only a negative count is replaced: with outputChannels 2, -1 becomes 2, while 0 stays 0.
    return aux.channels < 0 ? effect.outputChannels : aux.channels;
}

// Hands out numbers in a fixed order: side-chain, MIDI in, MIDI out, aux outputs, meters. With 2
// outputs, a side-chain, two MIDI inputs, no MIDI output, one aux output of -1 channels and a
// meter list, the side-chain is 4, the MIDI inputs 5 and 6, the aux output 7 and the meters 8;
// fieldCount is 9 and outputChannelCount 2 + 2 = 4.
AAXWrapper_ContextLayout AAXWrapper_ComputeLayout(const AAXWrapper_EffectDescription& effect)
{
    AAXWrapper_ContextLayout layout;
    layout.hasAudioIn = effect.inputChannels != 0 || effect.outputChannels != 0;
    layout.hasAudioOut = effect.outputChannels != 0;
    // Starts at 4 even when an effect has no audio, so the fixed numbers never shift.
    AAX_CFieldIndex next = AAXWrapper_ContextLayout::kAudioOut + 1;
    if (effect.sideChainChannels != 0)
        layout.sideChain = next++;
    layout.midiInCount = countUntilNullName(effect.midiInputPorts);
    // An empty list uses no number and leaves its first field at -1.
    if (layout.midiInCount > 0) {
        layout.firstMidiIn = next;
        next += layout.midiInCount;
    }
    layout.midiOutCount = countUntilNullName(effect.midiOutputPorts);
    if (layout.midiOutCount > 0) {
        layout.firstMidiOut = next;
        next += layout.midiOutCount;
    }
    layout.auxOutCount = countUntilNullName(effect.auxOutputs);
    layout.outputChannelCount = effect.outputChannels;
    if (layout.auxOutCount > 0) {
        layout.firstAuxOut = next;
        next += layout.auxOutCount;
        for (std::int32_t i = 0; i < layout.auxOutCount; ++i)
            layout.outputChannelCount += AAXWrapper_AuxChannelCount(effect, effect.auxOutputs[i]);
    }
    // All meters share one field, unlike ports and aux outputs, which take one each. A non-null
    // list gets the field even if its count is 0.
    if (effect.meters != nullptr) {
        layout.meters = next++;
        layout.meterCount = countUntilNullName(effect.meters);
    }
    layout.fieldCount = next;
    return layout;
}

std::int32_t AAXWrapper_StemFormatForChannels(std::int32_t channels)
{
    switch (channels) {
    case 1: return AAX_eStemFormat_Mono;
    case 2: return AAX_eStemFormat_Stereo;
    case 3: return AAX_eStemFormat_LCR;
    case 4: return AAX_eStemFormat_Quad;
    case 5: return AAX_eStemFormat_5_0;
    case 6: return AAX_eStemFormat_5_1;
    case 7: return AAX_eStemFormat_6_1;
    case 8: return AAX_eStemFormat_7_1_DTS;
    case 9: return AAX_eStemFormat_7_0_2;
    case 10: return AAX_eStemFormat_7_1_2;
    case 16: return AAX_eStemFormat_Ambi_3_ACN;
    default: return AAX_eStemFormat_None;
    }
}

// Sets one speaker bit per channel: 10 channels are the 9-channel set plus kSpeakerLfe. It covers
// the same counts as AAXWrapper_StemFormatForChannels, so a count added to one belongs in the
// other too.
Steinberg::Vst::SpeakerArrangement AAXWrapper_SpeakerArrangementForChannels(std::int32_t channels)
{
    using namespace Steinberg::Vst::SpeakerArr;
    switch (channels) {
    case 1: return kMono;
    case 2: return kStereo;
    case 3: return kSpeakerL | kSpeakerR | kSpeakerC;
    case 4: return kSpeakerL | kSpeakerR | kSpeakerLs | kSpeakerRs;
    case 5: return kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLs | kSpeakerRs;
    case 6: return kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLfe | kSpeakerLs | kSpeakerRs;
    case 7: return kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLfe | kSpeakerLs | kSpeakerRs | kSpeakerS;
    case 8: return kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLfe | kSpeakerLs | kSpeakerRs | kSpeakerSl | kSpeakerSr;
    case 9: return kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLs | kSpeakerRs | kSpeakerSl | kSpeakerSr | kSpeakerTsl | kSpeakerTsr;
    case 10: return kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLfe | kSpeakerLs | kSpeakerRs | kSpeakerSl | kSpeakerSr | kSpeakerTsl | kSpeakerTsr;
    case 16: return 0xFFFFull << 32; // 16 ambisonic channels of 3rd order
    default: return kEmpty;
    }
}
