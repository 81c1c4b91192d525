// The test seam library's one extra export, shared by halvo_factory_seam
// (the product's objects plus this export) and the tests that load it. Plain
// C data only: the library has a C++ runtime of its own, so the faults are
// described here and raised inside it.
#pragma once

#include <cstdint>

#include "platform/abi.h"

// What the folder query gives.
enum HalvoSeamFolder : std::int32_t {
    kSeamFolderSystem = 0, // the real query of the shell
    kSeamFolderFails = 1,  // the query fails
    kSeamFolderText = 2,   // the query succeeds with folderText
};

// What the module hosting does, for the first throwingOpens calls; the real
// module hosting runs after those (and always with kSeamOpenReal).
enum HalvoSeamOpen : std::int32_t {
    kSeamOpenReal = 0,
    kSeamOpenThrowsRuntimeError = 1, // std::runtime_error(message)
    kSeamOpenThrowsEmptyMessage = 2, // std::runtime_error("")
    kSeamOpenThrowsNonException = 3, // an int: no message at all
    kSeamOpenThrowsBadAlloc = 4,     // std::bad_alloc
};

struct HalvoSeamSettings {
    HalvoSeamFolder folder;
    char folderText[260]; // NUL-terminated, at most 259 bytes; ANSI code page
    HalvoSeamOpen open;
    std::int32_t throwingOpens;
    char message[256];
    // The first failingConversions conversions of the path to UTF-8 run out
    // of memory (std::bad_alloc); the real conversion runs after those.
    std::int32_t failingConversions;
};

struct HalvoSeamCounts {
    std::int32_t folderQueries;
    std::int32_t opens;           // calls of the module hosting
    char lastModulePath[1024];    // the path of the latest call, UTF-8
    std::int32_t conversions;     // conversions of the path to UTF-8
};

// Applies settings when non-null and fills counts when non-null. Takes the
// factory entry's lock, so it may be called at any time. Never throws.
using HalvoFactorySeamProc = void(PLUGIN_API*)(const HalvoSeamSettings* settings, HalvoSeamCounts* counts);
inline constexpr char kHalvoFactorySeamName[] = "HalvoFactorySeam";
