// The process's own counters; see process_counters.h.
#include "tests/hardening/process_counters.h"

#include <gtest/gtest.h>

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <vector>
#else
#include <filesystem>
#endif

namespace hardening {

#if defined(_WIN32)
namespace {

// The process's handles counted in the system's handle table. Wine's
// GetProcessHandleCount always answers 0; its handle table is complete.
std::int64_t countHandlesInSystemTable()
{
    struct HandleEntry {
        ULONG ownerProcessId;
        BYTE objectType;
        BYTE flags;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    struct HandleTable {
        ULONG count;
        HandleEntry entries[1];
    };
    constexpr ULONG kSystemHandleInformation = 16;
    constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
    using QueryFn = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr)
        return -1;
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0)
            return -1;
        break;
    }
    const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
    const ULONG self = GetCurrentProcessId();
    std::int64_t count = 0;
    for (ULONG i = 0; i < table->count; ++i)
        if (table->entries[i].ownerProcessId == self)
            ++count;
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
        counters.handles = countHandlesInSystemTable();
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
