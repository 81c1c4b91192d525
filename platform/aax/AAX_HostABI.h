// The binary interface between an AAX host and a plug-in library, as this
// project's host stand-in and AAX Library stand-in speak it. Plain abstract
// classes (vtable order is the ABI) and plain structs; nothing of the C++
// library and no exception crosses it. Unless a method says otherwise, the
// object that hands out a pointer owns it and keeps it valid for as long as
// the object that handed it out lives.
#pragma once

#include <cstdint>

#include "platform/abi.h"

using AAX_Result = std::int32_t;
using AAX_CTypeID = std::uint32_t;
using AAX_CPropertyID = std::uint32_t;
using AAX_CPropertyValue = std::int32_t;
using AAX_CFieldIndex = std::int32_t;
using AAX_CProcPtrID = std::int32_t;
using AAX_CSampleRate = double;

// Result codes: 0 for success, negative from -20001 downward for errors.
enum AAX_EError : AAX_Result {
    AAX_SUCCESS = 0,
    AAX_ERROR_INVALID_PARAMETER_ID = -20001,
    AAX_ERROR_INVALID_STRING_CONVERSION = -20002,
    AAX_ERROR_INVALID_METER_INDEX = -20003,
    AAX_ERROR_NULL_OBJECT = -20004,
    AAX_ERROR_OLDER_VERSION = -20005,
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    AAX_ERROR_INVALID_CHUNK_ID = -20007,
    AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
    AAX_ERROR_UNIMPLEMENTED = -20009,
    AAX_ERROR_INVALID_PARAMETER_INDEX = -20010,
    AAX_ERROR_NOT_INITIALIZED = -20011,
    AAX_ERROR_ACF_ERROR = -20012,
    AAX_ERROR_INVALID_METER_TYPE = -20013,
    AAX_ERROR_CONTEXT_ALREADY_HAS_METERS = -20014,
    AAX_ERROR_NULL_COMPONENT = -20015,
    AAX_ERROR_PORT_ID_OUT_OF_RANGE = -20016,
    AAX_ERROR_FIELD_TYPE_DOES_NOT_SUPPORT_DIRECT_ACCESS = -20017,
    AAX_ERROR_DIRECT_ACCESS_OUT_OF_BOUNDS = -20018,
    AAX_ERROR_FIFO_FULL = -20019,
    AAX_ERROR_INITIALIZING_PACKET_STREAM_THREAD = -20020,
    AAX_ERROR_POST_PACKET_FAILED = -20021,
    AAX_ERROR_INVALID_ARGUMENT = -20022,
    AAX_ERROR_UNKNOWN_EXCEPTION = -20023,
    AAX_ERROR_NO_COMPONENTS = -20024,
    AAX_ERROR_PLUGIN_NOT_AUTHORIZED = -20025,
    AAX_ERROR_DUPLICATE_EFFECT_ID = -20026,
    AAX_ERROR_DUPLICATE_TYPE_ID = -20027,
    AAX_ERROR_EMPTY_EFFECT_NAME = -20028,
    AAX_ERROR_UNKNOWN_PLUGIN = -20029,
    AAX_ERROR_PROPERTY_UNDEFINED = -20030,
    AAX_ERROR_INVALID_PATH = -20031,
    AAX_ERROR_UNKNOWN_ID = -20032,
    AAX_ERROR_MALFORMED_CHUNK = -20033,
    AAX_ERROR_NO_INTERFACE = -20034, // the object does not offer the queried interface
};

// A 16-byte interface ID of this ABI.
struct AAX_IID {
    std::uint8_t bytes[16];
};
inline bool operator==(const AAX_IID& a, const AAX_IID& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.bytes[i] != b.bytes[i])
            return false;
    return true;
}

// Reference-counted root of the ABI's objects. QueryInterface sets *out to
// the interface with one reference added, or to null and returns
// AAX_ERROR_NO_INTERFACE.
class AAX_IACFUnknown {
public:
    virtual AAX_Result QueryInterface(const AAX_IID& iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~AAX_IACFUnknown() = default;
};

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

// Notification types of NotificationReceived.
enum AAX_ENotificationEvent : AAX_CTypeID {
    // The host's signal latency for the instance changed; read it back with
    // AAX_IHostController::GetSignalLatency. 'AXsl'.
    AAX_eNotificationEvent_SignalLatencyChanged = 0x4158736Cu,
};

// ---------------------------------------------------------------------------
// Registration: objects the host hands to the plug-in library. Texts passed
// to them are valid for the call only: the host copies what it keeps.

// A property map: property ID to value.
class AAX_IHostPropertyMap {
public:
    virtual AAX_Result AddProperty(AAX_CPropertyID id, AAX_CPropertyValue value) = 0;

protected:
    ~AAX_IHostPropertyMap() = default;
};

// One block of the audio callback's instances: each element points to the
// instance's context, an array of field pointers indexed by field number.
// Called on the host's real-time thread.
using AAX_CProcessProc = void(AAX_CALLBACK*)(void* const instancesBegin[], const void* instancesEnd);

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

// ---------------------------------------------------------------------------
// Instances.

struct AAX_CMidiPacket {
    std::uint32_t mTimestamp; // sample offset in the block
    std::uint32_t mLength;    // bytes used of mData
    std::uint8_t mData[4];
    std::uint8_t mIsImmediate;
};

struct AAX_CMidiStream {
    std::uint32_t mBufferSize; // packets in mBuffer
    AAX_CMidiPacket* mBuffer;
};

// A MIDI node of one instance, owned by the host for the instance's life.
// Input nodes: GetNodeBuffer gives this block's packets. Output nodes:
// PostMIDIPacket hands one packet to the host. Real-time thread.
class AAX_IMIDINode {
public:
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) = 0;

protected:
    ~AAX_IMIDINode() = default;
};

// The host's side of one instance, given to AAX_IEffectParameters::Initialize
// and valid until Uninitialize returns.
class AAX_IHostController : public AAX_IACFUnknown {
public:
    virtual AAX_Result GetEffectID(char* buffer, std::int32_t bufferSize) = 0;
    virtual AAX_Result GetSampleRate(AAX_CSampleRate* sampleRate) = 0;
    virtual AAX_Result GetMaxBufferLength(std::int32_t* samples) = 0;
    virtual AAX_Result GetSignalLatency(std::int32_t* samples) = 0;
    virtual AAX_Result SetSignalLatency(std::int32_t samples) = 0;

protected:
    ~AAX_IHostController() = default;
};

// The plug-in's parameter object of one instance, made by the procedure
// kAAX_ProcPtrID_Create_EffectParameters with one reference for the host.
// Host order: Initialize, ResetFieldData for the private data field, audio
// callbacks and notifications, Uninitialize, Release.
class AAX_IEffectParameters : public AAX_IACFUnknown {
public:
    virtual AAX_Result Initialize(AAX_IHostController* controller) = 0;
    virtual AAX_Result Uninitialize() = 0;
    // Fills the private data block of field (as the audio callback will see it).
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t dataSize) = 0;
    virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t dataSize) = 0;

protected:
    ~AAX_IEffectParameters() = default;
};

// The plug-in's editor object, made by kAAX_ProcPtrID_Create_EffectGUI.
class AAX_IEffectGUI : public AAX_IACFUnknown {
public:
    virtual AAX_Result GetViewSize(std::int32_t* width, std::int32_t* height) = 0;

protected:
    ~AAX_IEffectGUI() = default;
};

using AAX_CCreateEffectParametersProc = AAX_IEffectParameters*(AAX_CALLBACK*)();
using AAX_CCreateEffectGUIProc = AAX_IEffectGUI*(AAX_CALLBACK*)();

// Interface IDs.
inline constexpr AAX_IID IID_AAX_IACFUnknown{{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr AAX_IID IID_AAX_IHostCollection{{0x41, 0x58, 0x48, 0x43, 0x6F, 0x6C, 0x6C, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x03}};
inline constexpr AAX_IID IID_AAX_IHostServices{{0x41, 0x58, 0x48, 0x53, 0x72, 0x76, 0x63, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x04}};
inline constexpr AAX_IID IID_AAX_IACFPluginRegistration{{0x41, 0x58, 0x50, 0x52, 0x65, 0x67, 0x69, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x05}};
inline constexpr AAX_IID IID_AAX_IHostController{{0x41, 0x58, 0x48, 0x43, 0x74, 0x72, 0x6C, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x06}};
inline constexpr AAX_IID IID_AAX_IEffectParameters{{0x41, 0x58, 0x45, 0x50, 0x61, 0x72, 0x6D, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x07}};
inline constexpr AAX_IID IID_AAX_IEffectGUI{{0x41, 0x58, 0x45, 0x47, 0x55, 0x49, 0x00, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x08}};

// ---------------------------------------------------------------------------
// The library's exported entry points (implemented by the AAX Library). Each
// catches every exception and returns a result code. Host's thread; the
// host serialises them.

// Counts the module up (shared with InitDll); the first count runs the
// module initialisers. Keeps the host's services (when host offers them)
// until ACFShutdown. AAX_ERROR_ACF_ERROR when an initialiser fails.
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFStartup(AAX_IACFUnknown* host);
// Counts the module down (shared with ExitDll); zero runs the terminators.
// Drops the host's services. AAX_ERROR_NOT_INITIALIZED when the count was
// already zero.
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFShutdown(AAX_IACFUnknown* host);
// Describes the plug-in's effects into the host's collection (queried from
// host) and, on success, sets *outRegistration to the collection's
// IID_AAX_IACFPluginRegistration interface (one reference for the host).
// *outRegistration is null on failure. Failure values: the failed result of
// the description pass, AAX_ERROR_NULL_OBJECT for a null outRegistration,
// a host without a collection or a collection without the registration
// interface, AAX_ERROR_UNKNOWN_EXCEPTION for any other fault; each failure
// is traced to the host's services as "AAXRegisterPlugin exception caught: %s".
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFRegisterPlugin(AAX_IACFUnknown* host, AAX_IACFUnknown** outRegistration);
// No separate components are registered: sets *out to null and returns
// AAX_ERROR_UNIMPLEMENTED.
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFRegisterComponent(AAX_IACFUnknown* host, std::uint32_t index, AAX_IACFUnknown** out);
// No class factories are offered: sets *out to null and returns
// AAX_ERROR_UNIMPLEMENTED.
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFGetClassFactory(AAX_IACFUnknown* host, const AAX_IID* classId, const AAX_IID* iid, void** out);
// AAX_SUCCESS when the library may be unloaded (no object that it made for
// the host is alive), else AAX_ERROR_ACF_ERROR.
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFCanUnloadNow(AAX_IACFUnknown* host);
// Writes the SDK version this library was built against
// (kAAX_LibraryVersion); AAX_ERROR_NULL_OBJECT for a null outVersion.
inline constexpr std::uint64_t kAAX_LibraryVersion = 0x0001000000000000ull; // 1.0 of this ABI
HALVO_EXPORT AAX_Result AAX_CALLBACK ACFGetSDKVersion(std::uint64_t* outVersion);
