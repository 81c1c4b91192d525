// A component (the audio callback with its context layout and properties)
// as the plug-in's code describes it at registration.
#pragma once

#include "platform/aax/AAX_HostRegistration.h"
#include "platform/aax/AAX_IPropertyMap.h"

class AAX_IComponentDescriptor {
public:
    virtual ~AAX_IComponentDescriptor() = default;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t size, std::int32_t options) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, std::int32_t nodeType, const char* name, std::uint32_t channelMask) = 0;
    virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, std::int32_t stemFormat, const char* name) = 0;
    virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIds, std::uint32_t meterCount) = 0;
    // A new empty map owned by this descriptor; null when the host gives none.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProc(AAX_CProcessProc proc, AAX_IPropertyMap* properties) = 0;
};
