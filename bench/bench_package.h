#pragma once

#include <cstdint>
#include <span>

extern "C" const std::uint8_t pemrix_bench_package[];
extern "C" const std::uint8_t pemrix_bench_package_end[];

namespace pemrix::bench {

// The benchmark package, held in the program's constant data like the
// installer's own.
inline std::span<const std::uint8_t> BenchPackage() {
    return {pemrix_bench_package, pemrix_bench_package_end};
}

}  // namespace pemrix::bench
