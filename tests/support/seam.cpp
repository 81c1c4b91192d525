// Test library built from the product's own objects (description, factory
// entry, module hosting, module entry, AAX Library, wrapper) plus this one
// export, which points the factory entry's hooks at fakes driven by plain
// data. Each test loads a fresh copy, so every test starts from the state of
// a newly loaded library.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include "shell/factory_entry.h"
#include "shell/system.h"
#include "tests/support/seam_abi.h"

namespace {

// All guarded by loadedModuleLock (the fakes run under it).
HalvoSeamSettings gSettings{};
HalvoSeamCounts gCounts{};

bool fakeQuery(char* buffer)
{
    ++gCounts.folderQueries;
    switch (gSettings.folder) {
    case kSeamFolderFails: return false;
    case kSeamFolderText: {
        const std::size_t length = strnlen(gSettings.folderText, sizeof gSettings.folderText - 1);
        std::memcpy(buffer, gSettings.folderText, length);
        buffer[length] = '\0';
        return true;
    }
    case kSeamFolderSystem: break;
    }
    return halvo::system::queryCommonFilesFolder(buffer);
}

std::string fakeConvert(const char* text)
{
    ++gCounts.conversions;
    if (gSettings.failingConversions > 0) {
        --gSettings.failingConversions;
        throw std::bad_alloc();
    }
    return halvo::system::ansiToUtf8(text);
}

VST3::Hosting::Module::Ptr fakeOpen(const std::string& path, std::string& errorDescription)
{
    ++gCounts.opens;
    const std::size_t length = std::min(path.size(), sizeof gCounts.lastModulePath - 1);
    std::memcpy(gCounts.lastModulePath, path.data(), length);
    gCounts.lastModulePath[length] = '\0';
    if (gSettings.open != kSeamOpenReal && gSettings.throwingOpens > 0) {
        --gSettings.throwingOpens;
        switch (gSettings.open) {
        case kSeamOpenThrowsRuntimeError: throw std::runtime_error(gSettings.message);
        case kSeamOpenThrowsEmptyMessage: throw std::runtime_error("");
        case kSeamOpenThrowsNonException: throw 42;
        case kSeamOpenThrowsBadAlloc: throw std::bad_alloc();
        case kSeamOpenReal: break;
        }
    }
    return VST3::Hosting::Module::openFromPath(path, errorDescription);
}

} // namespace

// Test only: applies settings and reports counts (see seam_abi.h).
HALVO_EXPORT void PLUGIN_API HalvoFactorySeam(const HalvoSeamSettings* settings, HalvoSeamCounts* counts)
{
    const std::lock_guard<std::mutex> guard(loadedModuleLock);
    gFactoryEntryHooks.queryCommonFilesFolder = &fakeQuery;
    gFactoryEntryHooks.ansiToUtf8 = &fakeConvert;
    gFactoryEntryHooks.openModule = &fakeOpen;
    if (settings != nullptr)
        gSettings = *settings;
    if (counts != nullptr)
        *counts = gCounts;
}
