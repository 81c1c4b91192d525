// The host context handed to initialize(): the host's name and a creator
// for host-side objects.
#pragma once

#include "platform/vst3/pluginterfaces/base/funknown.h"
#include "platform/vst3/pluginterfaces/vst/vsttypes.h"

namespace Steinberg::Vst {

class IHostApplication : public FUnknown {
public:
    virtual tresult PLUGIN_API getName(String128 name) = 0;
    virtual tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) = 0;

    static constexpr FUID iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};

protected:
    ~IHostApplication() = default;
};

} // namespace Steinberg::Vst
