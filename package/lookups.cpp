/*
 * Answers the package's read-only queries: by index through HoldsIndex, and by name or content
 * through the scans in entry_search, with TextToEntryName and EntryNameToText converting names
 * each way. Empty input or an empty package returns the empty result before anything is allocated.
 */
#include "package/file_package.h"

#include "package/entry_search.h"
#include "win/fatal_error.h"

namespace pemrix {

using win::FatalOnOutOfMemory;

Bytes FilePackage::GetDataByName(const std::string& name) const {
    if (entries_.empty() || name.empty()) return {};
    return FatalOnOutOfMemory([&]() -> Bytes {
        // No pump is given, so no handler runs during the scan and the position found still refers
        // to the list being read.
        const std::int32_t found = FindEntryByName(entries_, TextToEntryName(name), {});
        if (found < 0) return {};
        return entries_[static_cast<std::size_t>(found - 1)].Content;
    });
}

Bytes FilePackage::GetDataByIndex(std::int32_t index) const {
    if (!HoldsIndex(index)) return {};
    return FatalOnOutOfMemory([&] { return entries_[static_cast<std::size_t>(index - 1)].Content; });
}

// The three searches that process messages give their not-found result once
// a handler has changed the package; an entry found is one of the package as
// the search began.
std::int32_t FilePackage::FindIndexByName(const std::string& name) const {
    if (entries_.empty() || name.empty()) return -1;
    return FatalOnOutOfMemory([&] { return FindEntryByName(entries_, TextToEntryName(name), PumpWhileUnchanged()); });
}

std::int32_t FilePackage::FindIndexByData(std::span<const std::uint8_t> data) const {
    if (entries_.empty() || data.empty()) return -1;
    return FatalOnOutOfMemory([&] { return FindEntryByContent(entries_, data, PumpWhileUnchanged()); });
}

std::string FilePackage::GetNameByIndex(std::int32_t index) const {
    if (!HoldsIndex(index)) return {};
    return FatalOnOutOfMemory([&] { return EntryNameToText(entries_[static_cast<std::size_t>(index - 1)].NameBytes); });
}

std::string FilePackage::GetNameByData(std::span<const std::uint8_t> data) const {
    if (entries_.empty() || data.empty()) return {};
    return FatalOnOutOfMemory([&]() -> std::string {
        // The scan returns a match before the pump call that follows it, and every earlier call
        // reported no change, so the position found is valid when read.
        const std::int32_t found = FindEntryByContent(entries_, data, PumpWhileUnchanged());
        if (found < 0) return {};
        return EntryNameToText(entries_[static_cast<std::size_t>(found - 1)].NameBytes);
    });
}

}  // namespace pemrix
