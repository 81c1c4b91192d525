// The plug-in library's exported ACF entry points, plain C functions that
// the host looks up by name, and the pointer types it calls them through.
// Implemented by the AAX Library (AAX_Exports.cpp). Each is noexcept: it
// catches every exception and returns a result code. Host's thread; the host
// serialises them.
#pragma once

#include <cstdint>

#include "platform/aax/AAX_HostTypes.h"

// Counts the module up (shared with InitDll); the first count runs the
// module initialisers. Keeps the host's services (when host offers them)
// until ACFShutdown. AAX_ERROR_ACF_ERROR when an initialiser fails.
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFStartup(AAX_IACFUnknown* host) noexcept;
// Counts the module down (shared with ExitDll); zero runs the terminators.
// Drops the host's services. AAX_ERROR_NOT_INITIALIZED when the count was
// already zero.
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFShutdown(AAX_IACFUnknown* host) noexcept;
// Describes the plug-in's effects into the host's collection (queried from
// host) and, on success, sets *outRegistration to the collection's
// IID_AAX_IACFPluginRegistration interface (one reference for the host).
// *outRegistration is null on failure. Failure values: the failed result of
// the description pass, AAX_ERROR_NULL_OBJECT for a null outRegistration,
// a host without a collection or a collection without the registration
// interface, AAX_ERROR_UNKNOWN_EXCEPTION for any other fault; each failure
// is traced to the host's services as "AAXRegisterPlugin exception caught: %s".
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFRegisterPlugin(AAX_IACFUnknown* host, AAX_IACFUnknown** outRegistration) noexcept;
// No separate components are registered: sets *out to null and returns
// AAX_ERROR_UNIMPLEMENTED.
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFRegisterComponent(AAX_IACFUnknown* host, std::uint32_t index,
                                                          AAX_IACFUnknown** out) noexcept;
// No class factories are offered: sets *out to null and returns
// AAX_ERROR_UNIMPLEMENTED.
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFGetClassFactory(AAX_IACFUnknown* host, const AAX_IID* classId, const AAX_IID* iid,
                                                        void** out) noexcept;
// AAX_SUCCESS when the library may be unloaded (no object that it made for
// the host is alive), else AAX_ERROR_ACF_ERROR.
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFCanUnloadNow(AAX_IACFUnknown* host) noexcept;
// Writes the SDK version this library was built against
// (kAAX_LibraryVersion); AAX_ERROR_NULL_OBJECT for a null outVersion.
inline constexpr std::uint64_t kAAX_LibraryVersion = 0x0001000000000000ull; // 1.0 of this ABI
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFGetSDKVersion(std::uint64_t* outVersion) noexcept;

// The entry points' types as a host holds them once it has looked them up.
// They carry no noexcept, so that they fit a library built elsewhere that
// does not declare it; this library's own entry points convert to them.
using ACFStartupProc = AAX_Result(AAX_CALLBACK*)(AAX_IACFUnknown* host);
using ACFShutdownProc = AAX_Result(AAX_CALLBACK*)(AAX_IACFUnknown* host);
using ACFRegisterPluginProc = AAX_Result(AAX_CALLBACK*)(AAX_IACFUnknown* host, AAX_IACFUnknown** outRegistration);
using ACFRegisterComponentProc = AAX_Result(AAX_CALLBACK*)(AAX_IACFUnknown* host, std::uint32_t index,
                                                           AAX_IACFUnknown** out);
using ACFGetClassFactoryProc = AAX_Result(AAX_CALLBACK*)(AAX_IACFUnknown* host, const AAX_IID* classId, const AAX_IID* iid,
                                                         void** out);
using ACFCanUnloadNowProc = AAX_Result(AAX_CALLBACK*)(AAX_IACFUnknown* host);
using ACFGetSDKVersionProc = AAX_Result(AAX_CALLBACK*)(std::uint64_t* outVersion);
