// AAX_ASSERT(condition): when the condition is false, reports the condition's
// text as the note of a failed assertion to the host's services, with this
// source file's name and line. Never stops the program.
#pragma once

#include "platform/aax/AAX_CHostServices.h"

#if defined(__FILE_NAME__)
#define AAX_SOURCE_FILE_NAME __FILE_NAME__ // the name alone, so reports do not depend on the build folder
#else
#define AAX_SOURCE_FILE_NAME __FILE__
#endif

#define AAX_ASSERT(condition)                                                                   \
    do {                                                                                        \
        if (!(condition))                                                                       \
            AAX_CHostServices::HandleAssertFailure(AAX_SOURCE_FILE_NAME, __LINE__, #condition); \
    } while (false)
