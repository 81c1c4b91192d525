// The platform-neutral steps of opening and closing a VST3 module: what the
// path names, the exports it must have, InitDll, the factory's interface,
// and the order of teardown. The system's loader sits behind library_loader.h.
#include "platform/vst3/hosting/module.h"

#include <filesystem>
#include <system_error>

#include "platform/vst3/hosting/library_loader.h"

namespace VST3::Hosting {
namespace {

template <class Fn>
Fn exported(void* library, const char* name)
{
    return reinterpret_cast<Fn>(Library::symbol(library, name));
}

// True when path names a folder, following links, so that a link to a
// folder is a bundle too. Nothing at the path is no error here: the loader
// then reports the missing file with the path it tried.
bool namesFolder(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path native = Library::fileSystemPath(path); // throws when path is no valid UTF-8 (Windows)
    std::error_code error;
    const fs::file_status status = fs::status(native, error);
    if (error && status.type() != fs::file_type::not_found)
        throw fs::filesystem_error("cannot tell what the module path names", native, error);
    return fs::is_directory(status);
}

} // namespace

Module::Ptr Module::openFromPath(const std::string& path, std::string& errorDescription)
{
    const bool bundle = namesFolder(path);
    const std::string libraryPath = bundle ? Library::bundleLibraryPath(path) : path;

    // Made before the library is loaded, so that nothing can strand a
    // loaded library: every return or exception below destroys a half-made
    // module at once, which calls ExitDll when exported and frees it.
    Ptr module(new Module());
    module->library_ = Library::load(libraryPath, errorDescription);
    if (module->library_ == nullptr)
        return {};

    const auto getFactory = exported<Steinberg::GetFactoryProc>(module->library_, "GetPluginFactory");
    if (getFactory == nullptr) {
        errorDescription = "The dll does not export the required 'GetPluginFactory' function";
        return {};
    }
    if (const auto initDll = exported<Steinberg::InitDllProc>(module->library_, "InitDll")) {
        if (!initDll()) {
            errorDescription = "Calling 'InitDll' failed";
            return {};
        }
    }

    Steinberg::IPluginClassFactory* returned = getFactory();
    void* factory = nullptr;
    if (returned != nullptr) {
        const Steinberg::tresult result = returned->findInterface(Steinberg::IPluginClassFactory::iid.data(), &factory);
        if (result != Steinberg::kResultOk)
            factory = nullptr; // a refusal holds no reference, whatever it left in the pointer
        returned->releaseReference(); // the module keeps the reference findInterface gave
    }
    if (factory == nullptr) {
        errorDescription = "Calling 'GetPluginFactory' returned nullptr";
        return {};
    }
    module->pluginFactory_ = static_cast<Steinberg::IPluginClassFactory*>(factory);
    return module;
}

Module::~Module()
{
    if (pluginFactory_ != nullptr)
        pluginFactory_->releaseReference();
    if (library_ != nullptr) {
        if (const auto exitDll = exported<Steinberg::ExitDllProc>(library_, "ExitDll"))
            exitDll();
        Library::unload(library_);
    }
}

} // namespace VST3::Hosting
