// The library's ACF entry points. Each is the edge of the library: it catches
// every exception and turns it into a result code. ACFStartup/ACFShutdown
// share one initialisation count with the VST3 entry points InitDll/ExitDll.
#include "platform/aax/AAX_EntryPoints.h"

#include <type_traits>

#include "platform/aax/AAX_CHostServices.h"
#include "platform/aax/AAX_LiveObjects.h"
#include "platform/aax/AAX_Registration.h"
#include "platform/vst3/main/module_entry.h"

HALVO_EXPORT AAX_Result AAX_CALLBACK ACFStartup(AAX_IACFUnknown* host) noexcept
{
    try {
        AAX_CHostServices::Set(host);
        if (Steinberg::ModuleEntry::initModule())
            return AAX_SUCCESS;
        AAX_CHostServices::Set(nullptr);
        return AAX_ERROR_ACF_ERROR;
    } catch (...) {
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}

HALVO_EXPORT AAX_Result AAX_CALLBACK ACFShutdown(AAX_IACFUnknown* /*host*/) noexcept
{
    try {
        AAX_CHostServices::Set(nullptr);
        return Steinberg::ModuleEntry::deinitModule() ? AAX_SUCCESS : AAX_ERROR_NOT_INITIALIZED;
    } catch (...) {
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}

HALVO_EXPORT AAX_Result AAX_CALLBACK ACFRegisterPlugin(AAX_IACFUnknown* host, AAX_IACFUnknown** outRegistration) noexcept
{
    // AAXRegisterPlugin catches everything itself.
    return AAXRegisterPlugin(host, outRegistration);
}

HALVO_EXPORT AAX_Result AAX_CALLBACK ACFRegisterComponent(AAX_IACFUnknown* /*host*/, std::uint32_t /*index*/,
                                                          AAX_IACFUnknown** out) noexcept
{
    if (out != nullptr)
        *out = nullptr;
    return AAX_ERROR_UNIMPLEMENTED;
}

HALVO_EXPORT AAX_Result AAX_CALLBACK ACFGetClassFactory(AAX_IACFUnknown* /*host*/, const AAX_IID* /*classId*/,
                                                        const AAX_IID* /*iid*/, void** out) noexcept
{
    if (out != nullptr)
        *out = nullptr;
    return AAX_ERROR_UNIMPLEMENTED;
}

HALVO_EXPORT AAX_Result AAX_CALLBACK ACFCanUnloadNow(AAX_IACFUnknown* /*host*/) noexcept
{
    return AAX_LiveObjectCount() == 0 ? AAX_SUCCESS : AAX_ERROR_ACF_ERROR;
}

HALVO_EXPORT AAX_Result AAX_CALLBACK ACFGetSDKVersion(std::uint64_t* outVersion) noexcept
{
    if (outVersion == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *outVersion = kAAX_LibraryVersion;
    return AAX_SUCCESS;
}

// A host calls each entry point through its declared pointer type.
static_assert(std::is_convertible_v<decltype(&ACFStartup), ACFStartupProc>);
static_assert(std::is_convertible_v<decltype(&ACFShutdown), ACFShutdownProc>);
static_assert(std::is_convertible_v<decltype(&ACFRegisterPlugin), ACFRegisterPluginProc>);
static_assert(std::is_convertible_v<decltype(&ACFRegisterComponent), ACFRegisterComponentProc>);
static_assert(std::is_convertible_v<decltype(&ACFGetClassFactory), ACFGetClassFactoryProc>);
static_assert(std::is_convertible_v<decltype(&ACFCanUnloadNow), ACFCanUnloadNowProc>);
static_assert(std::is_convertible_v<decltype(&ACFGetSDKVersion), ACFGetSDKVersionProc>);
