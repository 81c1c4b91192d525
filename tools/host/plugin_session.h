// What every subcommand does first with a plug-in library: check that the
// path names a file, load it, find its ACF entry points and start it.
#pragma once

#include <memory>
#include <string>

#include "platform/aax/AAX_EntryPoints.h"
#include "tools/host/plugin_library.h"
#include "tools/host/recording_host.h"

namespace host {

struct StartedPlugin {
    std::unique_ptr<PluginLibrary> library; // unloads the library when destroyed
    ACFStartupProc startup = nullptr;
    ACFRegisterPluginProc registerPlugin = nullptr;
    ACFShutdownProc shutdown = nullptr;
    ACFCanUnloadNowProc canUnloadNow = nullptr; // optional export
    AAX_Result started = AAX_SUCCESS;
};

// Loads the library at path and runs its ACFStartup against host. On any
// failure writes the reason with PrintError and returns false; plugin then
// holds no library.
bool StartPlugin(const std::string& path, RecordingHost& host, StartedPlugin& plugin);

} // namespace host
