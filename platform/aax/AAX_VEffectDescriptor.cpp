// Effect descriptors over the host's: every call is passed on, with this
// library's wrappers replaced by the host objects behind them.
#include "platform/aax/AAX_VEffectDescriptor.h"

// Describes one effect to the host by forwarding each call and returning the host's result. New
// components and property maps come from the host and are wrapped and kept here; when the
// plug-in's code passes one back, the host object behind it goes on instead. Creating a component
// does not add it: the caller fills it first and then passes it to AddComponent.
AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
    AAX_IHostComponentDescriptor* hostComponent = host_->NewComponentDescriptor();
    if (hostComponent == nullptr)
        return nullptr;
    components_.push_back(std::make_unique<AAX_VComponentDescriptor>(hostComponent));
    return components_.back().get();
}

AAX_Result AAX_VEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component)
{
    // Null or a component of another class becomes null here, and the host's answer to that is the
    // result.
    auto* ours = dynamic_cast<AAX_VComponentDescriptor*>(component);
    return host_->AddComponent(ours != nullptr ? ours->HostDescriptor() : nullptr);
}

AAX_Result AAX_VEffectDescriptor::AddName(const char* name) { return host_->AddName(name); }
AAX_Result AAX_VEffectDescriptor::AddCategory(std::uint32_t categoryFlags) { return host_->AddCategory(categoryFlags); }
AAX_Result AAX_VEffectDescriptor::AddProcPtr(void* fn, AAX_CProcPtrID procId) { return host_->AddProcPtr(fn, procId); }

AAX_IPropertyMap* AAX_VEffectDescriptor::NewPropertyMap()
{
    AAX_IHostPropertyMap* hostMap = host_->NewPropertyMap();
    if (hostMap == nullptr)
        return nullptr;
    // The wrapper is stored before its address is returned, so it lives as long as this
    // descriptor.
    maps_.push_back(std::make_unique<AAX_VPropertyMap>(hostMap));
    return maps_.back().get();
}

AAX_Result AAX_VEffectDescriptor::AddResourceInfo(std::int32_t resourceType, const char* info)
{
    return host_->AddResourceInfo(resourceType, info);
}

AAX_Result AAX_VEffectDescriptor::AddMeterDescription(AAX_CTypeID meterId, const char* name, AAX_IPropertyMap* properties)
{
    // The map should come from this library's NewPropertyMap, because HostMapOf has to find the
    // host's map behind it.
    return host_->AddMeterDescription(meterId, name, AAX_VPropertyMap::HostMapOf(properties));
}
