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
    {"Halvo 2", 0xFFFFu}, // MIDI channels 1 to 16
    {nullptr, 0},
};

constinit AAXWrapper_EffectDescription gEffectDescriptions[3] = {
    {
        "com.tolm.halvo2.AAX",
        "Halvo 2",
        fourCharCode("RTHV"),
        fourCharCode("ASHV"),
        0, // no main input: the host's input stem is taken from the output
        2,
        0,
        gMidiPorts,
        gMidiPorts,
        nullptr,
        nullptr,
        0,
        fourCharCode("To2X"),
        "Instrument",
        {},
    },
    {
        "com.tolm.halvo2FX.AAX",
        "Halvo 2 FX",
        fourCharCode("RTHv"),
        fourCharCode("ASHv"),
        2,
        2,
        0,
        gMidiPorts,
        gMidiPorts,
        nullptr,
        nullptr,
        0,
        fourCharCode("To2Y"),
        "Fx",
        {},
    },
    {nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, {}},
};

constinit AAXWrapper_PluginDescription gPluginDescription = {
    "Tolm", "Halvo 2", fourCharCode("TOLM"), 1, nullptr, gEffectDescriptions,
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
