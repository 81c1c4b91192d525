// Placeholder until the module loading lands: reports that nothing can be
// loaded.
#include "shell/factory_entry.h"

#include <cstdio>

HALVO_EXPORT Steinberg::IPluginClassFactory* PLUGIN_API GetPluginFactory()
{
    std::fprintf(stderr, "Error: could not load Halvo2.vst3 - %s", "module loading is not built yet");
    return nullptr;
}
