// Build settings: the class IDs under which the installed Halvo2.vst3
// offers its two processor classes, as the four 32-bit words of their GUID
// text. The stand-in sound engine of tools/ builds its factory from the
// same words, so the two cannot drift apart.
#pragma once

// {5A6C8F21-7D3B-4E19-9C42-1B8E6D0F3A71}
#define HALVO2_INSTRUMENT_PROCESSOR_UID 0x5A6C8F21, 0x7D3B4E19, 0x9C421B8E, 0x6D0F3A71
// {2F9B4C6E-83A1-4D57-B0E2-5C7D91A46E08}
#define HALVO2_FX_PROCESSOR_UID 0x2F9B4C6E, 0x83A14D57, 0xB0E25C7D, 0x91A46E08
