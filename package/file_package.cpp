/*
 * Keeps a package's entries in memory, fills them from a file or bytes through the parser and
 * turns them back into bytes through the writer. revision_ goes up with each change to the list.
 * PumpWhileUnchanged captures it so that the codec's loops, after processing messages, can tell
 * whether a handler changed the entries. Allocations run under FatalOnOutOfMemory, and an
 * OutOfMemory outcome from the codec ends the program too.
 */
#include "package/file_package.h"

#include <utility>

#include "package/format.h"
#include "package/reader.h"
#include "package/writer.h"
#include "win/fatal_error.h"
#include "win/file_io.h"
#include "win/message_processing.h"

namespace pemrix {

using win::FatalOnOutOfMemory;

FilePackage::FilePackage() : FilePackage(win::ProcessPendingMessages) {}

FilePackage::FilePackage(MessagePump pump) : pump_(std::move(pump)) {}

FilePackage::~FilePackage() { OnDestroy(); }

void FilePackage::OnDestroy() { Clear(); }

std::unique_ptr<FilePackage> FilePackage::Clone() const {
    return FatalOnOutOfMemory([this] {
        // The copy gets the same pump but starts at revision 0 with entries of its own.
        auto copy = std::make_unique<FilePackage>(pump_);
        copy->entries_ = entries_;
        return copy;
    });
}

bool FilePackage::LoadFromFile(const std::string& path) {
    Clear();
    FatalOnOutOfMemory([&] {
        const Bytes bytes = win::ReadWholeFile(path);
        // The parse result is ignored: after Clear, an unreadable or foreign file leaves the
        // package empty and the call still returns true.
        ParseBytes(bytes);
    });
    return true;
}

bool FilePackage::CreateEmpty() {
    if (GetCount() > 0) return false;
    const auto source = format::EmptyPackageTemplate();
    const Bytes copy = FatalOnOutOfMemory([&] { return Bytes(source.begin(), source.end()); });
    return LoadFromBytes(copy);
}

bool FilePackage::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    Clear();
    ParseBytes(bytes);
    return true;
}

void FilePackage::Clear() {
    // Clearing an empty list keeps the revision, so a pump made earlier reports no change.
    if (entries_.empty()) return;
    ++revision_;
    std::vector<PackageEntry>().swap(entries_);
}

bool FilePackage::ParseBytes(std::span<const std::uint8_t> bytes) {
    const std::uint64_t before = revision_;
    const std::size_t count_before = entries_.size();
    // The new entries exist before the first message is processed, so the
    // parse's own pump already expects the revision after them.
    ++revision_;
    CodecOutcome outcome = CodecOutcome::Done;
    const bool parsed =
        FatalOnOutOfMemory([&] { return ParsePackage(bytes, entries_, PumpWhileUnchanged(), &outcome); });
    if (outcome == CodecOutcome::OutOfMemory) win::FatalError("Out of memory.");
    // Refused before anything changed, or nothing to append.
    if (outcome == CodecOutcome::Refused || (parsed && entries_.size() == count_before)) revision_ = before;
    return parsed;
}

void FilePackage::GetEntries(std::vector<PackageEntry>& entries) const {
    FatalOnOutOfMemory([&] {
        std::vector<PackageEntry> copy = entries_;
        entries = std::move(copy);
    });
}

std::int32_t FilePackage::GetCount() const { return static_cast<std::int32_t>(entries_.size()); }

Bytes FilePackage::BuildBytes() const {
    CodecOutcome outcome = CodecOutcome::Done;
    Bytes bytes = FatalOnOutOfMemory([&] { return BuildPackage(entries_, PumpWhileUnchanged(), &outcome); });
    if (outcome == CodecOutcome::OutOfMemory) win::FatalError("Out of memory.");
    return bytes;
}

bool FilePackage::SaveToFile(const std::string& path) const {
    if (path.empty() || entries_.empty()) return false;
    const Bytes bytes = BuildBytes();
    // No bytes: a handler changed the package during the build.
    if (bytes.empty()) return false;
    return WriteFileCreatingFolders(path, bytes);
}

void FilePackage::ProcessMessages() const {
    if (pump_) pump_();
}

bool FilePackage::HoldsIndex(std::int32_t index) const {
    // GetCount is virtual, so an override may report more than the list holds: with 3 entries and
    // an override saying 5, index 4 still fails the size check.
    return index >= 1 && index <= GetCount() && static_cast<std::size_t>(index) <= entries_.size();
}

EntryPump FilePackage::PumpWhileUnchanged() const {
    return [this, start = revision_] {
        ProcessMessages();
        return revision_ == start;
    };
}

}  // namespace pemrix
