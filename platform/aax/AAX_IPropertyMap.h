// A property map as the plug-in's code sees it at registration: property ID
// to value, handed to the host with the audio callback or a meter.
#pragma once

#include "platform/aax/AAX_HostRegistration.h"

class AAX_IPropertyMap {
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty(AAX_CPropertyID id, AAX_CPropertyValue value) = 0;
};
