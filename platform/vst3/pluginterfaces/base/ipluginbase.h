// The VST3 plug-in factory (the object a module's GetPluginFactory returns),
// the plug-in base that every component and controller derives from, and
// the types of a module's exports.
#pragma once

#include "platform/vst3/pluginterfaces/base/funknown.h"

namespace Steinberg {

// Basic life cycle of a plug-in object: initialize with the host's context
// before anything else, terminate before the last release.
class IPluginBase : public FUnknown {
public:
    // Host's main thread, the first call after creation; context is the host
    // context (IHostApplication). kResultOk, or an error, then the object is
    // released without terminate.
    virtual tresult PLUGIN_API initialize(FUnknown* context) = 0;
    // Host's main thread, the last call before the host's last release.
    // kResultOk; the host does not act on an error.
    virtual tresult PLUGIN_API terminate() = 0;

    static constexpr FUID iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};

protected:
    ~IPluginBase() = default;
};

struct PFactoryInfo {
    enum FactoryFlags : int32 { kNoFlags = 0, kClassesDiscardable = 1, kLicenseCheck = 2, kComponentNonDiscardable = 8, kUnicode = 16 };
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};
static_assert(sizeof(PFactoryInfo) == 452, "PFactoryInfo layout");

struct PClassInfo {
    enum ClassCardinality : int32 { kManyInstances = 0x7FFFFFFF };
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};
static_assert(sizeof(PClassInfo) == 116, "PClassInfo layout");

inline constexpr const char8* kVstAudioEffectClass = "Audio Module Class";
inline constexpr const char8* kVstComponentControllerClass = "Component Controller Class";

// The plug-in factory of a VST3 module. After the three FUnknown operations
// come getFactoryInfo, countClasses, getClassInfo and createInstance (ours:
// createClassInstance), in that vtable order.
class IPluginClassFactory : public FUnknown {
public:
    // Any thread. kResultOk with *info filled, else an error.
    virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;
    // Any thread. The number of classes; their indices run from 0.
    virtual int32 PLUGIN_API countClasses() = 0;
    // Any thread. kResultOk with *info filled, kInvalidArgument for an index
    // out of range (the host then passes that index over).
    virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0;
    // Host's main thread. Creates an instance of class cid and returns its
    // interface iid in *obj with one reference owned by the caller:
    // kResultOk, or an error (kNoInterface for an unknown class or interface)
    // with *obj null.
    virtual tresult PLUGIN_API createClassInstance(FIDString cid, FIDString iid, void** obj) = 0;

    static constexpr FUID iid{0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F};

protected:
    ~IPluginClassFactory() = default;
};

// A module's exports as a host looks them up by name and calls them:
// GetPluginFactory, which every module has, and InitDll and ExitDll, which a
// module may have (true on success). They carry no noexcept, so that they
// fit a module built elsewhere that does not declare it.
using GetFactoryProc = IPluginClassFactory*(PLUGIN_API*)();
using InitDllProc = bool(PLUGIN_API*)();
using ExitDllProc = bool(PLUGIN_API*)();

} // namespace Steinberg
