// The test build's journal of the engine (see test_journal.h); empty in the
// shipped engine. Lines: load | InitDll | factory released |
// ExitDll: factory references N, objects M | unload.
#include "tools/engine/test_journal.h"

#if defined(HALVO_ENGINE_TEST_JOURNAL)

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine::journal {
namespace {

char gPath[1024];
std::atomic<int> gLiveObjects{0};

void findPath() noexcept
{
#if defined(_WIN32)
    const DWORD n = GetEnvironmentVariableA("HALVO_TEST_JOURNAL", gPath, sizeof gPath);
    if (n == 0 || n >= sizeof gPath)
        gPath[0] = '\0';
#else
    const char* path = std::getenv("HALVO_TEST_JOURNAL");
    if (path == nullptr || std::strlen(path) >= sizeof gPath)
        path = "";
    std::strcpy(gPath, path);
#endif
}

// Made when the module is loaded and destroyed when it is unloaded.
struct LoadMark {
    LoadMark() noexcept
    {
        findPath();
        step("load");
    }
    ~LoadMark() { step("unload"); }
};
const LoadMark gLoadMark;

} // namespace

void step(const char* line) noexcept
{
    if (gPath[0] == '\0')
        return;
    char text[128];
    const int length = std::snprintf(text, sizeof text, "%s\n", line);
    if (length <= 0)
        return;
    const auto size = static_cast<std::size_t>(length) < sizeof text ? static_cast<std::size_t>(length) : sizeof text - 1;
#if defined(_WIN32)
    // Plain Win32 calls: this also runs while the module is being detached.
    HANDLE file = CreateFileA(gPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
#else
    const int fd = open(gPath, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return;
    const ssize_t written = write(fd, text, size);
    (void)written;
    close(fd);
#endif
}

void factoryCount(std::uint32_t references) noexcept
{
    if (references == 1)
        step("factory released");
}

void objectMade() noexcept { gLiveObjects.fetch_add(1, std::memory_order_relaxed); }
void objectGone() noexcept { gLiveObjects.fetch_sub(1, std::memory_order_relaxed); }

void exitDll(std::uint32_t factoryReferences) noexcept
{
    char line[96];
    std::snprintf(line, sizeof line, "ExitDll: factory references %u, objects %d", static_cast<unsigned>(factoryReferences),
                  gLiveObjects.load());
    step(line);
}

} // namespace engine::journal

#endif
