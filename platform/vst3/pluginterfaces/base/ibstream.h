// Byte stream used for component and controller state.
#pragma once

#include "platform/vst3/pluginterfaces/base/funknown.h"

namespace Steinberg {

class IBStream : public FUnknown {
public:
    enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur, kIBSeekEnd };
    // The thread of the call that hands the stream over, for that call only
    // (this project's wrapper hands over none: no state is kept). Each returns
    // kResultOk, or an error when nothing could be read, written or moved.
    virtual tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) = 0;
    virtual tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) = 0;
    virtual tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result = nullptr) = 0;
    virtual tresult PLUGIN_API tell(int64* pos) = 0;

    static constexpr FUID iid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};

protected:
    ~IBStream() = default;
};

} // namespace Steinberg
