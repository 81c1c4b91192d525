// The replaced global operator new and delete behind AllocationCount: they
// count per thread, so that other threads' allocations do not show.
#include "allocation_count.h"

#include <cstdlib>
#include <new>

namespace {

// Each replaced form of operator new ends in one helper that adds to two per-thread totals and
// then calls malloc; the deletes go straight to free. A counter stores the totals at its
// construction and reports their growth since, so counters may nest, but one must be read on the
// thread that made it.
thread_local std::size_t tAllocations = 0;
thread_local std::size_t tBytes = 0;

void* allocate(std::size_t size)
{
    ++tAllocations;
    tBytes += size;
    // malloc(0) may return null, which would look like a failure here, so an empty request gets
    // one byte while tBytes grows by 0.
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace testhost {

AllocationCount::AllocationCount() : allocationsBefore_(tAllocations), bytesBefore_(tBytes) {}
AllocationCount::~AllocationCount() = default;
std::size_t AllocationCount::allocations() const { return tAllocations - allocationsBefore_; }
std::size_t AllocationCount::bytes() const { return tBytes - bytesBefore_; }

} // namespace testhost
