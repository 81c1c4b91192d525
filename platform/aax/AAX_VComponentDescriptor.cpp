// Component descriptors over the host's: every call is passed on unchanged.
#include "platform/aax/AAX_VComponentDescriptor.h"

// Hands each part of a component's description to the host descriptor and returns the host's
// result as it is, so the host alone decides which fields, sizes and formats are valid. Property
// maps are the exception to plain forwarding: NewPropertyMap wraps a host map for the plug-in's
// code, and AddProcessProc turns the wrapper back into the host's map.
AAX_Result AAX_VComponentDescriptor::AddPrivateData(AAX_CFieldIndex field, std::int32_t size, std::int32_t options)
{
    return host_->AddPrivateData(field, size, options);
}

AAX_Result AAX_VComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field) { return host_->AddAudioBufferLength(field); }
AAX_Result AAX_VComponentDescriptor::AddAudioIn(AAX_CFieldIndex field) { return host_->AddAudioIn(field); }
AAX_Result AAX_VComponentDescriptor::AddAudioOut(AAX_CFieldIndex field) { return host_->AddAudioOut(field); }
AAX_Result AAX_VComponentDescriptor::AddSideChainIn(AAX_CFieldIndex field) { return host_->AddSideChainIn(field); }

AAX_Result AAX_VComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, std::int32_t nodeType, const char* name,
                                                 std::uint32_t channelMask)
{
    return host_->AddMIDINode(field, nodeType, name, channelMask);
}

AAX_Result AAX_VComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex field, std::int32_t stemFormat, const char* name)
{
    return host_->AddAuxOutputStem(field, stemFormat, name);
}

AAX_Result AAX_VComponentDescriptor::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIds, std::uint32_t meterCount)
{
    // The array travels as a bare pointer, so meterIds must hold at least meterCount entries.
    return host_->AddMeters(field, meterIds, meterCount);
}

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap()
{
    AAX_IHostPropertyMap* hostMap = host_->NewPropertyMap();
    // No wrapper is made around null, so a caller has to test only the returned pointer.
    if (hostMap == nullptr)
        return nullptr;
    maps_.push_back(std::make_unique<AAX_VPropertyMap>(hostMap));
    return maps_.back().get();
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc(AAX_CProcessProc proc, AAX_IPropertyMap* properties)
{
    // The host knows nothing of the wrapper class, so it must get its own map here.
    return host_->AddProcessProc(proc, AAX_VPropertyMap::HostMapOf(properties));
}
