// The host's side of registration: the collection that the host object
// offers, with its effect and component descriptors and property maps, the
// values these take, and the host's services (failed-assertion reports and
// traces). Texts passed to these objects are valid for the call only: the
// host copies what it keeps.
#pragma once

#include <cstdint>

#include "platform/aax/AAX_HostInstances.h"
#include "platform/aax/AAX_HostTypes.h"

// Component properties (AAX_CPropertyID) that the wrapper sets.
enum AAX_EProperty : AAX_CPropertyID {
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_PlugInID_AudioSuite = 14,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_LatencyContribution = 56,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_SupportsSideChainInput = 116,
    AAX_eProperty_Meter_Orientation = 200,
    AAX_eProperty_Meter_Type = 201,
};

// Stem formats: the format's index in the high 16 bits, its channel count
// in the low 16 bits. There is one for 1 to 10 and for 16 channels.
constexpr std::int32_t AAX_StemFormat(std::int32_t index, std::int32_t channels)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(index) << 16) | static_cast<std::uint32_t>(channels & 0xFFFF));
}
enum AAX_EStemFormat : std::int32_t {
    AAX_eStemFormat_Mono = AAX_StemFormat(0, 1),
    AAX_eStemFormat_Stereo = AAX_StemFormat(1, 2),
    AAX_eStemFormat_LCR = AAX_StemFormat(2, 3),
    AAX_eStemFormat_Quad = AAX_StemFormat(4, 4),
    AAX_eStemFormat_5_0 = AAX_StemFormat(5, 5),
    AAX_eStemFormat_5_1 = AAX_StemFormat(6, 6),
    AAX_eStemFormat_6_1 = AAX_StemFormat(8, 7),
    AAX_eStemFormat_7_1_DTS = AAX_StemFormat(10, 8),
    AAX_eStemFormat_7_0_2 = AAX_StemFormat(14, 9),
    AAX_eStemFormat_7_1_2 = AAX_StemFormat(13, 10),
    AAX_eStemFormat_Ambi_3_ACN = AAX_StemFormat(17, 16),
    AAX_eStemFormat_None = AAX_StemFormat(0xFFFF, 0),
};
constexpr std::int32_t AAX_StemFormatChannelCount(std::int32_t stemFormat) { return stemFormat & 0xFFFF; }

// Plug-in category flags (AddCategory).
enum AAX_EPlugInCategory : std::uint32_t {
    AAX_ePlugInCategory_None = 0x0,
    AAX_ePlugInCategory_EQ = 0x1,
    AAX_ePlugInCategory_Dynamics = 0x2,
    AAX_ePlugInCategory_PitchShift = 0x4,
    AAX_ePlugInCategory_Reverb = 0x8,
    AAX_ePlugInCategory_Delay = 0x10,
    AAX_ePlugInCategory_Modulation = 0x20,
    AAX_ePlugInCategory_Harmonic = 0x40,
    AAX_ePlugInCategory_NoiseReduction = 0x80,
    AAX_ePlugInCategory_Dither = 0x100,
    AAX_ePlugInCategory_SoundField = 0x200,
    AAX_ePlugInCategory_HWGenerators = 0x400,
    AAX_ePlugInCategory_SWGenerators = 0x800,
};

// Procedure IDs of AddProcPtr.
enum AAX_EProcPtrID : AAX_CProcPtrID {
    kAAX_ProcPtrID_Create_EffectParameters = 0, // AAX_CCreateEffectParametersProc
    kAAX_ProcPtrID_Create_EffectGUI = 1,        // AAX_CCreateEffectGUIProc
};

// MIDI node types of AddMIDINode.
enum AAX_EMIDINodeType : std::int32_t {
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
};

// Resource information types of AddResourceInfo.
enum AAX_EResourceType : std::int32_t { AAX_eResourceType_PageTable = 1 };

// A property map: property ID to value.
class AAX_IHostPropertyMap {
public:
    virtual AAX_Result AddProperty(AAX_CPropertyID id, AAX_CPropertyValue value) = 0;

protected:
    ~AAX_IHostPropertyMap() = default;
};

// What one context field points to, by the descriptor call that added it:
// AddPrivateData      -> the instance's private data block of the given size
//                        (the host fills it through ResetFieldData)
// AddAudioBufferLength-> const int32_t*: the block's sample count
// AddAudioIn          -> float* const*: the input channels (as many as the
//                        input stem format has)
// AddAudioOut         -> float* const*: the output channels, the main output
//                        first, then every aux output stem in order
// AddSideChainIn      -> float* const*: the one side-chain channel
// AddMIDINode         -> AAX_IMIDINode*
// AddAuxOutputStem    -> const int32_t*: the stem's channel count (its audio
//                        is in the AddAudioOut field)
// AddMeters           -> float* const*: one value per meter, written by the
//                        plug-in
class AAX_IHostComponentDescriptor {
public:
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t size, std::int32_t options) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, std::int32_t nodeType, const char* name, std::uint32_t channelMask) = 0;
    virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, std::int32_t stemFormat, const char* name) = 0;
    virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIds, std::uint32_t meterCount) = 0;
    // A new empty property map owned by the descriptor; null on failure.
    virtual AAX_IHostPropertyMap* NewPropertyMap() = 0;
    // Registers the audio callback with the component's properties.
    virtual AAX_Result AddProcessProc(AAX_CProcessProc proc, AAX_IHostPropertyMap* properties) = 0;

protected:
    ~AAX_IHostComponentDescriptor() = default;
};

class AAX_IHostEffectDescriptor {
public:
    // A new component descriptor owned by this descriptor; null on failure.
    virtual AAX_IHostComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IHostComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(std::uint32_t categoryFlags) = 0;
    // fn is a plain function pointer of the kind that procId names (may be
    // null: the host then cannot use that procedure).
    virtual AAX_Result AddProcPtr(void* fn, AAX_CProcPtrID procId) = 0;
    // A new empty property map owned by this descriptor; null on failure.
    virtual AAX_IHostPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddResourceInfo(std::int32_t resourceType, const char* info) = 0;
    virtual AAX_Result AddMeterDescription(AAX_CTypeID meterId, const char* name, AAX_IHostPropertyMap* properties) = 0;

protected:
    ~AAX_IHostEffectDescriptor() = default;
};

// The host's collection, reached by QueryInterface(IID_AAX_IHostCollection)
// on the host object given to ACFRegisterPlugin.
class AAX_IHostCollection : public AAX_IACFUnknown {
public:
    // A new effect descriptor owned by the collection; null on failure.
    virtual AAX_IHostEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectId, AAX_IHostEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(std::uint32_t version) = 0;

protected:
    ~AAX_IHostCollection() = default;
};

// Priorities of AAX_IHostServices::Trace, most urgent first.
enum AAX_ETracePriority : std::int32_t {
    AAX_eTracePriority_Critical = 0,
    AAX_eTracePriority_High = 1,
    AAX_eTracePriority_Normal = 2,
    AAX_eTracePriority_Low = 3,
};

// Host services, reached by QueryInterface(IID_AAX_IHostServices) on the
// host object; a host may offer none.
class AAX_IHostServices : public AAX_IACFUnknown {
public:
    virtual AAX_Result HandleAssertFailure(const char* file, std::int32_t line, const char* note) = 0;
    virtual AAX_Result Trace(std::int32_t priority, const char* message) = 0;

protected:
    ~AAX_IHostServices() = default;
};

inline constexpr AAX_IID IID_AAX_IHostCollection{{0x41, 0x58, 0x48, 0x43, 0x6F, 0x6C, 0x6C, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x03}};
inline constexpr AAX_IID IID_AAX_IHostServices{{0x41, 0x58, 0x48, 0x53, 0x72, 0x76, 0x63, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x04}};
// The collection's interface that ACFRegisterPlugin hands back to the host.
inline constexpr AAX_IID IID_AAX_IACFPluginRegistration{{0x41, 0x58, 0x50, 0x52, 0x65, 0x67, 0x69, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x05}};
