// Placeholder until the wrapper's instance side lands: no instance is made.
#include "platform/aaxwrapper/aaxwrapper_creators.h"

AAX_IEffectParameters* CreateParametersForEffect(int /*index*/) { return nullptr; }
AAX_IEffectGUI* CreateEffectGUI() { return nullptr; }
