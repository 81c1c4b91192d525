// The live-object count behind ACFCanUnloadNow.
#include "platform/aax/AAX_LiveObjects.h"

#include <atomic>

namespace {
// Static initialization to zero means objects may count themselves up even while other globals are
// still being constructed.
std::atomic<int> gLiveObjects{0};
}

void AAX_ObjectCreated() noexcept { gLiveObjects.fetch_add(1, std::memory_order_relaxed); }
// The release half pairs with the acquire load in AAX_LiveObjectCount: a thread that reads zero
// also sees what the destroying threads wrote before counting down.
void AAX_ObjectDestroyed() noexcept { gLiveObjects.fetch_sub(1, std::memory_order_acq_rel); }
int AAX_LiveObjectCount() noexcept { return gLiveObjects.load(std::memory_order_acquire); }
