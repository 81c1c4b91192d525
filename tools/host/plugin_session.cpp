// Loading and starting a plug-in library for the host's subcommands.
#include "tools/host/plugin_session.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "tools/host/commands.h"

namespace host {

// Takes a path to a running plug-in in four steps: check the file, load the library, look up its
// exports, call its startup with the host object. Each failure prints one message and returns
// false, and plugin is filled only once every step has succeeded.
bool StartPlugin(const std::string& path, RecordingHost& host, StartedPlugin& plugin)
{
    plugin = StartedPlugin{};
    std::error_code ec;
    // A u8string makes the path constructor read the bytes as UTF-8 on every platform.
    const std::u8string utf8(path.begin(), path.end());
    // The error_code overload reports failure through its result instead of throwing.
    const std::filesystem::file_status file = std::filesystem::status(std::filesystem::path(utf8), ec);
    if (!std::filesystem::exists(file)) {
        PrintError("'" + path + "' does not exist");
        return false;
    }
    if (std::filesystem::is_directory(file)) {
        PrintError("'" + path + "' is a folder, not a plug-in library");
        return false;
    }

    std::string error;
    std::unique_ptr<PluginLibrary> library = PluginLibrary::open(path, error);
    if (!library) {
        PrintError(error);
        return false;
    }
    // Built in a local, so a failing return leaves plugin in its default state while the local
    // library pointer unloads the library.
    StartedPlugin loaded;
    loaded.startup = library->function<ACFStartupProc>("ACFStartup");
    loaded.registerPlugin = library->function<ACFRegisterPluginProc>("ACFRegisterPlugin");
    loaded.shutdown = library->function<ACFShutdownProc>("ACFShutdown");
    // Not among the required exports below, so this may stay null in a started plug-in.
    loaded.canUnloadNow = library->function<ACFCanUnloadNowProc>("ACFCanUnloadNow");
    // Gathers every absent export, so one message names them all, separated by commas.
    std::string missing;
    for (const auto& [name, found] : {std::pair<const char*, bool>{"ACFStartup", loaded.startup != nullptr},
                                      {"ACFRegisterPlugin", loaded.registerPlugin != nullptr},
                                      {"ACFShutdown", loaded.shutdown != nullptr}})
        if (!found)
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty()) {
        PrintError("'" + path + "' is not an AAX plug-in library: it does not export " + missing);
        return false;
    }

    loaded.started = loaded.startup(host.hostObject());
    if (loaded.started != AAX_SUCCESS) {
        PrintError("ACFStartup of '" + path + "' failed with " + std::to_string(loaded.started));
        return false;
    }
    // The function pointers point into the library, so its ownership travels with them.
    loaded.library = std::move(library);
    plugin = std::move(loaded);
    return true;
}

} // namespace host
