// describe PLUGIN_PATH: load the library, ACFStartup, ACFRegisterPlugin
// against the recording host, ACFShutdown, ACFCanUnloadNow, unload, then
// print the record as JSON.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/host/commands.h"
#include "tools/host/plugin_library.h"
#include "tools/host/recording_host.h"
#include "tools/host/registration_json.h"

namespace host {
namespace {

using StartupFn = AAX_Result(AAX_CALLBACK*)(AAX_IACFUnknown*);

std::filesystem::file_status status(const std::string& path)
{
    std::error_code ec;
    const std::u8string utf8(path.begin(), path.end());
    return std::filesystem::status(std::filesystem::path(utf8), ec);
}

} // namespace

void PrintError(const std::string& message) { std::fprintf(stderr, "halvo2_host: error: %s\n", message.c_str()); }

int RunDescribe(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: halvo2_host describe PLUGIN_PATH\n");
        return 2;
    }
    const std::string& path = args[0];
    const std::filesystem::file_status file = status(path);
    if (!std::filesystem::exists(file)) {
        PrintError("'" + path + "' does not exist");
        return 1;
    }
    if (std::filesystem::is_directory(file)) {
        PrintError("'" + path + "' is a folder, not a plug-in library");
        return 1;
    }

    RegistrationRecord record;
    {
        std::string error;
        std::unique_ptr<PluginLibrary> library = PluginLibrary::open(path, error);
        if (!library) {
            PrintError(error);
            return 1;
        }
        const auto startup = library->function<StartupFn>("ACFStartup");
        const auto registerPlugin = library->function<ACFRegisterPluginFn>("ACFRegisterPlugin");
        const auto shutdown = library->function<StartupFn>("ACFShutdown");
        const auto canUnloadNow = library->function<StartupFn>("ACFCanUnloadNow");
        std::string missing;
        for (const auto& [name, fn] : {std::pair<const char*, bool>{"ACFStartup", startup != nullptr},
                                       {"ACFRegisterPlugin", registerPlugin != nullptr},
                                       {"ACFShutdown", shutdown != nullptr}})
            if (!fn)
                missing += std::string(missing.empty() ? "" : ", ") + name;
        if (!missing.empty()) {
            PrintError("'" + path + "' is not an AAX plug-in library: it does not export " + missing);
            return 1;
        }

        RecordingHost host;
        const AAX_Result started = startup(host.hostObject());
        if (started != AAX_SUCCESS) {
            PrintError("ACFStartup of '" + path + "' failed with " + std::to_string(started));
            return 1;
        }
        record = RegisterWith(host, registerPlugin);
        record.results.startup = started;
        record.results.shutdown = shutdown(host.hostObject());
        if (canUnloadNow != nullptr)
            record.results.canUnloadNow = canUnloadNow(host.hostObject());
        record.hostReferencesHeld = host.referencesHeld();
    } // the library is unloaded here; the record holds copies of every text

    const std::string json = RegistrationJson(record);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace host
