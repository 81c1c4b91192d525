// The editor object under procedure ID 1. The wrapper opens no plug-in view
// here: the object only tells the host a fixed view size.
#include <atomic>
#include <new>

#include "platform/aax/AAX_LiveObjects.h"
#include "platform/aaxwrapper/aaxwrapper_creators.h"

namespace {

// Reference-counted object that answers the host with a constant 400 by 300 view. CreateEffectGUI
// makes it with one reference, which goes to the caller; QueryInterface and AddRef raise the
// count, and the Release that brings it to 0 deletes the object.
class AAXWrapper_GUI final : public AAX_IEffectGUI {
public:
    static constexpr std::int32_t kWidth = 400;
    static constexpr std::int32_t kHeight = 300;

    AAXWrapper_GUI() { AAX_ObjectCreated(); }

    AAX_Result QueryInterface(const AAX_IID& iid, void** out) noexcept override
    {
        if (out == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        if (iid == IID_AAX_IACFUnknown || iid == IID_AAX_IEffectGUI) {
            AddRef();
            *out = static_cast<AAX_IEffectGUI*>(this);
            return AAX_SUCCESS;
        }
        *out = nullptr;
        return AAX_ERROR_NO_INTERFACE;
    }
    std::uint32_t AddRef() noexcept override { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::uint32_t Release() noexcept override
    {
        // acq_rel lets the deleting thread see what others did before their own Release. The local
        // is needed because refCount_ is gone after the delete.
        const std::uint32_t left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    AAX_Result GetViewSize(std::int32_t* width, std::int32_t* height) noexcept override
    {
        if (width == nullptr || height == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        *width = kWidth;
        *height = kHeight;
        return AAX_SUCCESS;
    }

private:
    ~AAXWrapper_GUI() { AAX_ObjectDestroyed(); }
    std::atomic<std::uint32_t> refCount_{1};
};

} // namespace

// Null when memory runs out; a throwing new would end the process at noexcept.
AAX_IEffectGUI* CreateEffectGUI() noexcept { return new (std::nothrow) AAXWrapper_GUI; }
