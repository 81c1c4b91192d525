// Shared VST3 value types and the speaker arrangements used for bus layouts.
#pragma once

#include "platform/vst3/pluginterfaces/base/funknown.h"

namespace Steinberg::Vst {

using TChar = char16;
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using SpeakerArrangement = uint64;
using Speaker = uint64;

// The enumerators are unscoped with int32 as their type, so they convert without a cast where a
// function takes an int32 media type or direction.
enum MediaTypes : int32 { kAudio = 0, kEvent = 1 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

namespace SpeakerArr {
inline constexpr Speaker kSpeakerL = 1ull << 0;
inline constexpr Speaker kSpeakerR = 1ull << 1;
inline constexpr Speaker kSpeakerC = 1ull << 2;
inline constexpr Speaker kSpeakerLfe = 1ull << 3;
inline constexpr Speaker kSpeakerLs = 1ull << 4;
inline constexpr Speaker kSpeakerRs = 1ull << 5;
inline constexpr Speaker kSpeakerLc = 1ull << 6;
inline constexpr Speaker kSpeakerRc = 1ull << 7;
inline constexpr Speaker kSpeakerS = 1ull << 8;
inline constexpr Speaker kSpeakerSl = 1ull << 9;
inline constexpr Speaker kSpeakerSr = 1ull << 10;
inline constexpr Speaker kSpeakerTc = 1ull << 11;
inline constexpr Speaker kSpeakerTfl = 1ull << 12;
inline constexpr Speaker kSpeakerTfc = 1ull << 13;
inline constexpr Speaker kSpeakerTfr = 1ull << 14;
inline constexpr Speaker kSpeakerTrl = 1ull << 15;
inline constexpr Speaker kSpeakerTrc = 1ull << 16;
inline constexpr Speaker kSpeakerTrr = 1ull << 17;
// The positions are not contiguous: bit 18 is skipped here, and the next constant jumps to bit 24.
// A speaker's bit is therefore not its channel index.
inline constexpr Speaker kSpeakerM = 1ull << 19;
inline constexpr Speaker kSpeakerTsl = 1ull << 24;
inline constexpr Speaker kSpeakerTsr = 1ull << 25;

inline constexpr SpeakerArrangement kEmpty = 0;
// Mono has a bit of its own, so it differs from an arrangement that holds the left speaker alone
// (1 << 19 against 1 << 0).
inline constexpr SpeakerArrangement kMono = kSpeakerM;
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

// Number of speakers (channels) in an arrangement.
constexpr int32 getChannelCount(SpeakerArrangement arr)
{
    int32 count = 0;
    // Each pass clears the lowest set bit, so the loop runs once per speaker. For kStereo, 3 & 2
    // gives 2, then 2 & 1 gives 0, and the count is 2. An empty arrangement gives 0.
    for (; arr != 0; arr &= arr - 1)
        ++count;
    return count;
}
} // namespace SpeakerArr

} // namespace Steinberg::Vst
