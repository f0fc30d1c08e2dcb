/*
 * Scans a package's entries front to back through one shared loop, FindFirst, which takes the
 * equality test as a lambda; the content and name searches differ only in that test.
 */
#include "package/entry_search.h"

#include <algorithm>
#include <cstddef>

#include "package/entry_name.h"

namespace pemrix {

namespace {

template <typename Equal>
std::int32_t FindFirst(const std::vector<PackageEntry>& entries, const EntryPump& pump, Equal equal) {
    const std::size_t count = entries.size();
    for (std::size_t at = 0; at < count; ++at) {
        // The pump may shrink the list without reporting it, and count was taken before the loop,
        // so the size is checked again before each read.
        if (at >= entries.size()) return -1;
        if (equal(entries[at])) return static_cast<std::int32_t>(at + 1);
        if (pump && !pump()) return -1;
    }
    return -1;
}

}  // namespace

std::int32_t FindEntryByContent(const std::vector<PackageEntry>& entries, std::span<const std::uint8_t> key,
                                const EntryPump& pump) {
    return FindFirst(entries, pump, [key](const PackageEntry& entry) {
        return entry.Content.size() == key.size() && std::equal(key.begin(), key.end(), entry.Content.begin());
    });
}

std::int32_t FindEntryByName(const std::vector<PackageEntry>& entries, const Bytes& key, const EntryPump& pump) {
    return FindFirst(entries, pump, [&key](const PackageEntry& entry) { return EntryNamesEqual(entry.NameBytes, key); });
}

}  // namespace pemrix
