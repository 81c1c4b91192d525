// The parameter object of one instance, what the host holds: it finds the
// instance's effect entry, gets the module's factory, owns the instance's
// AAXWrapper, and answers the host's Initialize, field reset, notification
// and Uninitialize calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/aax/AAX_HostInstances.h"
#include "platform/aaxwrapper/aaxwrapper.h"
#include "shell/description.h"

class AAXWrapper_Parameters final : public AAX_IEffectParameters {
public:
    // Made with one reference; looks up entry index of the description
    // (effect() stays null when there is none). Host's thread.
    explicit AAXWrapper_Parameters(int index);

    // Gets the module's factory and makes the instance's wrapper; false when
    // no instance can be made (the caller then releases this object).
    // Host's thread; may throw std::bad_alloc.
    bool create();

    // AAX_IACFUnknown: the interfaces AAX_IEffectParameters and
    // AAX_IACFUnknown. The last Release destroys the object. Any thread.
    AAX_Result QueryInterface(const AAX_IID& iid, void** out) noexcept override;
    std::uint32_t AddRef() noexcept override;
    std::uint32_t Release() noexcept override;

    // Reads the sample rate and maximum block from controller (which the
    // object keeps, with a reference, until Uninitialize), starts the
    // plug-in's processing and tells the host the plug-in's latency.
    // AAX_ERROR_NULL_OBJECT without a controller, AAX_ERROR_NOT_INITIALIZED
    // when there is no instance or it is already initialised or the plug-in
    // does not start, AAX_ERROR_INVALID_ARGUMENT for a sample rate or
    // maximum block that is not above 0, AAX_ERROR_UNKNOWN_EXCEPTION when
    // memory runs out, else the host's own error. Host's thread.
    AAX_Result Initialize(AAX_IHostController* controller) noexcept override;
    // Stops processing and takes the plug-in down; the object then only
    // awaits its last Release. Host's thread.
    AAX_Result Uninitialize() noexcept override;
    // Writes the instance's wrapper pointer into the private data field's
    // block; zeroes any other field's block. AAX_ERROR_INVALID_ARGUMENT for
    // a null block or a private data block shorter than a pointer.
    // Host's thread.
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t dataSize) noexcept override;
    // On AAX_eNotificationEvent_SignalLatencyChanged reads the host's
    // latency and writes it into the effect entry that every instance of
    // the effect shares; other notifications are accepted and ignored.
    // Host's thread.
    AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t dataSize) noexcept override;

    AAXWrapper_EffectDescription* effect() const { return effect_; }
    AAXWrapper* wrapper() const { return wrapper_.get(); }

private:
    ~AAXWrapper_Parameters();

    std::atomic<std::uint32_t> refCount_{1};
    AAXWrapper_EffectDescription* effect_ = nullptr;
    std::unique_ptr<AAXWrapper> wrapper_;
    AAX_IHostController* host_ = nullptr; // one reference while initialised
};
