// The VST3 component: the processing part of a plug-in, with its buses and
// state. Derives from IPluginBase; its own operations follow initialize and
// terminate in the vtable.
#pragma once

#include "platform/vst3/pluginterfaces/base/ibstream.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "platform/vst3/pluginterfaces/vst/vsttypes.h"

namespace Steinberg::Vst {

struct BusInfo {
    enum BusFlags : uint32 { kDefaultActive = 1u << 0, kIsControlVoltage = 1u << 1 };
    int32 mediaType;
    int32 direction;
    int32 channelCount; // audio: channels; event: MIDI channels
    String128 name;
    int32 busType;
    uint32 flags;
};
static_assert(sizeof(BusInfo) == 276, "BusInfo layout");

struct RoutingInfo {
    int32 mediaType;
    int32 busIndex;
    int32 channel;
};
static_assert(sizeof(RoutingInfo) == 12, "RoutingInfo layout");

// Every method: host's main thread. "The wrapper" below is this project's
// AAX wrapper.
class IComponent : public IPluginBase {
public:
    // kResultOk with classId set, or an error when the component names no
    // controller class. The wrapper asks only a component that does not
    // answer for IEditController itself, and makes no instance on an error.
    virtual tresult PLUGIN_API getControllerClassId(TUID classId) = 0;
    // Not called by the wrapper.
    virtual tresult PLUGIN_API setIoMode(int32 mode) = 0;
    // The buses of that media type and direction; 0 for none.
    virtual int32 PLUGIN_API getBusCount(int32 type, int32 dir) = 0;
    // kResultOk with bus filled, kInvalidArgument for a bus that does not exist.
    virtual tresult PLUGIN_API getBusInfo(int32 type, int32 dir, int32 index, BusInfo& bus) = 0;
    // kResultOk with outInfo set, or an error when there is no routing to
    // tell. Not called by the wrapper.
    virtual tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    // While inactive. kResultOk, or an error for a bus that does not exist
    // (the wrapper asks for every bus it laid out and goes on either way).
    virtual tresult PLUGIN_API activateBus(int32 type, int32 dir, int32 index, TBool state) = 0;
    // Activation after setupProcessing, deactivation before terminate.
    // kResultOk, or an error, then the component stays inactive.
    virtual tresult PLUGIN_API setActive(TBool state) = 0;
    // kResultOk, or an error when the state cannot be read or written. Not
    // called by the wrapper (no state is kept).
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;

    static constexpr FUID iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};

protected:
    ~IComponent() = default;
};

} // namespace Steinberg::Vst
