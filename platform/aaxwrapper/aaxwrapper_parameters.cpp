// Placeholder until the wrapper's instance side lands: no instance is made.
#include "platform/aaxwrapper/aaxwrapper_creators.h"
#include "platform/aaxwrapper/aaxwrapper_layout.h"

AAX_IEffectParameters* CreateParametersForEffect(int /*index*/) { return nullptr; }
AAX_IEffectGUI* CreateEffectGUI() { return nullptr; }
void AAX_CALLBACK AAXWrapper_ProcessProc(void* const /*instancesBegin*/[], const void* /*instancesEnd*/) {}
