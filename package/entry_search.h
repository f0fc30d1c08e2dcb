#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "package/package_entry.h"

namespace pemrix {

// Linear scans over a package's entries in position order. Each returns the
// 1-based position of the first equal entry, or -1. `pump`, when set, runs
// once after every entry that does not match; once it reports a change the
// scan gives -1 and reads the list no further. Each visit reads the list
// afresh and stops at its end, also after a change the pump did not report.

// Content is equal when it has the key's length and the same bytes; lengths
// are compared first.
std::int32_t FindEntryByContent(const std::vector<PackageEntry>& entries, std::span<const std::uint8_t> key,
                                const EntryPump& pump);

// Names are equal when their bytes are (see EntryNamesEqual).
std::int32_t FindEntryByName(const std::vector<PackageEntry>& entries, const Bytes& key, const EntryPump& pump);

}  // namespace pemrix
