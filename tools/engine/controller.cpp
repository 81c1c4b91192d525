// The engine's edit controller, shared by both plug-in classes: the engine
// has no parameters, no state and no editor, so this only answers a host's
// questions consistently and keeps its reference count.
#include <atomic>
#include <new>

#include "platform/vst3/pluginterfaces/vst/ivsteditcontroller.h"
#include "tools/engine/objects.h"

namespace engine {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Threads: the host's main thread; reference counting from any thread.
// Every method is noexcept and reports failure by its result code.
class Controller final : public IEditController {
public:
    // FUnknown: answers FUnknown, IPluginBase and IEditController.
    tresult PLUGIN_API findInterface(const TUID queried, void** obj) noexcept override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        *obj = nullptr;
        if (queried == nullptr)
            return kInvalidArgument;
        if (FUnknown::iid.equals(queried) || IPluginBase::iid.equals(queried) || IEditController::iid.equals(queried)) {
            addReference();
            *obj = static_cast<IEditController*>(this);
            return kResultOk;
        }
        return kNoInterface;
    }
    uint32 PLUGIN_API addReference() noexcept override { return ++references_; }
    uint32 PLUGIN_API releaseReference() noexcept override
    {
        const uint32 left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // IPluginBase: a second initialize without terminate is refused. The
    // context is not kept, so no reference to it is taken.
    tresult PLUGIN_API initialize(FUnknown* /*context*/) noexcept override
    {
        if (initialized_)
            return kResultFalse;
        initialized_ = true;
        return kResultOk;
    }
    tresult PLUGIN_API terminate() noexcept override
    {
        initialized_ = false;
        return kResultOk;
    }

    // IEditController. The component has no state, so any stream (or none)
    // is accepted and nothing is read or written.
    tresult PLUGIN_API setComponentState(IBStream* /*state*/) noexcept override { return kResultOk; }
    tresult PLUGIN_API setState(IBStream* /*state*/) noexcept override { return kResultOk; }
    tresult PLUGIN_API getState(IBStream* state) noexcept override
    {
        return state != nullptr ? kResultOk : kInvalidArgument;
    }
    int32 PLUGIN_API getParameterCount() noexcept override { return 0; }
    // There is no parameter to describe, convert or set.
    tresult PLUGIN_API getParameterInfo(int32 /*index*/, ParameterInfo& /*info*/) noexcept override
    {
        return kInvalidArgument;
    }
    tresult PLUGIN_API getParamStringByValue(ParamID /*id*/, ParamValue /*value*/, String128 /*text*/) noexcept override
    {
        return kInvalidArgument;
    }
    tresult PLUGIN_API getParamValueByString(ParamID /*id*/, TChar* /*text*/, ParamValue& /*value*/) noexcept override
    {
        return kInvalidArgument;
    }
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID /*id*/, ParamValue value) noexcept override { return value; }
    ParamValue PLUGIN_API plainParamToNormalized(ParamID /*id*/, ParamValue value) noexcept override { return value; }
    ParamValue PLUGIN_API getParamNormalized(ParamID /*id*/) noexcept override { return 0.0; }
    tresult PLUGIN_API setParamNormalized(ParamID /*id*/, ParamValue /*value*/) noexcept override
    {
        return kInvalidArgument;
    }
    // Nothing is ever reported to the handler, so it is not kept.
    tresult PLUGIN_API setComponentHandler(IComponentHandler* /*handler*/) noexcept override { return kResultOk; }
    // No editor.
    IPlugView* PLUGIN_API createView(FIDString /*name*/) noexcept override { return nullptr; }

private:
    ~Controller() = default;

    std::atomic<uint32> references_{1};
    bool initialized_ = false;
};

FUnknown* createController() noexcept
{
    return static_cast<IEditController*>(new (std::nothrow) Controller);
}

} // namespace engine
