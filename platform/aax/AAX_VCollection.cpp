// The collection over the host's.
#include "platform/aax/AAX_VCollection.h"

#include "platform/aax/AAX_Exception.h"

// Obtains the host's collection once and sends every registration call to it, wrapping each new
// effect descriptor on the way out and unwrapping it in AddEffect. The reference that
// QueryInterface adds is given back in the destructor. When the constructor throws, the destructor
// does not run, so host_ is non-null there.
AAX_VCollection::AAX_VCollection(AAX_IACFUnknown* host)
{
    void* collection = nullptr;
    if (host == nullptr || host->QueryInterface(IID_AAX_IHostCollection, &collection) != AAX_SUCCESS ||
        collection == nullptr)
        throw AAX::Exception::ResultError(AAX_ERROR_NULL_OBJECT);
    host_ = static_cast<AAX_IHostCollection*>(collection);
}

AAX_VCollection::~AAX_VCollection()
{
    // The wrappers go first: they point at host objects that the collection owns.
    descriptors_.clear();
    host_->Release();
}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
    AAX_IHostEffectDescriptor* hostDescriptor = host_->NewDescriptor();
    if (hostDescriptor == nullptr)
        return nullptr;
    // If this allocation throws, nothing leaks, since the host's collection owns hostDescriptor.
    descriptors_.push_back(std::make_unique<AAX_VEffectDescriptor>(hostDescriptor));
    return descriptors_.back().get();
}

AAX_Result AAX_VCollection::AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor)
{
    // The cast gives null for a null descriptor or one of another class; the host then receives
    // null and its result is returned.
    auto* ours = dynamic_cast<AAX_VEffectDescriptor*>(descriptor);
    return host_->AddEffect(effectId, ours != nullptr ? ours->HostDescriptor() : nullptr);
}

AAX_Result AAX_VCollection::SetManufacturerName(const char* name) { return host_->SetManufacturerName(name); }
AAX_Result AAX_VCollection::AddPackageName(const char* name) { return host_->AddPackageName(name); }
AAX_Result AAX_VCollection::SetPackageVersion(std::uint32_t version) { return host_->SetPackageVersion(version); }
