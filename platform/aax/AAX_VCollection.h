// AAX_ICollection over the host's collection, which it queries from the
// host object. Holds one reference on the host's collection for its life
// and owns the descriptor wrappers it hands out.
#pragma once

#include <memory>
#include <vector>

#include "platform/aax/AAX_HostRegistration.h"
#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/AAX_VEffectDescriptor.h"

class AAX_VCollection final : public AAX_ICollection {
public:
    // Throws AAX::Exception::ResultError(AAX_ERROR_NULL_OBJECT) when host is
    // null or offers no IID_AAX_IHostCollection.
    explicit AAX_VCollection(AAX_IACFUnknown* host);
    ~AAX_VCollection() override;
    AAX_VCollection(const AAX_VCollection&) = delete;
    AAX_VCollection& operator=(const AAX_VCollection&) = delete;

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_Result SetPackageVersion(std::uint32_t version) override;

    AAX_IHostCollection* HostCollection() const { return host_; }

private:
    AAX_IHostCollection* host_ = nullptr;
    std::vector<std::unique_ptr<AAX_VEffectDescriptor>> descriptors_;
};
