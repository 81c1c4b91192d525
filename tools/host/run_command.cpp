// run PLUGIN_PATH: load the library, ACFStartup, register against the
// recording host, then for each registered effect make an instance through
// its procedure-0 creator and drive it (Initialize, audio callbacks with a
// MIDI note and a tone, the latency notification, Uninitialize, Release);
// ACFShutdown, unload, and print what came out as JSON. An effect whose
// instance cannot be made is reported as such (the plug-in's own error
// line, if any, is on stderr) and makes the exit code 1; a failed
// registration is an error line and exit code 1, with no instance and no
// report.
#include <cstdio>

#include "tools/host/commands.h"
#include "tools/host/instance_host.h"
#include "tools/host/instance_json.h"
#include "tools/host/plugin_session.h"
#include "tools/host/registration_json.h"

namespace host {

int RunRun(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: halvo2_host run PLUGIN_PATH\n");
        return 2;
    }
    const std::string& path = args[0];

    const RunSettings settings;
    RegistrationRecord record;
    std::vector<InstanceReport> reports;
    AAX_Result shutdownResult = AAX_SUCCESS;
    bool registered = false;
    {
        RecordingHost host;
        StartedPlugin plugin;
        if (!StartPlugin(path, host, plugin))
            return 1;
        record = RegisterWith(host, plugin.registerPlugin);
        record.results.startup = plugin.started;
        registered = record.results.registerPlugin == AAX_SUCCESS;
        // A host makes no instance of a plug-in whose registration failed.
        if (registered) {
            for (const EffectRecord& effect : record.effects) {
                reports.push_back(RunInstance(effect, settings));
                // On a line of its own: a plug-in's error line may end without one.
                if (!reports.back().instanceMade)
                    std::fprintf(stderr, "\nhalvo2_host: no instance of %s: %s\n", effect.effectId.c_str(),
                                 reports.back().problem.c_str());
            }
        }
        shutdownResult = plugin.shutdown(host.hostObject());
    } // the library is unloaded here
    if (!registered) {
        PrintError("ACFRegisterPlugin of '" + path + "' failed with " +
                   std::to_string(record.results.registerPlugin.value_or(AAX_ERROR_UNKNOWN_EXCEPTION)));
        return 1;
    }

    JsonWriter writer;
    writer.beginObject();
    writer.key("plugin");
    writer.string(path);
    writer.key("registration");
    writer.number(record.results.registerPlugin.value_or(AAX_ERROR_UNKNOWN_EXCEPTION));
    writer.key("sampleRate");
    writer.number(static_cast<std::int64_t>(settings.sampleRate));
    writer.key("blockSize");
    writer.number(settings.maxSamples);
    writer.key("blocks");
    writer.number(settings.blocks);
    writer.key("effects");
    writer.beginArray();
    bool allMade = !reports.empty();
    for (const InstanceReport& report : reports) {
        writer.beginObject();
        WriteInstance(writer, report);
        writer.endObject();
        allMade = allMade && report.instanceMade;
    }
    writer.endArray();
    writer.key("shutdown");
    writer.number(shutdownResult);
    writer.endObject();
    std::fwrite(writer.text().data(), 1, writer.text().size(), stdout);
    if (std::fflush(stdout) != 0)
        return 1;
    return allMade ? 0 : 1;
}

} // namespace host
