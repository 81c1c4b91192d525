// The wrapper's registration side: the walk over the plug-in description
// that declares every effect to the host's collection, one effect's
// description, its component, and the category words.
#pragma once

#include <cstdint>

#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/AAX_IComponentDescriptor.h"
#include "platform/aax/AAX_IEffectDescriptor.h"
#include "platform/aax/AAX_Registration.h" // GetEffectDescriptions, which this side defines
#include "shell/description.h"

// Walks the description's effects up to the entry with a null effectId,
// describes and adds each, then sets the manufacturer name, the package
// name(s) and the package version. Returns the result of the last entry
// that got a descriptor, AAX_ERROR_NULL_OBJECT when none did. Failed entries
// are reported to the host's services and left out. Host's thread.
// GetEffectDescriptions, the hook that AAXRegisterPlugin calls, is this walk.
AAX_Result DescribeEffects(AAX_ICollection* collection);

// Describes the effect at position index of the description into
// descriptor. AAX_ERROR_NULL_OBJECT when no component descriptor or no meter
// property map can be had, else AAX_SUCCESS; other failed calls are reported
// to the host's services.
AAX_Result DescribeEffect(AAX_IEffectDescriptor& descriptor, const AAXWrapper_PluginDescription& plugin,
                          const AAXWrapper_EffectDescription& effect, int index);

// The effect's context fields (numbered as AAXWrapper_ComputeLayout numbers
// them), its properties and the audio callback. Failed calls are reported.
void DescribeComponent(AAX_IComponentDescriptor& component, const AAXWrapper_PluginDescription& plugin,
                       const AAXWrapper_EffectDescription& effect);

// The OR of the flags of the category words found (case-sensitive
// substrings) in category; 0 for null or none.
std::uint32_t CategoryFlagsFromString(const char* category);
