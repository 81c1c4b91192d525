// Windows: the common program files folder from the shell, the conversion
// from the ANSI code page (in which the shell gives it) to UTF-8, and the
// DLL's exit processing.
#include "shell/system.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <stdexcept>

namespace halvo::system {
namespace {

constexpr int kCommonProgramFilesFolder = 0x2B; // CSIDL_PROGRAM_FILES_COMMON

} // namespace

bool queryCommonFilesFolder(char* buffer)
{
    return SHGetSpecialFolderPathA(nullptr, buffer, kCommonProgramFilesFolder, FALSE) != FALSE;
}

std::string ansiToUtf8(const char* text)
{
    const int wideLength = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (wideLength <= 0)
        throw std::runtime_error("the module path is not valid text in the system's ANSI code page");
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, wide.data(), wideLength);

    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        throw std::runtime_error("the module path cannot be converted to UTF-8");
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.c_str(), -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back(); // the terminating NUL that the -1 length counted
    return utf8;
}

// mingw keeps a DLL's atexit handlers in the DLL's own list, run at its
// DLL_PROCESS_DETACH together with the destructors of its statics.
bool registerAtDetach(void (*release)()) { return std::atexit(release) == 0; }

} // namespace halvo::system
