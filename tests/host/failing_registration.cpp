// A library with the ACF entry points whose registration always fails with
// AAX_ERROR_NULL_OBJECT: the host must say so and make no instance.
#include "platform/aax/AAX_EntryPoints.h"

HALVO_EXPORT AAX_Result AAX_CALLBACK ACFStartup(AAX_IACFUnknown*) noexcept { return AAX_SUCCESS; }
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFShutdown(AAX_IACFUnknown*) noexcept { return AAX_SUCCESS; }
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFRegisterPlugin(AAX_IACFUnknown*, AAX_IACFUnknown** outRegistration) noexcept
{
    if (outRegistration != nullptr)
        *outRegistration = nullptr;
    return AAX_ERROR_NULL_OBJECT;
}
