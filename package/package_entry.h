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

// What the codec's long loops call once per entry instead: it processes the
// pending messages and returns false when a handler has changed the list of
// entries meanwhile. The loop then stops at once with its refusal and touches
// the list no further. An empty pump processes nothing and reports no change.
using EntryPump = std::function<bool()>;

// How a codec operation ended, for a caller that must tell its refusals apart.
enum class CodecOutcome {
    Done,
    // Bytes that are no package, an impossible entry count, or no memory for
    // the new entries: refused before anything changed.
    Refused,
    // The pump reported a change; the list is as the handlers left it.
    EntriesChanged,
    // An allocation failed part-way; the list is as it was before the call.
    OutOfMemory,
};

}  // namespace pemrix
