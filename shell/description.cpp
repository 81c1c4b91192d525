// The product's values: manufacturer Tolm, package "Halvo 2", the instrument
// and its audio-effect variant with one shared MIDI port list. All of it is
// constant-initialised; only processorClassId (here, once) and latency (the
// wrapper) are written after load.
#include "shell/description.h"

#include <cstring>

#include "shell/class_ids.h"

constinit const Steinberg::FUID gInstrumentProcessorClassId{HALVO2_INSTRUMENT_PROCESSOR_UID};
constinit const Steinberg::FUID gFxProcessorClassId{HALVO2_FX_PROCESSOR_UID};

constinit const AAXWrapper_MidiPortDescription gMidiPorts[2] = {
    {.name = "Halvo 2", .channelMask = 0xFFFFu}, // MIDI channels 1 to 16
    {.name = nullptr, .channelMask = 0},
};

constinit AAXWrapper_EffectDescription gEffectDescriptions[3] = {
    {
        .effectId = "com.tolm.halvo2.AAX",
        .name = "Halvo 2",
        .nativeTypeId = fourCharCode("RTHV"),
        .audioSuiteTypeId = fourCharCode("ASHV"),
        .inputChannels = 0, // no main input: the host's input stem is taken from the output
        .outputChannels = 2,
        .sideChainChannels = 0,
        .midiInputPorts = gMidiPorts,
        .midiOutputPorts = gMidiPorts,
        .auxOutputs = nullptr,
        .meters = nullptr,
        .latency = 0,
        .productId = fourCharCode("To2X"),
        .category = "Instrument",
        .processorClassId = {},
    },
    {
        .effectId = "com.tolm.halvo2FX.AAX",
        .name = "Halvo 2 FX",
        .nativeTypeId = fourCharCode("RTHv"),
        .audioSuiteTypeId = fourCharCode("ASHv"),
        .inputChannels = 2,
        .outputChannels = 2,
        .sideChainChannels = 0,
        .midiInputPorts = gMidiPorts,
        .midiOutputPorts = gMidiPorts,
        .auxOutputs = nullptr,
        .meters = nullptr,
        .latency = 0,
        .productId = fourCharCode("To2Y"),
        .category = "Fx",
        .processorClassId = {},
    },
    {}, // the end of the array: effectId null, every other field zero
};

constinit AAXWrapper_PluginDescription gPluginDescription = {
    .manufacturerName = "Tolm",
    .productName = "Halvo 2",
    .manufacturerId = fourCharCode("TOLM"),
    .packageVersion = 1,
    .resourceName = nullptr,
    .effects = gEffectDescriptions,
};

AAXWrapper_PluginDescription* GetPluginDescription() noexcept
{
    // A function-local static: its thread-safe initialisation orders the copy
    // before every caller's later reads, concurrent first calls included.
    static const bool copied = [] {
        std::memcpy(gEffectDescriptions[0].processorClassId, gInstrumentProcessorClassId.data(), 16);
        std::memcpy(gEffectDescriptions[1].processorClassId, gFxProcessorClassId.data(), 16);
        return true;
    }();
    (void)copied;
    return &gPluginDescription;
}
