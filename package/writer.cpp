#include "package/writer.h"

#include <cstring>

#include "package/format.h"

namespace pemrix {

Bytes BuildPackage(const std::vector<PackageEntry>& entries, const MessagePump& pump) {
    if (entries.empty()) return {};

    // Sizes first, so that the whole byte form is made in one allocation and
    // every byte is written once.
    std::uint64_t index_size = 0;
    std::uint64_t data_size = 0;
    for (const PackageEntry& entry : entries) {
        index_size += entry.NameBytes.size() + format::kRecordFieldsSize;
        data_size += entry.Content.size();
    }
    Bytes out(format::kHeaderSize + index_size + data_size);

    std::uint8_t* record = out.data() + format::kHeaderSize;
    std::uint8_t* data = record + index_size;
    std::uint64_t data_offset = 0;
    for (const PackageEntry& entry : entries) {
        if (!entry.NameBytes.empty()) {
            std::memcpy(record, entry.NameBytes.data(), entry.NameBytes.size());
            record += entry.NameBytes.size();
        }
        format::PutField64(record, static_cast<std::uint32_t>(data_offset));
        format::PutField64(record + 8, static_cast<std::uint32_t>(entry.StoredLength));
        record += format::kRecordFieldsSize;
        if (!entry.Content.empty()) {
            std::memcpy(data, entry.Content.data(), entry.Content.size());
            data += entry.Content.size();
        }
        data_offset += entry.Content.size();
        if (pump) pump();
    }

    std::memcpy(out.data(), format::kMagic.data(), format::kMagic.size());
    format::PutInt32(out.data() + format::kEntryCountOffset, static_cast<std::uint32_t>(entries.size()));
    format::PutField64(out.data() + format::kHeaderSizeOffset, format::kHeaderSize);
    format::PutField64(out.data() + format::kIndexSizeOffset, static_cast<std::uint32_t>(index_size));
    return out;
}

}  // namespace pemrix
