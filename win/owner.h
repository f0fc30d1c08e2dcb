#pragma once

#include <windows.h>

#include <utility>

namespace pemrix::win {

// Owns one Windows resource (a kernel handle, a search, a GDI object, a COM
// reference, ...) and frees it once. Movable, not copyable: a copied owner
// would free twice. `Kind` says what the resource is:
//
//   struct Kind {
//       using Value = ...;                 // the handle type
//       static Value Empty();              // the value that holds nothing
//       static bool Holds(Value value);    // whether `value` must be freed
//       static bool Free(Value value);     // frees it; false when that failed
//   };
template <typename Kind>
class Owner {
public:
    using Value = typename Kind::Value;

    Owner() = default;
    explicit Owner(Value value) noexcept : value_(std::move(value)) {}
    Owner(Owner&& other) noexcept : value_(other.release()) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    ~Owner() { Close(); }

    Value get() const noexcept { return value_; }
    bool valid() const noexcept { return Kind::Holds(value_); }
    explicit operator bool() const noexcept { return valid(); }

    // Frees what it holds now; false when the free failed.
    bool Close() noexcept {
        const Value old = std::exchange(value_, Kind::Empty());
        return !Kind::Holds(old) || Kind::Free(old);
    }
    // Frees what it holds, then holds `value`.
    void reset(Value value = Kind::Empty()) noexcept {
        Close();
        value_ = std::move(value);
    }
    // Gives the resource up without freeing it.
    Value release() noexcept { return std::exchange(value_, Kind::Empty()); }
    // Frees what it holds and gives the place for a function that writes a
    // new resource through a pointer.
    Value* put() noexcept {
        Close();
        return &value_;
    }

private:
    Value value_ = Kind::Empty();
};

// A kernel object: a file, an event, a thread.
struct KernelHandle {
    using Value = HANDLE;
    static Value Empty() { return INVALID_HANDLE_VALUE; }
    static bool Holds(Value value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
    static bool Free(Value value) { return CloseHandle(value) != FALSE; }
};
using ScopedHandle = Owner<KernelHandle>;

// A search of FindFirstFile.
struct FindHandle {
    using Value = HANDLE;
    static Value Empty() { return INVALID_HANDLE_VALUE; }
    static bool Holds(Value value) { return value != INVALID_HANDLE_VALUE; }
    static bool Free(Value value) { return FindClose(value) != FALSE; }
};

// One reference to a COM object.
template <typename Interface>
struct ComReference {
    using Value = Interface*;
    static Value Empty() { return nullptr; }
    static bool Holds(Value value) { return value != nullptr; }
    static bool Free(Value value) {
        value->Release();
        return true;
    }
};
template <typename Interface>
using ComPtr = Owner<ComReference<Interface>>;

}  // namespace pemrix::win
