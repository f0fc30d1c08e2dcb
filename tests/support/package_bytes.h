#pragma once

// Small builders for package bytes in tests: golden arrays are written out
// in the tests themselves; these only spell names and fields.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "package/package_entry.h"

namespace pemrix::test {

// UTF-16LE units of `text` followed by the zero unit.
inline Bytes Name(std::u16string_view text) {
    Bytes out;
    for (char16_t unit : text) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

inline Bytes Data(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline PackageEntry Entry(std::u16string_view name, std::string_view content) {
    const Bytes data = Data(content);
    return PackageEntry{Name(name), static_cast<std::int32_t>(data.size()), data};
}

inline void Append(Bytes& out, std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

inline void AppendInt32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void AppendField64(Bytes& out, std::uint32_t value) {
    AppendInt32(out, value);
    AppendInt32(out, 0);
}

inline Bytes Magic() { return Data("531E98204F8542F0"); }

// A header with the given count and index size.
inline Bytes Header(std::uint32_t count, std::uint32_t index_size) {
    Bytes out = Magic();
    AppendInt32(out, count);
    AppendField64(out, 36);
    AppendField64(out, index_size);
    return out;
}

}  // namespace pemrix::test
