/*
 * Runs the installer's whole installation once on the package carried in constant data and prints
 * timing and memory figures as JSON lines. PrintInstallRun reads the process memory counters
 * before and after the run, times InstallProduct as a whole with TimeOnce, and times each step
 * through the step callback. Only after the run does it check that 13 entries loaded, that no
 * problems came back, and that the program file and the desktop shortcut exist. It throws if any
 * check fails and prints only when all pass.
 */
#include "bench/install_run.h"

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_package.h"
#include "bench/median_timer.h"
#include "installer/installation.h"
#include "package/file_package.h"
#include "shell/shell_paths.h"
#include "win/com_apartment.h"

namespace pemrix::bench {

namespace {

// Throws rather than returning zeroed counters, so a failed query can never print as a memory
// figure.
PROCESS_MEMORY_COUNTERS MemoryCounters() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        throw std::runtime_error("GetProcessMemoryInfo failed");
    }
    return counters;
}

void PrintStep(const char* name, double seconds, std::uint64_t bytes) {
    // One JSON object per line, with the same keys as win_bench's medians; runs is always 1
    // because this is a single run.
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
    // The GUI thread's apartment, as the installer's start opens it.
    const win::ComApartment apartment;

    // As in the installer, the package is never destroyed: the end of the
    // process takes its memory.
    FilePackage& package = *new FilePackage;
    // One slot per step value up to StartProgram, indexed by the step's value; a step that never
    // reports keeps 0.
    double step_seconds[static_cast<int>(installer::InstallStep::StartProgram) + 1] = {};
    std::chrono::steady_clock::time_point step_start;
    std::vector<installer::InstallProblem> problems;
    const double total = TimeOnce([&] {
        step_start = std::chrono::steady_clock::now();
        // The callback stores the time since step_start and then moves step_start to now, so steps
        // finishing at 0.2 s and 0.5 s get 0.2 and 0.3.
        problems = installer::InstallProduct(package, carried, [&](installer::InstallStep finished) {
            const auto now = std::chrono::steady_clock::now();
            step_seconds[static_cast<int>(finished)] = std::chrono::duration<double>(now - step_start).count();
            step_start = now;
        });
    });
    // Taken after the run, so the peak working set covers the whole installation.
    const PROCESS_MEMORY_COUNTERS at_end = MemoryCounters();

    const std::string shortcut = shell::GetSpecialFolderPath() + installer::kShortcutName + ".lnk";
    // The checks run outside TimeOnce, so their file queries are not counted in any figure.
    if (package.GetCount() != 13) throw std::runtime_error("the package did not load");
    if (!problems.empty()) throw std::runtime_error(installer::ProblemReport(problems));
    if (GetFileAttributesA(installer::kProgramPath) == INVALID_FILE_ATTRIBUTES) {
        throw std::runtime_error("nothing extracted");
    }
    if (GetFileAttributesA(shortcut.c_str()) == INVALID_FILE_ATTRIBUTES) throw std::runtime_error("no shortcut");

    using installer::InstallStep;
    const auto seconds = [&](InstallStep step) { return step_seconds[static_cast<int>(step)]; };
    // The total also counts work before the first step report and after the last, so it can exceed
    // the sum of the step lines.
    PrintStep("installation", total, carried.size());
    PrintStep("installation: LoadFromBytes", seconds(InstallStep::LoadFromBytes), carried.size());
    PrintStep("installation: EnsureFolderExists", seconds(InstallStep::EnsureFolderExists), 0);
    PrintStep("installation: ExtractAll", seconds(InstallStep::ExtractAll), 0);
    PrintStep("installation: CreateShortcut", seconds(InstallStep::CreateShortcut), 0);
    PrintMemory("package size", carried.size());
    PrintMemory("working set at start", at_start.WorkingSetSize);
    PrintMemory("peak working set", at_end.PeakWorkingSetSize);
}

}  // namespace pemrix::bench
