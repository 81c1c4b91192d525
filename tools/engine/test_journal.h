// A journal of the engine's module steps for tests that follow the engine
// across loads and unloads. It exists only in a test build of these sources
// (HALVO_ENGINE_TEST_JOURNAL defined); in the shipped engine every call below
// is an empty inline function and nothing is written anywhere.
#pragma once

#include <cstdint>

namespace engine::journal {

#if defined(HALVO_ENGINE_TEST_JOURNAL)
// Appends one line to the file that HALVO_TEST_JOURNAL named when the module
// was loaded (nothing without it). Any thread, also during load and unload.
void step(const char* line) noexcept;
// The factory's count after a releaseReference: the line "factory released"
// when only the factory's own reference is left.
void factoryCount(std::uint32_t references) noexcept;
// Processor and controller objects made and destroyed, counted for the
// ExitDll line.
void objectMade() noexcept;
void objectGone() noexcept;
// The line "ExitDll: factory references N, objects M".
void exitDll(std::uint32_t factoryReferences) noexcept;
#else
inline void step(const char*) noexcept {}
inline void factoryCount(std::uint32_t) noexcept {}
inline void objectMade() noexcept {}
inline void objectGone() noexcept {}
inline void exitDll(std::uint32_t) noexcept {}
#endif

} // namespace engine::journal
