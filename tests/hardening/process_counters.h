// The process's own counters that a leak across load and unload cycles would
// move: its handle count and private memory on Windows (GetProcessHandleCount,
// GetProcessMemoryInfo), its open file descriptors on the native build, where
// LeakSanitizer watches the memory.
#pragma once

#include <cstdint>
#include <string>

namespace hardening {

struct ProcessCounters {
    std::int64_t handles = 0;      // Windows: handles; native: open descriptors
    std::int64_t privateBytes = 0; // Windows: PagefileUsage; native: 0 (not measured)
};

ProcessCounters SampleProcessCounters();

// How far private memory may grow between two samples and still count as
// flat: the heap settles in whole pages (measured here: none to two pages
// over hundreds of cycles), while a leak of one page per ten cycles shows.
inline constexpr std::int64_t kFlatMemorySlack = 64 * 1024;

// "handles N, private bytes M" for failure messages.
std::string Describe(const ProcessCounters& counters);

// Watches the counters over one stretch of cycles that do the same work:
// begin() once the stretch has warmed up, end() at its end, which fails the
// test when a handle more is open or memory grew beyond the slack.
class CounterWatch {
public:
    void begin(const std::string& stretch);
    void end();

private:
    std::string stretch_;
    ProcessCounters first_;
};

} // namespace hardening
