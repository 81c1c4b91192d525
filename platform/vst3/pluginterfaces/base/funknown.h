// VST3 base types: integer types, result codes, 16-byte IDs (TUID and the
// FUID object) and FUnknown, the root of every VST3 interface. The binary
// layout is that of the VST3 ABI: modules built elsewhere must interoperate.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/abi.h"

namespace Steinberg {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using tresult = int32;
using FIDString = const char8*;
using TUID = char[16];
using String128 = char16[128];

#if defined(_WIN32)
// COM's values.
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002L);
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057L);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001L);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005L);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFL);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000EL);
#else
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif

// A 16-byte class or interface ID. Built from the four 32-bit words of its
// GUID text {l1-l2hi-l2lo-l3-l4}; on Windows the bytes are in COM order (l1,
// then the two halves of l2, little-endian; l3 and l4 big-endian), elsewhere
// all four words are big-endian. Constant-initialisable, no destructor.
class FUID {
public:
    constexpr FUID() : data_{} {}
    constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) : data_{}
    {
#if defined(_WIN32)
        put(0, l1, true, 4);
        put(4, l2 >> 16, true, 2);
        put(6, l2 & 0xFFFFu, true, 2);
#else
        put(0, l1, false, 4);
        put(4, l2, false, 4);
#endif
        put(8, l3, false, 4);
        put(12, l4, false, 4);
    }

    static FUID fromTUID(const TUID id)
    {
        FUID f;
        std::memcpy(f.data_, id, sizeof f.data_);
        return f;
    }

    // The 16 bytes as they stand in the object.
    constexpr const char8* data() const { return data_; }
    void toTUID(TUID out) const { std::memcpy(out, data_, sizeof data_); }
    bool isValid() const
    {
        for (char8 c : data_)
            if (c != 0)
                return true;
        return false;
    }
    bool equals(const TUID id) const { return std::memcmp(data_, id, sizeof data_) == 0; }
    friend bool operator==(const FUID& a, const FUID& b) { return a.equals(b.data_); }
    friend bool operator!=(const FUID& a, const FUID& b) { return !(a == b); }

private:
    constexpr void put(int at, uint32 value, bool littleEndian, int width)
    {
        for (int i = 0; i < width; ++i) {
            const int shift = littleEndian ? 8 * i : 8 * (width - 1 - i);
            data_[at + i] = static_cast<char8>(static_cast<uint8>((value >> shift) & 0xFFu));
        }
    }

    char8 data_[16];
};
static_assert(sizeof(FUID) == 16, "FUID is exactly the 16 ID bytes");

// The root interface. Vtable order is the ABI: findInterface (queryInterface),
// addReference (addRef), releaseReference (release).
class FUnknown {
public:
    // Any thread. Sets *obj to the interface iid with one reference added and
    // returns kResultOk, or sets *obj to null and returns kNoInterface.
    virtual tresult PLUGIN_API findInterface(const TUID iid, void** obj) = 0;
    // Any thread. Reference counting; each returns the new count.
    virtual uint32 PLUGIN_API addReference() = 0;
    virtual uint32 PLUGIN_API releaseReference() = 0;

    static constexpr FUID iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};

protected:
    ~FUnknown() = default;
};

} // namespace Steinberg
