/*
 * Replaces the global operator new and delete so tests can make allocations fail. Arm sets one
 * rule and resets the count. ShouldFail, called from every operator new, counts each allocation
 * while armed and fails the one with the chosen number or any larger than the chosen size. The
 * state is global, so a second FailingAllocations re-arms and resets it, and destroying either one
 * disarms.
 */
#include "tests/support/failing_allocations.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace pemrix::test {

namespace {

// Serves as both "no number" and "no size bound", since no size can exceed it.
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

bool g_armed = false;
std::size_t g_fail_number = kNever;
std::size_t g_fail_above = kNever;
std::size_t g_count = 0;
bool g_failed = false;

void Arm(std::size_t number, std::size_t above) {
    g_fail_number = number;
    g_fail_above = above;
    g_count = 0;
    g_failed = false;
    g_armed = true;
}

bool ShouldFail(std::size_t size) {
    if (!g_armed) return false;
    // The count also advances for allocations that are made to fail.
    const std::size_t number = g_count++;
    if (number != g_fail_number && size <= g_fail_above) return false;
    g_failed = true;
    return true;
}

}  // namespace

FailingAllocations FailingAllocations::AtNumber(std::size_t n) {
    Arm(n, kNever);
    return FailingAllocations();
}

FailingAllocations FailingAllocations::Above(std::size_t bytes) {
    Arm(kNever, bytes);
    return FailingAllocations();
}

FailingAllocations::~FailingAllocations() { g_armed = false; }

bool FailingAllocations::Failed() const { return g_failed; }

}  // namespace pemrix::test

// Scalar new and delete go through malloc and free, so that memory from one
// is always released by the other, also under AddressSanitizer.
void* operator new(std::size_t size) {
    if (pemrix::test::ShouldFail(size)) throw std::bad_alloc();
    // A zero-byte request becomes 1, so malloc still returns a pointer that can be freed.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

// Goes through the throwing form, so it fails by the same rule and counts once.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
