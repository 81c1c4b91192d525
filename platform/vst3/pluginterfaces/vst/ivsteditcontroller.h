// The VST3 edit controller: parameters and the editor. Derives from
// IPluginBase; its own operations follow initialize and terminate.
#pragma once

#include "platform/vst3/pluginterfaces/base/ibstream.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "platform/vst3/pluginterfaces/vst/vsttypes.h"

namespace Steinberg {
class IPlugView; // editor views are not driven by this project's wrapper
}

namespace Steinberg::Vst {

class IComponentHandler; // likewise

struct ParameterInfo {
    enum ParameterFlags : int32 { kNoFlags = 0, kCanAutomate = 1 << 0, kIsReadOnly = 1 << 1, kIsBypass = 1 << 16 };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    int32 unitId;
    int32 flags;
};
static_assert(sizeof(ParameterInfo) == 792, "ParameterInfo layout");

// Every method: host's main thread. This project's wrapper calls none of
// them beyond initialize and terminate: it publishes no parameters, keeps no
// state and opens no view.
class IEditController : public IPluginBase {
public:
    // kResultOk, or an error when the state cannot be read or written.
    virtual tresult PLUGIN_API setComponentState(IBStream* state) = 0;
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;
    // The number of parameters; their indices run from 0.
    virtual int32 PLUGIN_API getParameterCount() = 0;
    // kResultOk with info filled, kInvalidArgument for an index out of range.
    virtual tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    // kResultOk with the text or value written, else an error (an unknown
    // id, a text that is no value).
    virtual tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    // Conversions between the normalised (0 to 1) and the plain value.
    virtual ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue PLUGIN_API getParamNormalized(ParamID id) = 0;
    // kResultOk, or an error for an unknown id.
    virtual tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) = 0;
    // The view called name with one reference for the caller, or null when
    // there is none.
    virtual IPlugView* PLUGIN_API createView(FIDString name) = 0;

    static constexpr FUID iid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};

protected:
    ~IEditController() = default;
};

} // namespace Steinberg::Vst
