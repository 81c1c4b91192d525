// The library-wide access to the host's services: set from the host object
// that ACFStartup and ACFRegisterPlugin receive, used by AAX_ASSERT and by
// the library's traces. Any thread; a call that finds no services does
// nothing.
#pragma once

#include <memory>

#include "platform/aax/AAX_HostTypes.h"

class AAX_VHostServices;

class AAX_CHostServices {
public:
    // Takes the services of host (none for null) and drops the previous
    // ones. Returns the previous ones, for a caller that sets them only for
    // the length of a call.
    static std::shared_ptr<AAX_VHostServices> Set(AAX_IACFUnknown* host);
    static void Restore(std::shared_ptr<AAX_VHostServices> previous);

    static AAX_Result HandleAssertFailure(const char* file, std::int32_t line, const char* note);
    // printf-style; the formatted text goes to the host's Trace.
    static AAX_Result Trace(std::int32_t priority, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
};
