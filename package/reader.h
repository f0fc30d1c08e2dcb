#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "package/package_entry.h"

namespace pemrix {

// Appends the entries of a package in its byte form to `entries`. Returns
// false, with `entries` unchanged, for bytes that are no package (wrong or
// short magic) or an entry count that cannot be: negative, past the 32-bit
// total, or far more entries than the bytes could describe. Any other damage
// is read without complaint; the contents of one parse together copy no
// more bytes than the input holds, later ones cut where records overlap.
//
// All new entries exist before the first record is read. `pump` runs once
// per new entry; once it reports a change the parse returns false and
// writes nothing more into the list, which stays as the handlers left it.
// A failed allocation part-way restores the list as it was and returns
// false. `outcome`, when given, says which of these ended the parse.
bool ParsePackage(std::span<const std::uint8_t> bytes, std::vector<PackageEntry>& entries,
                  const EntryPump& pump, CodecOutcome* outcome = nullptr);

// How many new entries a parse of `byte_count` bytes may make at most. Every
// record that carries data takes at least 18 bytes; beyond that a damaged
// header may still ask for a bounded number of empty entries.
std::uint64_t MaxNewEntries(std::uint64_t byte_count);

}  // namespace pemrix
