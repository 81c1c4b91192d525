// The creation functions that registration hands to the host: one
// parameter-object creator per effect index 0 to 15 (procedure ID 0) and the
// editor creator (procedure ID 1).
#pragma once

#include "platform/aax/AAX_HostInstances.h"

// Creates the parameter object of effect index N with one reference for
// the host, or null when no instance can be made. Host's thread.
template <int N>
AAX_IEffectParameters* AAX_CALLBACK NewParametersForEffect() noexcept;

// The creator for an effect index; null for an index outside 0..15.
AAX_CCreateEffectParametersProc ParametersCreatorForEffect(int index);

// Creates the editor object with one reference for the host; null on failure.
AAX_IEffectGUI* AAX_CALLBACK NewEffectGUI() noexcept;

// Made by the creators above; defined with the wrapper's instance side.
AAX_IEffectParameters* CreateParametersForEffect(int index) noexcept;
AAX_IEffectGUI* CreateEffectGUI() noexcept;
