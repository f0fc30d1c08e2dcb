/*
 * Owns one kernel handle and closes it on destruction, on move-assignment, or on an explicit
 * Close. A move hands the handle over and leaves the source empty, so only one owner closes it.
 */
#pragma once

#include <windows.h>

#include <utility>

namespace pemrix::win {

// Owns a kernel handle; closes it once. Movable, not copyable.
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle() { Close(); }

    // Null and INVALID_HANDLE_VALUE both count as empty, since Windows APIs use either to signal
    // failure.
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Closes now and reports whether the close succeeded.
    bool Close() {
        if (!valid()) return true;
        // The handle is cleared before CloseHandle runs, so even a failed close is never retried
        // by the destructor.
        const BOOL ok = CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
        return ok != FALSE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace pemrix::win
