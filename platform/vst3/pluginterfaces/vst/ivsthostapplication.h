// The host context handed to initialize(): the host's name and a creator
// for host-side objects.
#pragma once

#include "platform/vst3/pluginterfaces/base/funknown.h"
#include "platform/vst3/pluginterfaces/vst/vsttypes.h"

namespace Steinberg::Vst {

class IHostApplication : public FUnknown {
public:
    // Any thread. kResultOk with the host's name written (zero-terminated),
    // kInvalidArgument for a null name.
    virtual tresult PLUGIN_API getName(String128 name) = 0;
    // Any thread. Creates a host object of class cid (a message, an attribute
    // list) and sets *obj to its interface iid with one reference for the
    // caller: kResultOk, or an error with *obj null when the host makes none.
    virtual tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) = 0;

    static constexpr FUID iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};

protected:
    ~IHostApplication() = default;
};

} // namespace Steinberg::Vst
