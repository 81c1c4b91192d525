// Module hosting: opens a VST3 module (a bundle folder or a library file),
// checks its exports and keeps its plug-in factory for the module's life.
// Load order: what the path names -> the library -> "GetPluginFactory" ->
// "InitDll" when exported -> the factory's IPluginClassFactory interface.
#pragma once

#include <memory>
#include <string>

#include "platform/vst3/pluginterfaces/base/ipluginbase.h"

namespace VST3::Hosting {

class Module {
public:
    using Ptr = std::shared_ptr<Module>;

    // Opens the module at path (UTF-8). A folder, or a link to one, is a
    // bundle whose library is <path>/Contents/<arch folder>/<name>; anything
    // else is loaded as a library file. Returns the module, or an empty
    // pointer with errorDescription set to the reason. A module that fails
    // after its library was loaded is destroyed before this returns (its
    // ExitDll called when exported, the library freed). Throws on a file
    // system error other than not-found, on a text conversion error and on
    // exhausted memory. Any thread; calls must not race on one path.
    static Ptr openFromPath(const std::string& path, std::string& errorDescription);

    // Gives back pluginFactory's reference, calls the library's ExitDll when
    // exported and frees the library, in that order.
    ~Module();

    // The module's factory; the module holds one reference for its life.
    // Callers that keep the pointer beyond the module add their own.
    Steinberg::IPluginClassFactory* pluginFactory() const { return pluginFactory_; }

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

private:
    Module() = default;

    void* library_ = nullptr; // the system's handle of the loaded library
    Steinberg::IPluginClassFactory* pluginFactory_ = nullptr;
};

} // namespace VST3::Hosting
