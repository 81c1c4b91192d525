// Parameter changes of one process() call: a list of queues, one per
// parameter, each holding the points (sample offset, normalised value) of
// that parameter within the block. The host passes one list in and one list
// out on every call. Every method: real-time thread, within that call.
#pragma once

#include "platform/vst3/pluginterfaces/base/funknown.h"
#include "platform/vst3/pluginterfaces/vst/vsttypes.h"

namespace Steinberg::Vst {

class IParamValueQueue : public FUnknown {
public:
    virtual ParamID PLUGIN_API getParameterId() = 0;
    // The points in the queue, in sample offset order.
    virtual int32 PLUGIN_API getPointCount() = 0;
    // kResultOk with the point at index, else kResultFalse.
    virtual tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    // Adds a point; index is set to where it went. kResultFalse when the
    // queue takes none.
    virtual tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index /*out*/) = 0;

    static constexpr FUID iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};

protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
public:
    virtual int32 PLUGIN_API getParameterCount() = 0;
    // The queue at index; null when there is none.
    virtual IParamValueQueue* PLUGIN_API getParameterData(int32 index) = 0;
    // The queue of parameter id, made when missing; index is set to its
    // place. Null when the list takes no more.
    virtual IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index /*out*/) = 0;

    static constexpr FUID iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};

protected:
    ~IParameterChanges() = default;
};

} // namespace Steinberg::Vst
