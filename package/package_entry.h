#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace pemrix {

using Bytes = std::vector<std::uint8_t>;

// One named file of a package.
struct PackageEntry {
    // UTF-16LE code units followed by one zero unit. A name read from a
    // damaged package may lack the terminator; it is kept as read.
    Bytes NameBytes;
    // The length the entry records for its content. It follows Content for
    // every entry made here, but an entry read from a package cut short keeps
    // the length of its record.
    std::int32_t StoredLength = 0;
    Bytes Content;

    friend bool operator==(const PackageEntry&, const PackageEntry&) = default;
};

// Long loops call this once per entry so that the windows stay responsive.
// The package code itself never touches Windows: the caller injects it.
using MessagePump = std::function<void()>;

}  // namespace pemrix
