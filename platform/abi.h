// Export and calling-convention macros, in one place for every library of
// the project. Entry points are plain C, exported unmangled; on x64 there is
// one calling convention, the macros only keep the declarations honest.
#pragma once

#if defined(_WIN32)
#define HALVO_EXPORT extern "C" __declspec(dllexport)
#define PLUGIN_API __stdcall
#define AAX_CALLBACK __cdecl
#else
#define HALVO_EXPORT extern "C" __attribute__((visibility("default")))
#define PLUGIN_API
#define AAX_CALLBACK
#endif
