// Connection point between a component and its controller.
#pragma once

#include "platform/vst3/pluginterfaces/base/funknown.h"

namespace Steinberg::Vst {

class IMessage; // messages are passed through untouched by this project

class IConnectionPoint : public FUnknown {
public:
    // Host's main thread, once both sides are initialised; other stays valid
    // until disconnect. kResultOk, or an error; this project's wrapper goes
    // on either way.
    virtual tresult PLUGIN_API connect(IConnectionPoint* other) = 0;
    // Host's main thread, before either side is terminated. kResultOk, or an
    // error; the wrapper goes on either way.
    virtual tresult PLUGIN_API disconnect(IConnectionPoint* other) = 0;
    // Called by the other side, not by the host. kResultOk, or kResultFalse
    // for a message it does not take.
    virtual tresult PLUGIN_API notify(IMessage* message) = 0;

    static constexpr FUID iid{0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1};

protected:
    ~IConnectionPoint() = default;
};

} // namespace Steinberg::Vst
