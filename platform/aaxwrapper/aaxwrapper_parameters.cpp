// The instance's parameter object and its creator: the host's way to make,
// start, notify and end one instance of an effect.
#include "platform/aaxwrapper/aaxwrapper_parameters.h"

#include <cstring>
#include <new>

#include "platform/aax/AAX_LiveObjects.h"
#include "platform/aaxwrapper/aaxwrapper_creators.h"
#include "platform/aaxwrapper/aaxwrapper_latency.h"
#include "shell/factory_entry.h"

namespace {

// Entry index of the description, or null when the array ends before it.
AAXWrapper_EffectDescription* effectAt(int index)
{
    AAXWrapper_PluginDescription* description = GetPluginDescription();
    if (index < 0 || description == nullptr || description->effects == nullptr)
        return nullptr;
    // Checks each earlier entry so that the array is not read past its end entry. With one effect,
    // index 2 stops at entry 1; index 1 passes the loop and is turned down by the last test.
    for (int i = 0; i < index; ++i)
        if (description->effects[i].effectId == nullptr)
            return nullptr;
    AAXWrapper_EffectDescription* entry = &description->effects[index];
    return entry->effectId != nullptr ? entry : nullptr;
}

} // namespace

// Counted among the objects that keep the library loaded (ACFCanUnloadNow).
AAXWrapper_Parameters::AAXWrapper_Parameters(int index) : effect_(effectAt(index)) { AAX_ObjectCreated(); }

// Takes the plug-in down even if the host never called Uninitialize; after an Uninitialize this is
// a second terminate call, which terminate has to accept. The explicit reset destroys the wrapper
// before the object stops counting as live; left to member destruction, it would go after the
// count had dropped.
AAXWrapper_Parameters::~AAXWrapper_Parameters()
{
    if (wrapper_)
        wrapper_->terminate();
    if (host_ != nullptr)
        host_->Release();
    wrapper_.reset();
    AAX_ObjectDestroyed();
}

bool AAXWrapper_Parameters::create()
{
    if (effect_ == nullptr)
        return false;
    // GetPluginFactory's reference passes to createFromFactory, which gives
    // it back whatever happens.
    wrapper_ = AAXWrapper::createFromFactory(GetPluginFactory(), effect_->processorClassId, *effect_);
    return wrapper_ != nullptr;
}

AAX_Result AAXWrapper_Parameters::QueryInterface(const AAX_IID& iid, void** out) noexcept
{
    if (out == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    if (iid == IID_AAX_IACFUnknown || iid == IID_AAX_IEffectParameters) {
        AddRef();
        *out = static_cast<AAX_IEffectParameters*>(this);
        return AAX_SUCCESS;
    }
    *out = nullptr;
    return AAX_ERROR_NO_INTERFACE;
}

std::uint32_t AAXWrapper_Parameters::AddRef() noexcept { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

std::uint32_t AAXWrapper_Parameters::Release() noexcept
{
    // The thread that reaches 0 must see the other threads' earlier writes before it runs the
    // destructor.
    const std::uint32_t left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

AAX_Result AAXWrapper_Parameters::Initialize(AAX_IHostController* controller) noexcept
{
    try {
        if (controller == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        // host_ doubles as the initialised mark. It is set only on success, so a failed attempt
        // does not block another one here.
        if (!wrapper_ || host_ != nullptr)
            return AAX_ERROR_NOT_INITIALIZED;
        AAX_CSampleRate sampleRate = 0;
        std::int32_t maxSamples = 0;
        // The first failing call decides the result and skips the calls after it.
        AAX_Result result = controller->GetSampleRate(&sampleRate);
        if (result == AAX_SUCCESS)
            result = controller->GetMaxBufferLength(&maxSamples);
        if (result == AAX_SUCCESS)
            result = wrapper_->startProcessing(sampleRate, maxSamples);
        if (result != AAX_SUCCESS)
            return result;
        // The reference is taken after the last step that can fail, so the error return has
        // nothing to give back.
        controller->AddRef();
        host_ = controller;
        // Comes after host_ is set, so a latency notification sent from within this call would
        // find the controller in NotificationReceived.
        host_->SetSignalLatency(static_cast<std::int32_t>(wrapper_->latencySamples()));
        return AAX_SUCCESS;
    } catch (...) {
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}

AAX_Result AAXWrapper_Parameters::Uninitialize() noexcept
{
    try {
        // The wrapper is taken down but not deleted, because private data blocks may still hold
        // its address.
        if (wrapper_)
            wrapper_->terminate();
        if (host_ != nullptr) {
            host_->Release();
            // Nulling keeps a repeated call or the destructor from releasing the controller twice.
            host_ = nullptr;
        }
        return AAX_SUCCESS;
    } catch (...) {
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}

AAX_Result AAXWrapper_Parameters::ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t dataSize) noexcept
{
    if (data == nullptr)
        return AAX_ERROR_INVALID_ARGUMENT;
    if (field != AAXWrapper_ContextLayout::kPrivateData) {
        std::memset(data, 0, dataSize);
        return AAX_SUCCESS;
    }
    AAXWrapper* wrapper = wrapper_.get();
    if (dataSize < sizeof wrapper)
        return AAX_ERROR_INVALID_ARGUMENT;
    // Clears the whole block first, so bytes beyond the pointer are 0: in a 16-byte block with an
    // 8-byte pointer, the last 8. What is copied is the address, not the wrapper, which this
    // object still owns.
    std::memset(data, 0, dataSize);
    std::memcpy(data, &wrapper, sizeof wrapper);
    return AAX_SUCCESS;
}

AAX_Result AAXWrapper_Parameters::NotificationReceived(AAX_CTypeID type, const void* /*data*/,
                                                       std::uint32_t /*dataSize*/) noexcept
{
    try {
        if (type != AAX_eNotificationEvent_SignalLatencyChanged)
            return AAX_SUCCESS;
        if (host_ == nullptr || effect_ == nullptr)
            return AAX_ERROR_NOT_INITIALIZED;
        std::int32_t samples = 0;
        // The value is asked of the host, not taken from the notification's data. If the call
        // fails, the entry keeps its earlier latency.
        const AAX_Result result = host_->GetSignalLatency(&samples);
        if (result != AAX_SUCCESS)
            return result;
        AAXWrapper_StoreLatency(*effect_, samples);
        return AAX_SUCCESS;
    } catch (...) {
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}

// Construction and create() are separate steps so that a failure in either ends with null. On
// success the object's first reference passes to the caller.
AAX_IEffectParameters* CreateParametersForEffect(int index) noexcept
{
    AAXWrapper_Parameters* parameters = nullptr;
    try {
        parameters = new AAXWrapper_Parameters(index);
        if (parameters->create())
            return parameters;
    } catch (...) {
        // bad_alloc or a plug-in's exception: no instance.
    }
    // Reached when create() returned false or threw; the pointer is null only if construction
    // itself failed. Release drops the sole reference and so runs the private destructor.
    if (parameters != nullptr)
        parameters->Release();
    return nullptr;
}
