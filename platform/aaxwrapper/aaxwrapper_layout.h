// What an effect entry becomes, shared by registration and by every
// instance so the two cannot disagree: the context field numbering, the
// stem format of a channel count, the VST3 speaker arrangement of a count
// and the instance's output channel count.
#pragma once

#include <cstdint>

#include "platform/aax/AAX_HostTypes.h"
#include "platform/vst3/pluginterfaces/vst/vsttypes.h"
#include "shell/description.h"

struct AAXWrapper_ContextLayout {
    // Fixed numbers: private data and buffer length always, audio input when
    // inputChannels or outputChannels is not 0, audio output when
    // outputChannels is not 0. The optional fields follow from number 4 on.
    static constexpr AAX_CFieldIndex kPrivateData = 0;
    static constexpr AAX_CFieldIndex kBufferLength = 1;
    static constexpr AAX_CFieldIndex kAudioIn = 2;
    static constexpr AAX_CFieldIndex kAudioOut = 3;
    static constexpr std::int32_t kPrivateDataSize = 8; // the instance's wrapper pointer

    bool hasAudioIn = false;
    bool hasAudioOut = false;
    AAX_CFieldIndex sideChain = -1; // -1: none
    AAX_CFieldIndex firstMidiIn = -1;
    std::int32_t midiInCount = 0;
    AAX_CFieldIndex firstMidiOut = -1;
    std::int32_t midiOutCount = 0;
    AAX_CFieldIndex firstAuxOut = -1;
    std::int32_t auxOutCount = 0;
    AAX_CFieldIndex meters = -1; // -1: no meter field
    std::int32_t meterCount = 0;
    std::int32_t fieldCount = 0;          // highest field number + 1
    std::int32_t outputChannelCount = 0;  // outputChannels plus every aux output's
};

// Numbers the context fields of an entry by counting its lists up to their
// end entries. Never fails.
AAXWrapper_ContextLayout AAXWrapper_ComputeLayout(const AAXWrapper_EffectDescription& effect);

// An aux output's channel count as the host sees it: a negative count
// stands for the effect's outputChannels.
std::int32_t AAXWrapper_AuxChannelCount(const AAXWrapper_EffectDescription& effect,
                                        const AAXWrapper_AuxOutputDescription& aux);

// The stem format of 1 to 10 or 16 channels; AAX_eStemFormat_None otherwise.
std::int32_t AAXWrapper_StemFormatForChannels(std::int32_t channels);

// The VST3 speaker arrangement of 1 to 10 or 16 channels; kEmpty (0)
// otherwise.
Steinberg::Vst::SpeakerArrangement AAXWrapper_SpeakerArrangementForChannels(std::int32_t channels);
