#pragma once

#include <new>
#include <stdexcept>
#include <utility>

namespace pemrix::win {

// Shows `message` in a message box and ends the process with exit code -1.
[[noreturn]] void FatalError(const char* message);

// Runs `operation` and gives its result. A failed allocation in it, or a size
// no container can hold, ends the process through FatalError instead of
// leaving as an exception.
template <typename Operation>
decltype(auto) FatalOnOutOfMemory(Operation&& operation) {
    try {
        return std::forward<Operation>(operation)();
    } catch (const std::bad_alloc&) {
        FatalError("Out of memory.");
    } catch (const std::length_error&) {
        FatalError("Out of memory.");
    }
}

}  // namespace pemrix::win
