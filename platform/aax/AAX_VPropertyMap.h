// AAX_IPropertyMap over a property map of the host. Owns nothing of the
// host's: the host's map belongs to the host descriptor that made it.
#pragma once

#include "platform/aax/AAX_IPropertyMap.h"

class AAX_VPropertyMap final : public AAX_IPropertyMap {
public:
    explicit AAX_VPropertyMap(AAX_IHostPropertyMap* hostMap) : hostMap_(hostMap) {}
    AAX_Result AddProperty(AAX_CPropertyID id, AAX_CPropertyValue value) override;

    AAX_IHostPropertyMap* HostPropertyMap() const { return hostMap_; }
    // The host's map behind a map of this library; null for null or for a
    // map of another implementation.
    static AAX_IHostPropertyMap* HostMapOf(AAX_IPropertyMap* map);

private:
    AAX_IHostPropertyMap* hostMap_;
};
