// describe PLUGIN_PATH: load the library, ACFStartup, ACFRegisterPlugin
// against the recording host, ACFShutdown, ACFCanUnloadNow, unload, then
// print the record as JSON.
#include <cstdio>

#include "tools/host/commands.h"
#include "tools/host/plugin_session.h"
#include "tools/host/registration_json.h"

namespace host {

void PrintError(const std::string& message) { std::fprintf(stderr, "halvo2_host: error: %s\n", message.c_str()); }

int RunDescribe(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: halvo2_host describe PLUGIN_PATH\n");
        return 2;
    }
    const std::string& path = args[0];

    RegistrationRecord record;
    {
        RecordingHost host;
        StartedPlugin plugin;
        if (!StartPlugin(path, host, plugin))
            return 1;
        record = RegisterWith(host, plugin.registerPlugin);
        record.results.startup = plugin.started;
        record.results.shutdown = plugin.shutdown(host.hostObject());
        if (plugin.canUnloadNow != nullptr)
            record.results.canUnloadNow = plugin.canUnloadNow(host.hostObject());
        record.hostReferencesHeld = host.referencesHeld();
    } // the library is unloaded here; the record holds copies of every text

    const std::string json = RegistrationJson(record);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace host
