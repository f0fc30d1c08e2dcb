#pragma once

#include <vector>

#include "package/package_entry.h"

namespace pemrix {

// The byte form of `entries`: header, index, data region. Empty for no
// entries. `pump` runs once per entry.
Bytes BuildPackage(const std::vector<PackageEntry>& entries, const MessagePump& pump);

}  // namespace pemrix
