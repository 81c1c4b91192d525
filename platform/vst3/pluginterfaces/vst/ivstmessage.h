// Connection point between a component and its controller.
#pragma once

#include "platform/vst3/pluginterfaces/base/funknown.h"

namespace Steinberg::Vst {

class IMessage; // messages are passed through untouched by this project

class IConnectionPoint : public FUnknown {
public:
    virtual tresult PLUGIN_API connect(IConnectionPoint* other) = 0;
    virtual tresult PLUGIN_API disconnect(IConnectionPoint* other) = 0;
    virtual tresult PLUGIN_API notify(IMessage* message) = 0;

    static constexpr FUID iid{0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1};

protected:
    ~IConnectionPoint() = default;
};

} // namespace Steinberg::Vst
