/*
 * One atomic flag, set by init and cleared by exit, answers isRunning.
 */
#include "platform/vst3/main/vstgui_platform.h"

#include <atomic>

namespace VSTGUI::Platform {
namespace {
std::atomic<bool> gRunning{false};
}

// The handle is ignored, so null succeeds too.
bool init(void* /*instance*/)
{
    gRunning.store(true);
    return true;
}

void exit() { gRunning.store(false); }

bool isRunning() { return gRunning.load(); }

} // namespace VSTGUI::Platform
