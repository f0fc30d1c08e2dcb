#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pemrix::format {

//  Package byte form. All integers little-endian; offsets from byte 0.
//
//  Header, 36 bytes
//    0   16  Magic        "531E98204F8542F0", ASCII, no terminator
//   16    4  EntryCount   int32, number of index records
//   20    8  HeaderSize   36; written, never read (the index starts at 36)
//   28    8  IndexSize    low 32 bits: byte length of the index
//
//  Index, IndexSize bytes from offset 36, one record per entry:
//    0  2n+2 name         n UTF-16LE units, then the zero unit
//  2n+2   8  DataOffset   low 32 bits: offset of the content in the data region
//  2n+10  8  DataLength   low 32 bits: content length (StoredLength)
//
//  Data region from 36 + IndexSize to the end: contents back to back.
//  Every 8-byte field carries its value in the first 4 bytes; the writer
//  puts zeros in the other 4 and the reader ignores them.

inline constexpr std::array<std::uint8_t, 16> kMagic = {
    '5', '3', '1', 'E', '9', '8', '2', '0', '4', 'F', '8', '5', '4', '2', 'F', '0'};
inline constexpr std::size_t kHeaderSize = 36;
inline constexpr std::size_t kEntryCountOffset = 16;
inline constexpr std::size_t kHeaderSizeOffset = 20;
inline constexpr std::size_t kIndexSizeOffset = 28;
// A record's two 8-byte fields after its name.
inline constexpr std::size_t kRecordFieldsSize = 16;

// The package that starts a new one: a single placeholder entry named
// "Create from Tolvek.txt" with no content. 98 bytes.
std::span<const std::uint8_t> EmptyPackageTemplate();

// The signed 32-bit little-endian value of the four bytes at `offset`.
// Bytes past the end count as 0, so a value cut short keeps its low part.
std::int32_t ReadInt32(std::span<const std::uint8_t> bytes, std::uint64_t offset);

// A slice cut to the bytes: a start below 0 counts as 0, a start at or past
// the end and a negative length give an empty slice, and the length is cut
// to what remains after the start.
std::span<const std::uint8_t> Slice(std::span<const std::uint8_t> bytes, std::int64_t start,
                                    std::int64_t length);

// Writes `value` as four little-endian bytes at `out`.
void PutInt32(std::uint8_t* out, std::uint32_t value);
// Writes `value` as an 8-byte field: the 32-bit value, then four zero bytes.
void PutField64(std::uint8_t* out, std::uint32_t value);

}  // namespace pemrix::format
