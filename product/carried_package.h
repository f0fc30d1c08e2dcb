#pragma once

#include <cstdint>
#include <span>

namespace pemrix {

// The package that the installer carries: the product's 13 files, in the
// program's constant data. Never changed and never released.
std::span<const std::uint8_t> CarriedPackage();

}  // namespace pemrix
