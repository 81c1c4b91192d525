// The library's module entry: the instance handle, the one initialisation
// count shared by InitDll/ExitDll and ACFStartup/ACFShutdown, and whether
// the library is being detached because the process ends.
#pragma once

#include "platform/abi.h"

namespace Steinberg::ModuleEntry {

// Counts the module up; the first count runs the module initialisers.
// Returns false when an initialiser fails (the count is then not kept).
// Any thread.
bool initModule();
// Counts the module down; reaching zero runs the module terminators.
// Returns false when the count was already zero. Any thread.
bool deinitModule();
// Current initialisation count (for tests and diagnostics).
int initCount();

// The library's own instance handle (HINSTANCE on Windows, the handle of
// the shared object elsewhere); null before the library was attached.
void* moduleHandle() noexcept;

// True once the system detaches this library because the process is
// ending (Windows: DLL_PROCESS_DETACH with a non-null reserved argument).
// Libraries loaded after this one may already be finalised then, so exit
// handlers must not call into them. Always false on the native build.
bool processIsTerminating() noexcept;

} // namespace Steinberg::ModuleEntry

// VST3 module entry points of this library. They share their count with
// ACFStartup and ACFShutdown. Return true on success, false on failure;
// never throw. Any thread.
HALVO_EXPORT bool PLUGIN_API InitDll() noexcept;
HALVO_EXPORT bool PLUGIN_API ExitDll() noexcept;
