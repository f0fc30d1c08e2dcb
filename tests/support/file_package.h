#pragma once

// FilePackage helpers for the package tests.

#include <functional>
#include <vector>

#include "package/file_package.h"
#include "package/package_entry.h"
#include "package/writer.h"

namespace pemrix::test {

// A package whose pump counts its calls and then runs `during_pump`.
struct CountedPackage {
    int pumps = 0;
    std::function<void(FilePackage&)> during_pump;
    FilePackage package{[this] {
        ++pumps;
        if (during_pump) during_pump(package);
    }};

    explicit CountedPackage(const std::vector<PackageEntry>& entries) {
        if (!entries.empty()) package.LoadFromBytes(BuildPackage(entries, {}));
        pumps = 0;
    }
};

inline std::vector<PackageEntry> EntriesOf(const FilePackage& package) {
    std::vector<PackageEntry> entries;
    package.GetEntries(entries);
    return entries;
}

}  // namespace pemrix::test
