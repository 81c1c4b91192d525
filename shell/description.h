// The plug-in description that the AAX wrapper reads: the five description
// types, the product's values and the getter through which alone the wrapper
// reaches them. Everything here has static storage for the library's life;
// the wrapper keeps pointers into gEffectDescriptions and writes latency.
#pragma once

#include <cstdint>

#include "platform/vst3/pluginterfaces/base/funknown.h"

// One MIDI port; a list ends with an entry whose name is null.
struct AAXWrapper_MidiPortDescription {
    const char* name;
    std::uint32_t channelMask; // bit n: MIDI channel n+1
};

// One auxiliary output stem; a list ends with an entry whose name is null.
struct AAXWrapper_AuxOutputDescription {
    const char* name;
    std::int32_t channels; // negative: the effect's outputChannels
};

// One meter; a list ends with an entry whose name is null.
struct AAXWrapper_MeterDescription {
    const char* name;
    std::uint32_t meterId;
    std::int32_t meterProperty201;
    std::int32_t meterProperty200;
};

// One AAX effect; the array ends with an entry whose effectId is null. An
// effect's index is its position in the array (0 to 15 can be created).
struct AAXWrapper_EffectDescription {
    const char* effectId;
    const char* name;
    std::uint32_t nativeTypeId;     // four-character code
    std::uint32_t audioSuiteTypeId; // four-character code
    std::int32_t inputChannels;
    std::int32_t outputChannels;
    std::int32_t sideChainChannels;
    const AAXWrapper_MidiPortDescription* midiInputPorts;   // null: none
    const AAXWrapper_MidiPortDescription* midiOutputPorts;  // null: none
    const AAXWrapper_AuxOutputDescription* auxOutputs;      // null: none
    const AAXWrapper_MeterDescription* meters;              // null: no meter field
    std::int32_t latency;       // written by the wrapper at run time
    std::uint32_t productId;    // four-character code
    const char* category;
    Steinberg::TUID processorClassId; // filled in by GetPluginDescription
};

// The whole package.
struct AAXWrapper_PluginDescription {
    const char* manufacturerName;
    const char* productName;
    std::uint32_t manufacturerId; // four-character code
    std::int32_t packageVersion;
    const char* resourceName; // null: none
    AAXWrapper_EffectDescription* effects;
};

// A four-character code: the first character is the most significant byte.
constexpr std::uint32_t fourCharCode(const char (&code)[5])
{
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

extern AAXWrapper_PluginDescription gPluginDescription;
extern AAXWrapper_EffectDescription gEffectDescriptions[3];
extern const AAXWrapper_MidiPortDescription gMidiPorts[2];
extern const Steinberg::FUID gInstrumentProcessorClassId;
extern const Steinberg::FUID gFxProcessorClassId;

// Returns &gPluginDescription, never null, with processorClassId of both
// effect entries filled in (copied once per process; concurrent first calls
// wait for the copy). Writes nothing else, so a latency the wrapper wrote
// stays. Any thread; never fails or throws.
AAXWrapper_PluginDescription* GetPluginDescription() noexcept;
