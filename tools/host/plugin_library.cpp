// Loading a plug-in library by path. Windows: the UTF-8 path is made wide
// and absolute (so no search path is consulted) and given to LoadLibraryW,
// with a trailing dot when the name has no extension (else ".dll" would be
// appended); the error is the system's own message. Elsewhere: dlopen.
#include "tools/host/plugin_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

#if defined(_WIN32)
namespace {

std::wstring widen(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string narrow(const wchar_t* text, int length)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::string systemMessage(DWORD code)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message = length != 0 ? narrow(buffer, static_cast<int>(length)) : std::string();
    if (buffer != nullptr)
        LocalFree(buffer);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (message.empty())
        message = "unknown error";
    return message + " (error " + std::to_string(code) + ")";
}

// The absolute form of path; no search path applies to it.
std::wstring absolute(const std::wstring& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    full.resize(written);
    return full;
}

} // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string& error)
{
    std::wstring wide = widen(path);
    if (wide.empty()) {
        error = "cannot load '" + path + "': the path is empty or not valid UTF-8";
        return nullptr;
    }
    wide = absolute(wide);
    const std::size_t nameStart = wide.find_last_of(L"\\/") == std::wstring::npos ? 0 : wide.find_last_of(L"\\/") + 1;
    if (wide.find(L'.', nameStart) == std::wstring::npos)
        wide += L'.';
    HMODULE module = LoadLibraryW(wide.c_str());
    if (module == nullptr) {
        std::string reason = systemMessage(GetLastError());
        // Some messages name the file by an insert ("Bad EXE format for %1.").
        if (const std::size_t insert = reason.find("%1"); insert != std::string::npos)
            reason.replace(insert, 2, path);
        error = "cannot load '" + path + "': " + reason;
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(module));
}

PluginLibrary::~PluginLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* PluginLibrary::symbol(const char* name) const
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string& error)
{
    if (path.empty()) {
        error = "cannot load '': the path is empty";
        return nullptr;
    }
    // A name without a slash would be looked up in the library search path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = "cannot load '" + path + "': " + (reason != nullptr ? reason : "unknown error");
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle));
}

PluginLibrary::~PluginLibrary() { dlclose(handle_); }

void* PluginLibrary::symbol(const char* name) const { return dlsym(handle_, name); }

#endif

} // namespace host
