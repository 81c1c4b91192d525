// AAX_IEffectDescriptor over an effect descriptor of the host. Owns the
// component and property-map wrappers it hands out, nothing of the host's.
#pragma once

#include <memory>
#include <vector>

#include "platform/aax/AAX_IEffectDescriptor.h"
#include "platform/aax/AAX_VComponentDescriptor.h"
#include "platform/aax/AAX_VPropertyMap.h"

// Gives the plug-in's code one effect to describe while the host holds the real descriptor.
// AAX_VCollection creates it, keeps it and, in AddEffect, passes on the pointer from
// HostDescriptor. Wrappers made here die with it, so their pointers must not be used after the
// collection is gone.
class AAX_VEffectDescriptor final : public AAX_IEffectDescriptor {
public:
    explicit AAX_VEffectDescriptor(AAX_IHostEffectDescriptor* hostDescriptor) : host_(hostDescriptor) {}

    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_Result AddName(const char* name) override;
    AAX_Result AddCategory(std::uint32_t categoryFlags) override;
    AAX_Result AddProcPtr(void* fn, AAX_CProcPtrID procId) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddResourceInfo(std::int32_t resourceType, const char* info) override;
    AAX_Result AddMeterDescription(AAX_CTypeID meterId, const char* name, AAX_IPropertyMap* properties) override;

    AAX_IHostEffectDescriptor* HostDescriptor() const { return host_; }

private:
    // Borrowed from the host's collection, which must therefore stay referenced while this object
    // is in use.
    AAX_IHostEffectDescriptor* host_;
    // Filled by NewComponentDescriptor, so it also keeps components that were never passed to
    // AddComponent.
    std::vector<std::unique_ptr<AAX_VComponentDescriptor>> components_;
    std::vector<std::unique_ptr<AAX_VPropertyMap>> maps_;
};
