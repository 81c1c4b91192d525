// Native build: a stand-in for the common program files folder, fixed when
// the project is built (HALVO_NATIVE_COMMON_FILES_DIR) and, like the Windows
// query, failing when that folder does not exist. Text is UTF-8 already.
#include "shell/system.h"

#include <sys/stat.h>

#include <cstring>

#ifndef HALVO_NATIVE_COMMON_FILES_DIR
#error "HALVO_NATIVE_COMMON_FILES_DIR must name the native build's common program files folder"
#endif

namespace halvo::system {
namespace {

constexpr char kCommonFilesFolder[] = HALVO_NATIVE_COMMON_FILES_DIR;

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

} // namespace halvo::system
