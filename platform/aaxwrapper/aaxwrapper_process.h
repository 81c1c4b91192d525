// The wrapper's audio callback: the one process procedure that registration
// gives the host for every component, and that hands each instance's
// context to the instance's AAXWrapper::process.
#pragma once

#include "platform/aax/AAX_HostInstances.h"

// Runs AAXWrapper::process for every context from instancesBegin up to
// instancesEnd whose private data holds a wrapper, and passes over the
// others; does nothing when either pointer is null. The host owns the
// contexts. Host's real-time thread.
void AAX_CALLBACK AAXWrapper_ProcessProc(void* const instancesBegin[], const void* instancesEnd) noexcept;
