// The common ground of the binary interface between an AAX host and a
// plug-in library, as this project's host stand-in and AAX Library stand-in
// speak it: integer types, result codes, the 16-byte interface ID and
// AAX_IACFUnknown, the root of the ABI's objects.
// Across the whole ABI: plain abstract classes (vtable order is the ABI) and
// plain structs; nothing of the C++ library and no exception crosses it.
// Unless a method says otherwise, the object that hands out a pointer owns it
// and keeps it valid for as long as the object that handed it out lives.
#pragma once

#include <cstddef>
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
static_assert(sizeof(AAX_IID) == 16, "AAX_IID is exactly the 16 ID bytes");
static_assert(offsetof(AAX_IID, bytes) == 0, "AAX_IID layout");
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

inline constexpr AAX_IID IID_AAX_IACFUnknown{{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
