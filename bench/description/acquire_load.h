// The description benchmark's baseline: one acquire load of a flag behind a
// call the compiler cannot see into, as an exported GetPluginDescription
// is to its callers.
#pragma once

namespace bench {

// Loads a flag (always true) with acquire order and returns it. Defined in
// its own translation unit, built without link-time optimisation, so that
// every call stays a call. Any thread.
bool LoadFlagAcquire() noexcept;

} // namespace bench
