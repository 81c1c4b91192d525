// Class IDs of the stand-in sound engine's four classes. The two processor
// IDs are the build settings the product looks for; the controller IDs are
// the engine's own and reach a host only through getControllerClassId.
#pragma once

#include "platform/vst3/pluginterfaces/base/funknown.h"
#include "shell/class_ids.h"

namespace engine {

inline constexpr Steinberg::FUID kInstrumentProcessorId{HALVO2_INSTRUMENT_PROCESSOR_UID};
// {4D790065-B38C-43BE-8A81-F471CFB1ACF3}
inline constexpr Steinberg::FUID kInstrumentControllerId{0x4D790065, 0xB38C43BE, 0x8A81F471, 0xCFB1ACF3};
inline constexpr Steinberg::FUID kFxProcessorId{HALVO2_FX_PROCESSOR_UID};
// {AC6CD698-EBD4-45E3-BC09-04D06B451C23}
inline constexpr Steinberg::FUID kFxControllerId{0xAC6CD698, 0xEBD445E3, 0xBC0904D0, 0x6B451C23};

} // namespace engine
