// Registration inside the library: AAXRegisterPlugin, which ACFRegisterPlugin
// runs, and the plug-in's description pass that it calls.
#pragma once

#include "platform/aax/AAX_HostTypes.h"
#include "platform/aax/AAX_ICollection.h"

// The plug-in's description pass: describes every effect into collection
// and sets the package's names and version. Returns AAX_SUCCESS or the
// failure that ends the registration; may throw. Defined by the wrapper.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);

// Builds an AAX_VCollection over host, runs GetEffectDescriptions into it
// and checks the result; on success sets *outRegistration to the host
// collection's IID_AAX_IACFPluginRegistration interface. Catches every
// exception: a ResultError gives its code, anything else
// AAX_ERROR_UNKNOWN_EXCEPTION, and both are traced. The host's services are
// those of host for the length of the call. Host's thread.
AAX_Result AAXRegisterPlugin(AAX_IACFUnknown* host, AAX_IACFUnknown** outRegistration) noexcept;
