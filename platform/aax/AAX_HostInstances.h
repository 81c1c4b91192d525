// What the host and one instance of an effect exchange once the instance is
// made: the creation procedures, the audio callback, MIDI packets and nodes,
// the host's controller and the plug-in's parameter and editor objects. The
// plug-in's methods here are noexcept; the host's objects are the host's own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/aax/AAX_HostTypes.h"

// Notification types of NotificationReceived.
enum AAX_ENotificationEvent : AAX_CTypeID {
    // The host's signal latency for the instance changed; read it back with
    // AAX_IHostController::GetSignalLatency. 'AXsl'.
    AAX_eNotificationEvent_SignalLatencyChanged = 0x4158736Cu,
};

// One block of the audio callback's instances: each element points to the
// instance's context, an array of field pointers indexed by field number
// (what each field points to: AAX_IHostComponentDescriptor).
// Called on the host's real-time thread; the plug-in's callback is noexcept,
// the type carries none (as with the entry points' types).
using AAX_CProcessProc = void(AAX_CALLBACK*)(void* const instancesBegin[], const void* instancesEnd);

struct AAX_CMidiPacket {
    std::uint32_t mTimestamp; // sample offset in the block
    std::uint32_t mLength;    // bytes used of mData
    std::uint8_t mData[4];
    std::uint8_t mIsImmediate;
};
// Two uint32s, five bytes, padded to 16.
static_assert(sizeof(AAX_CMidiPacket) == 16, "AAX_CMidiPacket layout");
static_assert(offsetof(AAX_CMidiPacket, mLength) == 4, "AAX_CMidiPacket layout");
static_assert(offsetof(AAX_CMidiPacket, mData) == 8, "AAX_CMidiPacket layout");
static_assert(offsetof(AAX_CMidiPacket, mIsImmediate) == 12, "AAX_CMidiPacket layout");

struct AAX_CMidiStream {
    std::uint32_t mBufferSize; // packets in mBuffer
    AAX_CMidiPacket* mBuffer;
};
// One uint32 padded to 8, then the pointer.
static_assert(sizeof(AAX_CMidiStream) == 16, "AAX_CMidiStream layout");
static_assert(offsetof(AAX_CMidiStream, mBuffer) == 8, "AAX_CMidiStream layout");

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
    virtual AAX_Result Initialize(AAX_IHostController* controller) noexcept = 0;
    virtual AAX_Result Uninitialize() noexcept = 0;
    // Fills the private data block of field (as the audio callback will see it).
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t dataSize) noexcept = 0;
    virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t dataSize) noexcept = 0;

protected:
    ~AAX_IEffectParameters() = default;
};

// The plug-in's editor object, made by kAAX_ProcPtrID_Create_EffectGUI.
class AAX_IEffectGUI : public AAX_IACFUnknown {
public:
    virtual AAX_Result GetViewSize(std::int32_t* width, std::int32_t* height) noexcept = 0;

protected:
    ~AAX_IEffectGUI() = default;
};

// The creation procedures that registration hands to the host: each makes
// its object with one reference for the host, or returns null. Host's
// thread. The plug-in's procedures are noexcept; the types carry none.
using AAX_CCreateEffectParametersProc = AAX_IEffectParameters*(AAX_CALLBACK*)();
using AAX_CCreateEffectGUIProc = AAX_IEffectGUI*(AAX_CALLBACK*)();

inline constexpr AAX_IID IID_AAX_IHostController{{0x41, 0x58, 0x48, 0x43, 0x74, 0x72, 0x6C, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x06}};
inline constexpr AAX_IID IID_AAX_IEffectParameters{{0x41, 0x58, 0x45, 0x50, 0x61, 0x72, 0x6D, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x07}};
inline constexpr AAX_IID IID_AAX_IEffectGUI{{0x41, 0x58, 0x45, 0x47, 0x55, 0x49, 0x00, 0x01, 0x9E, 0x2B, 0x44, 0x17, 0x8C, 0x5D, 0x21, 0x08}};
