// The package container under Wine against the bare work it cannot avoid:
// loading the package from constant data against a copy of its bytes into new
// memory, extraction against a plain CreateFileA / WriteFile / CloseHandle
// loop over the same files. Prints one JSON object per figure, medians of
// repeated runs; bench/run turns them into the table.
//
//   win_bench load|extract [RUNS]
//   win_bench install        (one run: a fresh process for its peak memory)

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_package.h"
#include "bench/install_run.h"
#include "bench/median_timer.h"
#include "installer/installation.h"
#include "package/entry_name.h"
#include "package/file_package.h"
#include "win/owner.h"

namespace pemrix::bench {

namespace {

constexpr std::int32_t kEntryCount = 13;
const std::string kFolder = installer::kInstallFolder;

void Require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

void PrintFigure(const char* name, const std::vector<double>& samples, std::uint64_t bytes) {
    std::printf("{\"name\": \"%s\", \"seconds\": %.9f, \"bytes\": %llu, \"runs\": %zu}\n", name, Median(samples),
                static_cast<unsigned long long>(bytes), samples.size());
}

void BenchLoad(int runs) {
    const std::span<const std::uint8_t> package = BenchPackage();
    std::vector<double> load_samples;
    std::vector<double> copy_samples;
    // Run 0 is a warm-up: it brings the constant data into memory.
    for (int run = 0; run <= runs; ++run) {
        {
            FilePackage loaded;
            const double seconds = TimeOnce([&] { loaded.LoadFromBytes(package); });
            Require(loaded.GetCount() == kEntryCount, "LoadFromBytes gave another entry count");
            if (run > 0) load_samples.push_back(seconds);
        }
        {
            std::unique_ptr<std::uint8_t[]> copy;
            const double seconds = TimeOnce([&] {
                copy.reset(new std::uint8_t[package.size()]);
                std::memcpy(copy.get(), package.data(), package.size());
            });
            Require(std::memcmp(copy.get(), package.data(), package.size()) == 0, "the copy differs");
            if (run > 0) copy_samples.push_back(seconds);
        }
    }
    PrintFigure("LoadFromBytes", load_samples, package.size());
    PrintFigure("memcpy into new memory", copy_samples, package.size());
}

struct TargetFile {
    std::string path;
    const Bytes* content = nullptr;
};

// The bare work of an extraction: the folders, then per file one create,
// one write and one close.
bool WritePlainly(const std::vector<std::string>& folders, const std::vector<TargetFile>& files) {
    for (const std::string& folder : folders) CreateDirectoryA(folder.c_str(), nullptr);
    bool ok = true;
    for (const TargetFile& file : files) {
        win::ScopedHandle handle(CreateFileA(file.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle.valid()) {
            ok = false;
            continue;
        }
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(file.content->size());
        ok = WriteFile(handle.get(), file.content->data(), size, &written, nullptr) && written == size && ok;
        ok = handle.Close() && ok;
    }
    return ok;
}

void RemoveInstalled(const std::vector<std::string>& folders, const std::vector<TargetFile>& files) {
    for (const TargetFile& file : files) DeleteFileA(file.path.c_str());
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) RemoveDirectoryA(folder->c_str());
}

bool AllWritten(const std::vector<TargetFile>& files) {
    for (const TargetFile& file : files) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExA(file.path.c_str(), GetFileExInfoStandard, &data)) return false;
        const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        if (size != file.content->size()) return false;
    }
    return true;
}

void BenchExtract(int runs) {
    FilePackage package;
    package.LoadFromBytes(BenchPackage());
    Require(package.GetCount() == kEntryCount, "LoadFromBytes gave another entry count");
    std::vector<PackageEntry> entries;
    package.GetEntries(entries);

    // The plain loop gets its paths and folders ready-made.
    std::vector<TargetFile> files;
    std::set<std::string> folder_set{kFolder};
    std::uint64_t bytes = 0;
    for (const PackageEntry& entry : entries) {
        const std::string path = kFolder + "\\" + EntryNameToText(entry.NameBytes);
        files.push_back({path, &entry.Content});
        for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
            folder_set.insert(path.substr(0, at));
        }
        bytes += entry.Content.size();
    }
    // The set sorts a parent before its children.
    std::vector<std::string> folders(folder_set.begin(), folder_set.end());

    const auto measure = [&](bool extracting) {
        bool ok = true;
        const double seconds = TimeOnce([&] {
            if (extracting) {
                package.ExtractAll(kFolder);
            } else {
                ok = WritePlainly(folders, files);
            }
        });
        Require(ok && AllWritten(files), extracting ? "ExtractAll did not write every file"
                                                    : "the plain loop did not write every file");
        return seconds;
    };
    std::vector<double> extract_fresh, plain_fresh, extract_over, plain_over;
    for (int run = 0; run <= runs; ++run) {
        // Both ways, into an empty folder (folders and files are made) and
        // over the files just written (each is truncated and written again).
        // The order alternates so that neither way always follows the other.
        const bool extract_first = run % 2 == 0;
        double seconds[4] = {};
        for (int turn = 0; turn < 2; ++turn) {
            const bool extracting = (turn == 0) == extract_first;
            RemoveInstalled(folders, files);
            seconds[extracting ? 0 : 1] = measure(extracting);
            seconds[extracting ? 2 : 3] = measure(extracting);
        }
        // Run 0 is a warm-up.
        if (run == 0) continue;
        extract_fresh.push_back(seconds[0]);
        plain_fresh.push_back(seconds[1]);
        extract_over.push_back(seconds[2]);
        plain_over.push_back(seconds[3]);
    }
    RemoveInstalled(folders, files);
    PrintFigure("ExtractAll, new files", extract_fresh, bytes);
    PrintFigure("plain write loop, new files", plain_fresh, bytes);
    PrintFigure("ExtractAll, over existing files", extract_over, bytes);
    PrintFigure("plain write loop, over existing files", plain_over, bytes);
}

int Run(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
    if (runs < 1) throw std::runtime_error("RUNS must be at least 1");
    if (mode == "load") {
        BenchLoad(runs);
    } else if (mode == "extract") {
        BenchExtract(runs);
    } else if (mode == "install") {
        PrintInstallRun();
    } else {
        std::fprintf(stderr, "usage: win_bench load|extract [RUNS] | win_bench install\n");
        return 2;
    }
    return 0;
}

}  // namespace

}  // namespace pemrix::bench

int main(int argc, char** argv) {
    try {
        return pemrix::bench::Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "win_bench: %s\n", error.what());
        return 1;
    }
}
