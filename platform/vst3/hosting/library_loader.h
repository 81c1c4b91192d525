// The per-platform face of the module hosting: where a bundle keeps its
// library, and loading, looking into and freeing a library with the
// system's loader. One implementation per platform (module_win32.cpp,
// module_posix.cpp); everything else about modules is in module.cpp.
#pragma once

#include <filesystem>
#include <string>

namespace VST3::Hosting::Library {

// The file system's path for a UTF-8 path. Windows: converted with the
// system's own conversion (libstdc++'s would set up its locale, which a DLL
// with its own runtime cannot give back at unload). Throws
// std::runtime_error when path is no valid UTF-8, and on exhausted memory.
std::filesystem::path fileSystemPath(const std::string& path);

// The library inside the bundle folder at bundlePath (UTF-8), named after
// the bundle's last path element. Pure text work; may throw bad_alloc.
std::string bundleLibraryPath(const std::string& bundlePath);

// Loads the library at libraryPath (UTF-8). Returns the system's handle, or
// null with errorDescription set to the loader's reason and the path tried.
// Throws std::runtime_error when the path cannot be converted for the
// system's loader, and on exhausted memory.
void* load(const std::string& libraryPath, std::string& errorDescription);

// The export called name, or null.
void* symbol(void* library, const char* name);

// Frees a library that load() returned.
void unload(void* library);

#if defined(_WIN32)
// The error text for a failed LoadLibraryW of path with system error code:
// the system's message for the code in the user's default language as the
// system gives it, or the code in decimal when the system has no text.
std::string loadFailureText(unsigned long code, const std::string& path);
#endif

} // namespace VST3::Hosting::Library
