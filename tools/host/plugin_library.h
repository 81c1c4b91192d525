// Loads a plug-in library by path the way a host does (LoadLibraryW on
// Windows, dlopen elsewhere) and looks up its exports.
#pragma once

#include <memory>
#include <string>

namespace host {

class PluginLibrary {
public:
    // Loads the library at path (UTF-8). Returns null with error set to a
    // message naming the path and the system's reason.
    static std::unique_ptr<PluginLibrary> open(const std::string& path, std::string& error);
    // Frees the library.
    ~PluginLibrary();

    // The export called name, or null.
    void* symbol(const char* name) const;
    template <class Fn>
    Fn function(const char* name) const
    {
        return reinterpret_cast<Fn>(symbol(name));
    }

    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

private:
    explicit PluginLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

} // namespace host
