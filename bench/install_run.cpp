#include "bench/install_run.h"

#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/bench_package.h"
#include "bench/median_timer.h"
#include "package/file_package.h"
#include "shell/desktop_shortcut.h"
#include "shell/shell_paths.h"

namespace pemrix::bench {

namespace {

// The GUI thread's apartment, as the installer's platform opens it.
class ComApartment {
public:
    ComApartment() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (initialized_) CoUninitialize();
    }

private:
    bool initialized_;
};

PROCESS_MEMORY_COUNTERS MemoryCounters() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        throw std::runtime_error("GetProcessMemoryInfo failed");
    }
    return counters;
}

void PrintStep(const char* name, double seconds, std::uint64_t bytes) {
    std::printf("{\"name\": \"%s\", \"seconds\": %.9f, \"bytes\": %llu, \"runs\": 1}\n", name, seconds,
                static_cast<unsigned long long>(bytes));
}

void PrintMemory(const char* name, std::uint64_t bytes) {
    std::printf("{\"name\": \"%s\", \"memory\": %llu}\n", name, static_cast<unsigned long long>(bytes));
}

}  // namespace

void PrintInstallRun() {
    const std::span<const std::uint8_t> carried = BenchPackage();
    const PROCESS_MEMORY_COUNTERS at_start = MemoryCounters();
    const ComApartment apartment;

    // As in the installer, the package is never destroyed before the end.
    FilePackage package;
    const std::string folder = "D:\\Pemrix";
    const std::string target = "D:\\Pemrix\\Pemrix.exe";
    std::string shortcut = "Pemrix";
    double load = 0, ensure = 0, extract = 0, link = 0;
    const double total = TimeOnce([&] {
        load = TimeOnce([&] { package.LoadFromBytes(carried); });
        ensure = TimeOnce([&] { shell::EnsureFolderExists(folder); });
        extract = TimeOnce([&] { package.ExtractAll(folder); });
        link = TimeOnce([&] { shell::CreateShortcut(shortcut, target); });
    });
    const PROCESS_MEMORY_COUNTERS at_end = MemoryCounters();

    if (package.GetCount() != 13) throw std::runtime_error("the package did not load");
    if (GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES) throw std::runtime_error("nothing extracted");
    if (GetFileAttributesA(shortcut.c_str()) == INVALID_FILE_ATTRIBUTES) throw std::runtime_error("no shortcut");

    PrintStep("installation", total, carried.size());
    PrintStep("installation: LoadFromBytes", load, carried.size());
    PrintStep("installation: EnsureFolderExists", ensure, 0);
    PrintStep("installation: ExtractAll", extract, 0);
    PrintStep("installation: CreateShortcut", link, 0);
    PrintMemory("package size", carried.size());
    PrintMemory("working set at start", at_start.WorkingSetSize);
    PrintMemory("peak working set", at_end.PeakWorkingSetSize);
}

}  // namespace pemrix::bench
