// Windows builds link the C++ runtime into each DLL, so whatever that runtime
// sets up for the process's life is set up again at every load of the DLL
// and, unless given back, left behind at every unload. Two things would be:
// - the emergency pool for exceptions (about 70 KB of heap), made at load:
//   given back here when the DLL is detached, after every other static;
// - the lock and condition variable behind thread-safe static locals, whose
//   winpthreads objects hold two semaphore handles that nothing closes: the
//   guards below use the system's slim lock and condition variable instead,
//   which need neither handles nor heap.
// Nothing to do on the native build, where the process shares one runtime.
#if defined(_WIN32)

#include <windows.h>

#include <cstdint>

namespace __gnu_cxx {
// libstdc++'s release of the memory it keeps for the process's life.
void __freeres() noexcept;
} // namespace __gnu_cxx

namespace {

struct ReleaseRuntimePool {
    ReleaseRuntimePool() = default;
    ~ReleaseRuntimePool() { __gnu_cxx::__freeres(); }
};

// Made before every other static of the DLL, so it is destroyed after them.
__attribute__((init_priority(101))) const ReleaseRuntimePool gReleaseRuntimePool;

// One lock and condition for all guards of this DLL; both static, neither
// needs releasing.
SRWLOCK gGuardLock = SRWLOCK_INIT;
CONDITION_VARIABLE gGuardDone = CONDITION_VARIABLE_INIT;

// The guard object of a static local, as the compiler lays it out: its
// first byte says "initialised" (the compiler's inline check reads it with
// acquire order), the second byte "initialisation under way" here.
unsigned char* doneByte(std::int64_t* guard) { return reinterpret_cast<unsigned char*>(guard); }
unsigned char* busyByte(std::int64_t* guard) { return reinterpret_cast<unsigned char*>(guard) + 1; }

} // namespace

// The runtime's entry points for thread-safe static locals. acquire returns 1
// when the caller must run the initialiser (and then calls release, or abort
// when it throws), 0 when it is done; callers for the same static wait while
// another thread runs it. Any thread.
extern "C" int __cxa_guard_acquire(std::int64_t* guard)
{
    AcquireSRWLockExclusive(&gGuardLock);
    for (;;) {
        if (__atomic_load_n(doneByte(guard), __ATOMIC_ACQUIRE) != 0) {
            ReleaseSRWLockExclusive(&gGuardLock);
            return 0;
        }
        if (*busyByte(guard) == 0) {
            *busyByte(guard) = 1;
            ReleaseSRWLockExclusive(&gGuardLock);
            return 1;
        }
        SleepConditionVariableSRW(&gGuardDone, &gGuardLock, INFINITE, 0);
    }
}

extern "C" void __cxa_guard_release(std::int64_t* guard)
{
    AcquireSRWLockExclusive(&gGuardLock);
    *busyByte(guard) = 0;
    __atomic_store_n(doneByte(guard), 1, __ATOMIC_RELEASE);
    ReleaseSRWLockExclusive(&gGuardLock);
    WakeAllConditionVariable(&gGuardDone);
}

extern "C" void __cxa_guard_abort(std::int64_t* guard)
{
    AcquireSRWLockExclusive(&gGuardLock);
    *busyByte(guard) = 0;
    ReleaseSRWLockExclusive(&gGuardLock);
    WakeAllConditionVariable(&gGuardDone);
}

#endif
