#include "product/carried_package.h"

// Both live in carried_package.S, in .rdata.
extern "C" const std::uint8_t pemrix_carried_package_bytes[];
extern "C" const std::uint32_t pemrix_carried_package_size;

namespace pemrix {

std::span<const std::uint8_t> CarriedPackage() {
    return {pemrix_carried_package_bytes, pemrix_carried_package_size};
}

}  // namespace pemrix
