// Native build: a stand-in for the common program files folder, fixed when
// the project is built (HALVO_NATIVE_COMMON_FILES_DIR) and, like the Windows
// query, failing when that folder does not exist; text is UTF-8 already; and
// the shared object's exit processing.
#include "shell/system.h"

#include <sys/stat.h>

#include <cstring>

#ifndef HALVO_NATIVE_COMMON_FILES_DIR
#error "HALVO_NATIVE_COMMON_FILES_DIR must name the native build's common program files folder"
#endif

// The C++ runtime's registration of static destructors, and this shared
// object's handle in it.
extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* dso);
extern "C" void* __dso_handle;

namespace halvo::system {
namespace {

constexpr char kCommonFilesFolder[] = HALVO_NATIVE_COMMON_FILES_DIR;

void (*gReleaseAtDetach)() = nullptr;

void runReleaseAtDetach(void* /*unused*/) { gReleaseAtDetach(); }

} // namespace

bool queryCommonFilesFolder(char* buffer)
{
    if (sizeof kCommonFilesFolder > kPathBufferSize)
        return false; // the Windows call cannot give more than its buffer either
    struct stat info {};
    if (stat(kCommonFilesFolder, &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    std::memcpy(buffer, kCommonFilesFolder, sizeof kCommonFilesFolder);
    return true;
}

std::string ansiToUtf8(const char* text) { return text; }

// Registered exactly as the compiler registers the destructors of statics,
// so it is tied to this shared object and runs at its dlclose (or at exit).
// Plain atexit is tied to it too, except under ThreadSanitizer, whose
// interceptor ties it to the process and later calls it in unmapped code.
bool registerAtDetach(void (*release)())
{
    gReleaseAtDetach = release;
    return __cxa_atexit(&runReleaseAtDetach, nullptr, &__dso_handle) == 0;
}

} // namespace halvo::system
