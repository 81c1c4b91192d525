// GetPluginFactory: builds the module path from the common program files
// folder, opens Halvo2.vst3 through the module hosting under one lock, keeps
// it in loadedModule and hands out its factory with a reference per call.
#include "shell/factory_entry.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "platform/vst3/main/module_entry.h"
#include "shell/system.h"

namespace {

using ModulePtr = VST3::Hosting::Module::Ptr;

// Appended directly to the folder text. The native build joins with its own
// separator so that the path names a real file there.
#if defined(_WIN32)
constexpr char kModulePathTail[] = "\\VST3\\Halvo2.vst3";
#else
constexpr char kModulePathTail[] = "/VST3/Halvo2.vst3";
#endif
constexpr std::size_t kTailLength = sizeof kModulePathTail - 1;
static_assert(kTailLength == 17);
constexpr std::size_t kLongestFolder = halvo::system::kPathBufferSize - kTailLength - 1; // 242
static_assert(kLongestFolder == 242);

constexpr char kErrorLine[] = "Error: could not load Halvo2.vst3 - %s";
constexpr char kFolderQueryFailed[] = "the common program files folder could not be queried";
constexpr char kNoExceptionMessage[] = "an exception without a message was raised while loading the module";
constexpr char kReleaseNotRegistered[] = "the release of the module at unload could not be registered";

// loadedModule lives in zero-filled static storage, not as an object with a
// destructor: that way nothing runs at load and no destructor is registered
// then. Its life begins at the first call, which also registers its release,
// so the release runs before the destructors of the statics made at load.
// An empty shared_ptr is all zero bytes, which is what the storage holds.
alignas(ModulePtr) unsigned char gLoadedModuleStorage[sizeof(ModulePtr)];
bool gReleaseRegistered = false; // guarded by loadedModuleLock

void reportFailure(const char* text)
{
    std::fprintf(stderr, kErrorLine, text);
    std::fflush(stderr);
}

// Registered with the runtime's exit processing; runs when the library is
// detached, on the detaching thread, without the lock.
void releaseLoadedModule()
{
    // When the process ends, Windows has already detached Halvo2.vst3 (it
    // was loaded after this library), so its ExitDll and FreeLibrary would
    // run on a finalised library; the system reclaims the module itself.
    if (Steinberg::ModuleEntry::processIsTerminating())
        return;
    loadedModule.~ModulePtr();
}

// One full attempt; on failure writes the error line and leaves
// loadedModule empty. Runs under loadedModuleLock.
void attemptLoad()
{
    try {
        char buffer[halvo::system::kPathBufferSize];
        std::memset(buffer, 0, sizeof buffer);
        if (!gFactoryEntryHooks.queryCommonFilesFolder(buffer)) {
            reportFailure(kFolderQueryFailed);
            return;
        }
        const std::size_t folderLength = strnlen(buffer, sizeof buffer);
        if (folderLength > kLongestFolder) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "the common program files folder path is too long for the module path "
                          "(%zu bytes, at most %zu fit)",
                          folderLength, kLongestFolder);
            reportFailure(text);
            return;
        }
        std::memcpy(buffer + folderLength, kModulePathTail, sizeof kModulePathTail);

        const std::string modulePath = gFactoryEntryHooks.ansiToUtf8(buffer);
        std::string error;
        ModulePtr module = gFactoryEntryHooks.openModule(modulePath, error);
        if (!module) {
            reportFailure(error.c_str());
            return;
        }
        loadedModule = std::move(module);
    } catch (const std::exception& exception) {
        const char* message = exception.what();
        reportFailure(message != nullptr && *message != '\0' ? message : kNoExceptionMessage);
    } catch (...) {
        reportFailure(kNoExceptionMessage);
    }
}

} // namespace

std::shared_ptr<VST3::Hosting::Module>& loadedModule = *reinterpret_cast<ModulePtr*>(gLoadedModuleStorage);
std::mutex loadedModuleLock;

constinit FactoryEntryHooks gFactoryEntryHooks{&halvo::system::queryCommonFilesFolder, &halvo::system::ansiToUtf8,
                                                &VST3::Hosting::Module::openFromPath};

HALVO_EXPORT Steinberg::IPluginClassFactory* PLUGIN_API GetPluginFactory() noexcept
{
    try {
        const std::lock_guard<std::mutex> guard(loadedModuleLock);
        if (!gReleaseRegistered) {
            // Before the first attempt, whatever its outcome. A module is
            // only ever kept when its release at unload is registered.
            if (!halvo::system::registerAtDetach(&releaseLoadedModule)) {
                reportFailure(kReleaseNotRegistered);
                return nullptr;
            }
            new (gLoadedModuleStorage) ModulePtr();
            gReleaseRegistered = true;
        }
        if (!loadedModule) {
            attemptLoad();
            if (!loadedModule)
                return nullptr;
        }
        Steinberg::IPluginClassFactory* factory = loadedModule->pluginFactory();
        factory->addReference();
        return factory;
    } catch (...) {
        return nullptr; // only the lock itself can throw here
    }
}
