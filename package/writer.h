#pragma once

#include <vector>

#include "package/package_entry.h"

namespace pemrix {

// The byte form of `entries`: header, index, data region. Empty for no
// entries. `pump` runs once per entry; once it reports a change the build
// stops and gives no bytes. A failed allocation gives no bytes as well.
// `outcome`, when given, says which of these ended the build.
Bytes BuildPackage(const std::vector<PackageEntry>& entries, const EntryPump& pump,
                   CodecOutcome* outcome = nullptr);

}  // namespace pemrix
