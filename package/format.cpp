/*
 * Supplies the empty-package template and the small little-endian helpers that read and place
 * header and record fields, with each read bounded by the bytes it is given.
 */
#include "package/format.h"

#include <algorithm>

namespace pemrix::format {

namespace {

// One record makes the IndexSize: 23 name units of 2 bytes give 46, plus 16 for DataOffset and
// DataLength give 62, and 36 + 62 is 98.
constexpr std::uint8_t kTemplate[98] = {
    // Magic
    '5', '3', '1', 'E', '9', '8', '2', '0', '4', 'F', '8', '5', '4', '2', 'F', '0',
    // EntryCount 1, HeaderSize 36, IndexSize 62
    0x01, 0x00, 0x00, 0x00,
    0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // "Create from Tolvek.txt" in UTF-16LE, then the zero unit
    'C', 0, 'r', 0, 'e', 0, 'a', 0, 't', 0, 'e', 0, ' ', 0, 'f', 0, 'r', 0, 'o', 0, 'm', 0,
    ' ', 0, 'T', 0, 'o', 0, 'l', 0, 'v', 0, 'e', 0, 'k', 0, '.', 0, 't', 0, 'x', 0, 't', 0,
    0x00, 0x00,
    // DataOffset 0, DataLength 0
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};

}  // namespace

std::span<const std::uint8_t> EmptyPackageTemplate() { return kTemplate; }

std::int32_t ReadInt32(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    std::uint32_t value = 0;
    for (std::uint64_t i = 0; i < 4; ++i) {
        const std::uint64_t at = offset + i;
        // at < offset catches offset + i wrapping past the top of uint64. Either case stops the
        // read with the higher bytes left 0, so two bytes 0x34 0x12 read as 0x1234.
        if (at < offset || at >= bytes.size()) break;
        value |= static_cast<std::uint32_t>(bytes[at]) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

std::span<const std::uint8_t> Slice(std::span<const std::uint8_t> bytes, std::int64_t start,
                                    std::int64_t length) {
    const std::uint64_t size = bytes.size();
    const std::uint64_t from = start < 0 ? 0 : static_cast<std::uint64_t>(start);
    if (from >= size || length <= 0) return {};
    // Example: 10 bytes, start 8, length 5 give count min(5, 2) = 2.
    const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(length), size - from);
    return bytes.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
}

void PutInt32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutField64(std::uint8_t* out, std::uint32_t value) {
    PutInt32(out, value);
    std::fill(out + 4, out + 8, std::uint8_t{0});
}

}  // namespace pemrix::format
