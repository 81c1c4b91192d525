// One acquire load, kept out of line (see acquire_load.h).
#include "bench/description/acquire_load.h"

#include <atomic>

namespace {

std::atomic<bool> gReady{true};

} // namespace

bool bench::LoadFlagAcquire() noexcept { return gReady.load(std::memory_order_acquire); }
