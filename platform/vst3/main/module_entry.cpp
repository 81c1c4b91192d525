// Module entry shared by the VST3 and AAX faces of the library: one count,
// module initialisers on the first count and terminators at zero.
#include "platform/vst3/main/module_entry.h"

#include <mutex>

#include "platform/vst3/main/vstgui_platform.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace Steinberg::ModuleEntry {
namespace {

std::mutex& countLock()
{
    static std::mutex lock;
    return lock;
}
int gInitCount = 0; // guarded by countLock()
void* gModuleHandle = nullptr;
bool gProcessTerminating = false;

} // namespace

bool initModule()
{
    std::lock_guard<std::mutex> guard(countLock());
    if (gInitCount == 0 && !VSTGUI::Platform::init(moduleHandle()))
        return false;
    ++gInitCount;
    return true;
}

bool deinitModule()
{
    std::lock_guard<std::mutex> guard(countLock());
    if (gInitCount == 0)
        return false;
    if (--gInitCount == 0)
        VSTGUI::Platform::exit();
    return true;
}

int initCount()
{
    std::lock_guard<std::mutex> guard(countLock());
    return gInitCount;
}

void* moduleHandle() noexcept
{
#if !defined(_WIN32)
    if (gModuleHandle == nullptr) {
        // The shared object that holds this function.
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&moduleHandle), &info) != 0)
            gModuleHandle = info.dli_fbase;
    }
#endif
    return gModuleHandle;
}

bool processIsTerminating() noexcept { return gProcessTerminating; }

} // namespace Steinberg::ModuleEntry

// The count's lock may throw (std::system_error); nothing leaves an entry point.
HALVO_EXPORT bool PLUGIN_API InitDll() noexcept
{
    try {
        return Steinberg::ModuleEntry::initModule();
    } catch (...) {
        return false;
    }
}

HALVO_EXPORT bool PLUGIN_API ExitDll() noexcept
{
    try {
        return Steinberg::ModuleEntry::deinitModule();
    } catch (...) {
        return false;
    }
}

#if defined(_WIN32)
// Runs before the runtime's own teardown of this DLL, so exit handlers
// registered with atexit already see the flag.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) noexcept
{
    if (reason == DLL_PROCESS_ATTACH)
        Steinberg::ModuleEntry::gModuleHandle = instance;
    else if (reason == DLL_PROCESS_DETACH)
        Steinberg::ModuleEntry::gProcessTerminating = reserved != nullptr;
    return TRUE;
}
#endif
