// The engine's plug-in objects as the factory sees them: a creation
// function per kind. The classes themselves stay inside their source files.
#pragma once

#include "platform/vst3/pluginterfaces/base/funknown.h"

namespace engine {

enum class ProcessorKind { instrument, effect };

// A new processor (component and audio processor) of the given kind with one
// reference, owned by the caller; null when out of memory. Any thread.
Steinberg::FUnknown* createProcessor(ProcessorKind kind) noexcept;

// A new edit controller with one reference, owned by the caller; null when
// out of memory. Any thread.
Steinberg::FUnknown* createController() noexcept;

} // namespace engine
