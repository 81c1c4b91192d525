// One effect as the plug-in's code describes it at registration: name,
// categories, components, procedures, resources and meters.
#pragma once

#include "platform/aax/AAX_HostRegistration.h"
#include "platform/aax/AAX_IComponentDescriptor.h"
#include "platform/aax/AAX_IPropertyMap.h"

class AAX_IEffectDescriptor {
public:
    virtual ~AAX_IEffectDescriptor() = default;
    // A new component descriptor owned by this descriptor; null when the
    // host gives none.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(std::uint32_t categoryFlags) = 0;
    virtual AAX_Result AddProcPtr(void* fn, AAX_CProcPtrID procId) = 0;
    // A new empty map owned by this descriptor; null when the host gives none.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddResourceInfo(std::int32_t resourceType, const char* info) = 0;
    virtual AAX_Result AddMeterDescription(AAX_CTypeID meterId, const char* name, AAX_IPropertyMap* properties) = 0;
};
