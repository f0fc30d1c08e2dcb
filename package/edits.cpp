/*
 * Edits a package's entries in place, by name or by 1-based index, where index i is entries_[i -
 * 1]. Each edit that changes the package bumps revision_, and allocation runs inside
 * FatalOnOutOfMemory. AddEntry and the by-name edits refuse a package with no entries.
 */
#include "package/file_package.h"

#include <iterator>
#include <utility>

#include "package/entry_search.h"
#include "win/fatal_error.h"

namespace pemrix {

using win::FatalOnOutOfMemory;

namespace {

void SetContent(PackageEntry& entry, std::span<const std::uint8_t> data) {
    // Copied before the old content goes, so data that views it stays valid.
    Bytes copy(data.begin(), data.end());
    // StoredLength follows the copy's size, so a 3-byte copy stores 3.
    entry.StoredLength = static_cast<std::int32_t>(copy.size());
    entry.Content = std::move(copy);
}

}  // namespace

bool FilePackage::AddEntry(std::optional<std::int32_t> position, const std::string& name,
                           std::span<const std::uint8_t> data) {
    if (entries_.empty() || name.empty() || data.empty()) return false;
    FatalOnOutOfMemory([&] {
        PackageEntry entry;
        entry.NameBytes = TextToEntryName(name);
        SetContent(entry, data);
        // A position the package holds inserts the entry at that index, so position 1 puts it
        // first and the old first moves to 2; a missing or out-of-range position appends.
        if (position && HoldsIndex(*position)) {
            entries_.insert(std::next(entries_.begin(), *position - 1), std::move(entry));
        } else {
            entries_.push_back(std::move(entry));
        }
    });
    // Every added entry counts as a change, an append at an ignored position too.
    ++revision_;
    return true;
}

bool FilePackage::RemoveByName(const std::string& name) {
    if (entries_.empty() || name.empty()) return false;
    // Nothing is removed once a handler has changed the package: a match is
    // always an entry of the package as the search began.
    const std::int32_t found =
        FatalOnOutOfMemory([&] { return FindEntryByName(entries_, TextToEntryName(name), PumpWhileUnchanged()); });
    if (found < 0) return false;
    // found is 1-based: found 3 erases entries_[2].
    entries_.erase(std::next(entries_.begin(), found - 1));
    ++revision_;
    return true;
}

bool FilePackage::RemoveByIndex(std::int32_t index) {
    // An index the package does not hold leaves both the entries and revision_ unchanged.
    if (!HoldsIndex(index)) return false;
    entries_.erase(std::next(entries_.begin(), index - 1));
    ++revision_;
    return true;
}

bool FilePackage::ReplaceDataByName(const std::string& name, std::span<const std::uint8_t> data) {
    if (entries_.empty() || name.empty()) return false;
    const bool replaced = FatalOnOutOfMemory([&] {
        const std::int32_t found = FindEntryByName(entries_, TextToEntryName(name), {});
        if (found < 0) return false;
        SetContent(entries_[static_cast<std::size_t>(found - 1)], data);
        return true;
    });
    // revision_ moves only when a matching entry was replaced.
    if (replaced) ++revision_;
    return replaced;
}

bool FilePackage::ReplaceDataByIndex(std::int32_t index, std::span<const std::uint8_t> data) {
    if (!HoldsIndex(index)) return false;
    FatalOnOutOfMemory([&] { SetContent(entries_[static_cast<std::size_t>(index - 1)], data); });
    ++revision_;
    return true;
}

}  // namespace pemrix
