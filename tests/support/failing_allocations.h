#pragma once

// Makes the global operator new fail on demand. A test binary that uses this
// links tests/support/failing_allocations.cpp, which replaces operator new
// and delete for the whole binary; outside a FailingAllocations scope every
// allocation succeeds as usual.

#include <cstddef>

namespace pemrix::test {

class FailingAllocations {
public:
    // The allocation with 0-based number `n`, counted from now on, throws
    // std::bad_alloc.
    static FailingAllocations AtNumber(std::size_t n);
    // Every allocation of more than `bytes` made from now on throws.
    static FailingAllocations Above(std::size_t bytes);

    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
    // Allocations succeed again.
    ~FailingAllocations();

    // True once an allocation in this scope was made to fail.
    bool Failed() const;

private:
    FailingAllocations() = default;
};

}  // namespace pemrix::test
