// Counts the heap allocations that the calling thread makes through
// operator new while a counter lives; the test executable replaces the
// global operator new for it.
#pragma once

#include <cstddef>

namespace testhost {

class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    std::size_t allocations() const;
    std::size_t bytes() const;

private:
    std::size_t allocationsBefore_;
    std::size_t bytesBefore_;
};

} // namespace testhost
