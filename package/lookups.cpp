#include "package/file_package.h"

#include "package/entry_search.h"

namespace pemrix {

namespace {

bool InRange(std::int32_t index, std::int32_t count) { return index >= 1 && index <= count; }

}  // namespace

Bytes FilePackage::GetDataByName(const std::string& name) const {
    if (entries_.empty() || name.empty()) return {};
    const std::int32_t found = FindEntryByName(entries_, TextToEntryName(name), {});
    if (found < 0) return {};
    return entries_[static_cast<std::size_t>(found - 1)].Content;
}

Bytes FilePackage::GetDataByIndex(std::int32_t index) const {
    if (entries_.empty() || !InRange(index, GetCount())) return {};
    return entries_[static_cast<std::size_t>(index - 1)].Content;
}

std::int32_t FilePackage::FindIndexByName(const std::string& name) const {
    if (entries_.empty() || name.empty()) return -1;
    return FindEntryByName(entries_, TextToEntryName(name), [this] { ProcessMessages(); });
}

std::int32_t FilePackage::FindIndexByData(std::span<const std::uint8_t> data) const {
    if (entries_.empty() || data.empty()) return -1;
    return FindEntryByContent(entries_, data, [this] { ProcessMessages(); });
}

std::string FilePackage::GetNameByIndex(std::int32_t index) const {
    if (entries_.empty() || !InRange(index, GetCount())) return {};
    return EntryNameToText(entries_[static_cast<std::size_t>(index - 1)].NameBytes);
}

std::string FilePackage::GetNameByData(std::span<const std::uint8_t> data) const {
    if (entries_.empty() || data.empty()) return {};
    const std::int32_t found = FindEntryByContent(entries_, data, [this] { ProcessMessages(); });
    if (found < 0) return {};
    return EntryNameToText(entries_[static_cast<std::size_t>(found - 1)].NameBytes);
}

}  // namespace pemrix
