// Property maps over the host's.
#include "platform/aax/AAX_VPropertyMap.h"

// Forwards properties unchanged to the host's map and finds that map again behind the library's
// interface.
AAX_Result AAX_VPropertyMap::AddProperty(AAX_CPropertyID id, AAX_CPropertyValue value)
{
    return hostMap_->AddProperty(id, value);
}

AAX_IHostPropertyMap* AAX_VPropertyMap::HostMapOf(AAX_IPropertyMap* map)
{
    // A null map also casts to null, so one test covers both cases.
    auto* ours = dynamic_cast<AAX_VPropertyMap*>(map);
    return ours != nullptr ? ours->HostPropertyMap() : nullptr;
}
