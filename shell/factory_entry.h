// The library's VST3 factory entry point. It carries no factory of its own:
// it loads the installed Halvo2.vst3 from the common VST3 folder, keeps it
// until the library is detached and hands out that module's factory.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/abi.h"
#include "platform/vst3/hosting/module.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"

// Returns the installed sound engine's factory with one reference added for
// the caller, who gives it back with releaseReference(); null when the module
// cannot be loaded (the reason goes to stderr as one line without a line
// end, and the next call tries again). Any thread, any time; never throws.
HALVO_EXPORT Steinberg::IPluginClassFactory* PLUGIN_API GetPluginFactory() noexcept;

// The one owner of the loaded module: empty until the first successful
// load, then kept until the library is detached. Guarded by loadedModuleLock.
extern std::shared_ptr<VST3::Hosting::Module>& loadedModule;
extern std::mutex loadedModuleLock;

// The calls that GetPluginFactory makes outside its own logic: the folder
// query, the path's conversion to UTF-8 and the module hosting. They point at
// the real ones and the product never changes them; a test library built
// from the same objects points them at fakes, so the logic under test is the
// shipped one. Not exported. Read under loadedModuleLock.
struct FactoryEntryHooks {
    bool (*queryCommonFilesFolder)(char* buffer);
    std::string (*ansiToUtf8)(const char* text);
    VST3::Hosting::Module::Ptr (*openModule)(const std::string& path, std::string& errorDescription);
};
extern FactoryEntryHooks gFactoryEntryHooks;
