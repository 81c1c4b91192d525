// Windows face of the module hosting: bundles keep their library in
// Contents\x86_64-win under the bundle's own name; libraries are loaded
// with LoadLibraryW from the UTF-8 path, and a failure is worded with the
// system's own message text.
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/vst3/hosting/library_loader.h"

namespace VST3::Hosting::Library {
namespace {

std::wstring widen(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        throw std::runtime_error("the module path is not valid UTF-8: " + utf8);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

// The system's text is taken as it is; an unpaired surrogate in it (there
// should be none) becomes the replacement character.
std::string narrow(const wchar_t* wide, int length)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

struct LocalFreeDeleter {
    void operator()(wchar_t* text) const { LocalFree(text); }
};

} // namespace

std::string bundleLibraryPath(const std::string& bundlePath)
{
    auto end = bundlePath.size();
    while (end > 1 && (bundlePath[end - 1] == '\\' || bundlePath[end - 1] == '/'))
        --end;
    const std::string bundle = bundlePath.substr(0, end);
    const auto separator = bundle.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? bundle : bundle.substr(separator + 1);
    return bundle + "\\Contents\\x86_64-win\\" + name;
}

std::string loadFailureText(unsigned long code, const std::string& path)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const std::unique_ptr<wchar_t, LocalFreeDeleter> owned(text);
    if (length == 0 || text == nullptr)
        return "LoadLibraryW failed with error number: " + std::to_string(code) + " for path " + path;
    // Nothing trimmed: the line break that closes the system's text stays.
    return "LoadLibraryW failed for path " + path + ": " + narrow(text, static_cast<int>(length));
}

void* load(const std::string& libraryPath, std::string& errorDescription)
{
    const std::wstring wide = widen(libraryPath);
    HMODULE library = LoadLibraryW(wide.c_str());
    if (library == nullptr) {
        const DWORD code = GetLastError();
        errorDescription = loadFailureText(code, libraryPath);
    }
    return reinterpret_cast<void*>(library);
}

void* symbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unload(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

} // namespace VST3::Hosting::Library
