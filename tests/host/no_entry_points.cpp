// A loadable library that exports none of the ACF entry points: the host
// must refuse it by name.
#include "platform/abi.h"

HALVO_EXPORT int HalvoTestNotAPlugin() { return 42; }
