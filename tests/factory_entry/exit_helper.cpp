// Helper process for the process-exit test: loads a factory library (the
// seam library) by path, points its folder at a given folder, gets the
// factory, gives its reference back and ends the process with the given
// exit code while the library and the module are still loaded.
// Usage: factory_exit_helper LIBRARY FOLDER EXIT_CODE
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "tests/support/seam_abi.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

void* openLibrary(const char* path)
{
#if defined(_WIN32)
    wchar_t wide[1024];
    if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, 1024) == 0)
        return nullptr;
    return reinterpret_cast<void*>(LoadLibraryW(wide));
#else
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
}

void* symbol(void* library, const char* name)
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: factory_exit_helper LIBRARY FOLDER EXIT_CODE\n");
        return 2;
    }
    void* library = openLibrary(argv[1]);
    if (library == nullptr)
        return 3;
    const auto seam = reinterpret_cast<HalvoFactorySeamProc>(symbol(library, kHalvoFactorySeamName));
    const auto getFactory = reinterpret_cast<Steinberg::GetFactoryProc>(symbol(library, "GetPluginFactory"));
    if (seam == nullptr || getFactory == nullptr)
        return 4;
    HalvoSeamSettings settings{};
    settings.folder = kSeamFolderText;
    std::strncpy(settings.folderText, argv[2], sizeof settings.folderText - 1);
    seam(&settings, nullptr);

    Steinberg::IPluginClassFactory* factory = getFactory();
    if (factory == nullptr)
        return 5;
    factory->releaseReference();
    return std::atoi(argv[3]); // ends the process with the library still loaded
}
