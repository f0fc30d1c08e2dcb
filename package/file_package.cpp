#include "package/file_package.h"

#include <utility>

#include "package/format.h"
#include "package/reader.h"
#include "package/writer.h"
#include "win/file_io.h"
#include "win/message_processing.h"

namespace pemrix {

FilePackage::FilePackage() : FilePackage(win::ProcessPendingMessages) {}

FilePackage::FilePackage(MessagePump pump) : pump_(std::move(pump)) {}

FilePackage::~FilePackage() { OnDestroy(); }

void FilePackage::OnDestroy() { Clear(); }

std::unique_ptr<FilePackage> FilePackage::Clone() const {
    auto copy = std::make_unique<FilePackage>(pump_);
    copy->entries_ = entries_;
    return copy;
}

bool FilePackage::LoadFromFile(const std::string& path) {
    Clear();
    const Bytes bytes = win::ReadWholeFile(path);
    ParseBytes(bytes);
    return true;
}

bool FilePackage::CreateEmpty() {
    if (GetCount() > 0) return false;
    const auto source = format::EmptyPackageTemplate();
    const Bytes copy(source.begin(), source.end());
    return LoadFromBytes(copy);
}

bool FilePackage::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    Clear();
    ParseBytes(bytes);
    return true;
}

void FilePackage::Clear() {
    if (entries_.empty()) return;
    std::vector<PackageEntry>().swap(entries_);
}

bool FilePackage::ParseBytes(std::span<const std::uint8_t> bytes) {
    return ParsePackage(bytes, entries_, pump_);
}

void FilePackage::GetEntries(std::vector<PackageEntry>& entries) const {
    std::vector<PackageEntry> copy = entries_;
    entries = std::move(copy);
}

std::int32_t FilePackage::GetCount() const { return static_cast<std::int32_t>(entries_.size()); }

Bytes FilePackage::BuildBytes() const { return BuildPackage(entries_, pump_); }

bool FilePackage::SaveToFile(const std::string& path) const {
    if (path.empty() || entries_.empty()) return false;
    const Bytes bytes = BuildBytes();
    return WriteFileCreatingFolders(path, bytes);
}

void FilePackage::ProcessMessages() const {
    if (pump_) pump_();
}

}  // namespace pemrix
