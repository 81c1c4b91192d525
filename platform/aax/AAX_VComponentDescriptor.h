// AAX_IComponentDescriptor over a component descriptor of the host. Owns
// the property-map wrappers it hands out, nothing of the host's.
#pragma once

#include <memory>
#include <vector>

#include "platform/aax/AAX_IComponentDescriptor.h"
#include "platform/aax/AAX_VPropertyMap.h"

// Stands between the plug-in's description code and one component descriptor of the host.
// AAX_VEffectDescriptor creates it around a host component and, in AddComponent, takes the host
// pointer back through HostDescriptor. It has to outlive the use of any map it handed out.
class AAX_VComponentDescriptor final : public AAX_IComponentDescriptor {
public:
    explicit AAX_VComponentDescriptor(AAX_IHostComponentDescriptor* hostDescriptor) : host_(hostDescriptor) {}

    AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t size, std::int32_t options) override;
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
    AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
    AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
    AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
    AAX_Result AddMIDINode(AAX_CFieldIndex field, std::int32_t nodeType, const char* name, std::uint32_t channelMask) override;
    AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, std::int32_t stemFormat, const char* name) override;
    AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIds, std::uint32_t meterCount) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddProcessProc(AAX_CProcessProc proc, AAX_IPropertyMap* properties) override;

    AAX_IHostComponentDescriptor* HostDescriptor() const { return host_; }

private:
    // Not owned and used without a null check; AAX_VEffectDescriptor constructs this class only
    // with a non-null pointer.
    AAX_IHostComponentDescriptor* host_;
    // Held by unique_ptr so that a growing vector does not move the wrappers whose addresses
    // callers already have.
    std::vector<std::unique_ptr<AAX_VPropertyMap>> maps_;
};
