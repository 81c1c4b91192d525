// The one field of an effect entry that changes after load: its latency,
// stored by the instances on the host's latency notification (AXsl) and
// loaded by registration into the component's latency property.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/description.h"

// One 32-bit atomic store and load, never a plain access: all instances of
// an effect share its entry, and a registration may read the entry on
// another thread while a host thread writes it on AXsl. Relaxed is enough
// because nothing else is published with the value.

// Stores samples as the effect's latency. Any thread.
inline void AAXWrapper_StoreLatency(AAXWrapper_EffectDescription& effect, std::int32_t samples) noexcept
{
    std::atomic_ref<std::int32_t>(effect.latency).store(samples, std::memory_order_relaxed);
}

// The effect's latency: the last one stored, else the description's own.
// Any thread.
inline std::int32_t AAXWrapper_LoadLatency(const AAXWrapper_EffectDescription& effect) noexcept
{
    // atomic_ref takes no const type; every entry lives in the description's
    // writable array, so the load through a non-const reference is sound.
    return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(effect.latency)).load(std::memory_order_relaxed);
}
