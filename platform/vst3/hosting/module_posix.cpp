// POSIX face of the module hosting (the native Linux build): bundles keep
// their library in Contents/x86_64-linux as <bundle name without .vst3>.so;
// libraries are loaded with dlopen, and a failure carries dlerror's text.
#include <dlfcn.h>

#include <string>

#include "platform/vst3/hosting/library_loader.h"

namespace VST3::Hosting::Library {

std::filesystem::path fileSystemPath(const std::string& path) { return std::filesystem::path(path); }

std::string bundleLibraryPath(const std::string& bundlePath)
{
    auto end = bundlePath.size();
    while (end > 1 && bundlePath[end - 1] == '/')
        --end;
    const std::string bundle = bundlePath.substr(0, end);
    const auto separator = bundle.find_last_of('/');
    std::string name = separator == std::string::npos ? bundle : bundle.substr(separator + 1);
    static constexpr char kSuffix[] = ".vst3";
    constexpr std::string::size_type kSuffixLength = sizeof kSuffix - 1;
    if (name.size() > kSuffixLength && name.compare(name.size() - kSuffixLength, kSuffixLength, kSuffix) == 0)
        name.resize(name.size() - kSuffixLength);
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

void* load(const std::string& libraryPath, std::string& errorDescription)
{
    dlerror();
    void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        errorDescription = "dlopen failed for path " + libraryPath + ": " + (reason != nullptr ? reason : "no reason given");
    }
    return library;
}

void* symbol(void* library, const char* name) { return dlsym(library, name); }

void unload(void* library) { dlclose(library); }

} // namespace VST3::Hosting::Library
