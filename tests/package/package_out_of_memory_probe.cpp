// Makes one package operation run out of memory. Each must end the program
// through the fatal error (a message box, then exit code -1); returning is a
// failure.
//
//   package_out_of_memory_probe parse|build|clone|load-file

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "package/file_package.h"
#include "package/writer.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/package_bytes.h"

namespace {

using pemrix::Bytes;
using pemrix::FilePackage;
using pemrix::PackageEntry;
using pemrix::test::FailingAllocations;

// Every allocation above this fails once armed; each content below is larger.
constexpr std::size_t kLimit = 64 * 1024;

Bytes PackageWithContentOf(std::size_t size) {
    return pemrix::BuildPackage({pemrix::test::Entry(u"big.bin", std::string(size, 'b'))}, {});
}

}  // namespace

int main(int argc, char** argv) {
    const std::string operation = argc > 1 ? argv[1] : "";
    FilePackage package([] {});
    if (operation == "parse") {
        // The entry itself fits; its content does not.
        const Bytes bytes = PackageWithContentOf(4 * kLimit);
        const auto failing = FailingAllocations::Above(kLimit);
        package.LoadFromBytes(bytes);
    } else if (operation == "build") {
        // Each content fits; the byte form of all of them does not.
        std::vector<PackageEntry> entries;
        for (char c : std::string("abc")) entries.push_back(pemrix::test::Entry(u"part", std::string(kLimit / 2, c)));
        package.LoadFromBytes(pemrix::BuildPackage(entries, {}));
        const auto failing = FailingAllocations::Above(kLimit);
        package.BuildBytes();
    } else if (operation == "clone") {
        package.LoadFromBytes(PackageWithContentOf(4 * kLimit));
        const auto failing = FailingAllocations::Above(kLimit);
        package.Clone();
    } else if (operation == "load-file") {
        const Bytes bytes = PackageWithContentOf(4 * kLimit);
        const char* path = "D:\\out-of-memory-probe.pkg";
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        const auto failing = FailingAllocations::Above(kLimit);
        package.LoadFromFile(path);
    } else {
        std::fprintf(stderr, "usage: package_out_of_memory_probe parse|build|clone|load-file\n");
        return 2;
    }
    std::fprintf(stderr, "package_out_of_memory_probe %s: the operation returned\n", operation.c_str());
    return 1;
}
