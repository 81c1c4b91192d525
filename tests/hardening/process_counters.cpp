// The process's own counters; see process_counters.h.
#include "tests/hardening/process_counters.h"

#include <gtest/gtest.h>

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <filesystem>
#endif

namespace hardening {

#if defined(_WIN32)
namespace {

// The process's own handles, found by asking the system about each handle
// value in turn. Wine's GetProcessHandleCount always answers 0; its
// system-wide handle list (SystemHandleInformation) is complete, but asking
// for it while another process ends can bring the whole wineserver down.
// Handles are small multiples of 4, handed out lowest first.
std::int64_t countHandlesByProbing()
{
    constexpr std::uintptr_t kHighestProbed = 4 * 8192;
    std::int64_t count = 0;
    for (std::uintptr_t value = 4; value <= kHighestProbed; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++count;
    }
    return count;
}

} // namespace
#endif

ProcessCounters SampleProcessCounters()
{
    ProcessCounters counters;
#if defined(_WIN32)
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles != 0)
        counters.handles = handles;
    else
        counters.handles = countHandlesByProbing();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
        counters.privateBytes = static_cast<std::int64_t>(memory.PagefileUsage);
#else
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++counters.handles;
    --counters.handles; // the descriptor of the listing itself
#endif
    return counters;
}

std::string Describe(const ProcessCounters& counters)
{
    return "handles " + std::to_string(counters.handles) + ", private bytes " + std::to_string(counters.privateBytes);
}

void CounterWatch::begin(const std::string& stretch)
{
    stretch_ = stretch;
    first_ = SampleProcessCounters();
}

void CounterWatch::end()
{
    const ProcessCounters last = SampleProcessCounters();
    const std::string change = stretch_ + ": " + Describe(first_) + " -> " + Describe(last);
    std::printf("%s\n", change.c_str());
    EXPECT_EQ(last.handles, first_.handles) << change;
    EXPECT_LE(last.privateBytes - first_.privateBytes, kFlatMemorySlack) << change;
}

} // namespace hardening
