// The collection of effects that the plug-in's description pass fills at
// registration, and the package's names and version.
#pragma once

#include "platform/aax/AAX_HostTypes.h"
#include "platform/aax/AAX_IEffectDescriptor.h"

class AAX_ICollection {
public:
    virtual ~AAX_ICollection() = default;
    // A new effect descriptor owned by the collection; null when the host
    // gives none.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(std::uint32_t version) = 0;
};
