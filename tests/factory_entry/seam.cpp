// Test library built from the product's own objects (factory entry, module
// hosting, module entry) plus this one export, which points the factory
// entry's two hooks at fakes driven by plain data. Each test loads a fresh
// copy, so every test starts from the state of a newly loaded library.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include "shell/factory_entry.h"
#include "shell/system.h"
#include "tests/factory_entry/seam_abi.h"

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
    gFactoryEntryHooks.openModule = &fakeOpen;
    if (settings != nullptr)
        gSettings = *settings;
    if (counts != nullptr)
        *counts = gCounts;
}
