#include "package/writer.h"

#include <cstring>
#include <new>

#include "package/format.h"

namespace pemrix {

Bytes BuildPackage(const std::vector<PackageEntry>& entries, const EntryPump& pump, CodecOutcome* outcome) {
    const auto refuse = [outcome](CodecOutcome how) {
        if (outcome) *outcome = how;
        return Bytes();
    };
    if (outcome) *outcome = CodecOutcome::Done;
    if (entries.empty()) return {};

    // Sizes first, so that the whole byte form is made in one allocation and
    // every byte is written once.
    const std::size_t count = entries.size();
    std::uint64_t index_size = 0;
    std::uint64_t data_size = 0;
    for (const PackageEntry& entry : entries) {
        index_size += entry.NameBytes.size() + format::kRecordFieldsSize;
        data_size += entry.Content.size();
    }
    const std::uint64_t total = format::kHeaderSize + index_size + data_size;
    Bytes out;
    if (total > out.max_size()) return refuse(CodecOutcome::OutOfMemory);
    try {
        out.resize(static_cast<std::size_t>(total));
    } catch (const std::bad_alloc&) {
        return refuse(CodecOutcome::OutOfMemory);
    }

    // The entries are read by position and each one is checked against the
    // room left for it: the buffer was sized for the list as it stood above.
    std::uint8_t* record = out.data() + format::kHeaderSize;
    std::uint8_t* const index_end = record + index_size;
    std::uint8_t* data = index_end;
    std::uint8_t* const data_end = data + data_size;
    std::uint64_t data_offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Only a pump that hid a change gets here with another list.
        if (i >= entries.size()) return refuse(CodecOutcome::EntriesChanged);
        const PackageEntry& entry = entries[i];
        const std::size_t name_size = entry.NameBytes.size();
        const std::size_t content_size = entry.Content.size();
        if (name_size + format::kRecordFieldsSize > static_cast<std::size_t>(index_end - record) ||
            content_size > static_cast<std::size_t>(data_end - data)) {
            return refuse(CodecOutcome::EntriesChanged);
        }
        if (name_size != 0) {
            std::memcpy(record, entry.NameBytes.data(), name_size);
            record += name_size;
        }
        format::PutField64(record, static_cast<std::uint32_t>(data_offset));
        format::PutField64(record + 8, static_cast<std::uint32_t>(entry.StoredLength));
        record += format::kRecordFieldsSize;
        if (content_size != 0) {
            std::memcpy(data, entry.Content.data(), content_size);
            data += content_size;
        }
        data_offset += content_size;
        if (pump && !pump()) return refuse(CodecOutcome::EntriesChanged);
    }

    std::memcpy(out.data(), format::kMagic.data(), format::kMagic.size());
    format::PutInt32(out.data() + format::kEntryCountOffset, static_cast<std::uint32_t>(count));
    format::PutField64(out.data() + format::kHeaderSizeOffset, format::kHeaderSize);
    format::PutField64(out.data() + format::kIndexSizeOffset, static_cast<std::uint32_t>(index_size));
    return out;
}

}  // namespace pemrix
