// The package codec against the bare copy and comparison it cannot avoid,
// on the benchmark package (bench/make_bench_package.py).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "package/entry_search.h"
#include "package/package_entry.h"
#include "package/reader.h"
#include "package/writer.h"

namespace {

using pemrix::Bytes;
using pemrix::PackageEntry;

// The codec processes messages once per entry; on the host the pump does
// nothing, but the call stays.
const pemrix::EntryPump kPump = [] { return true; };

constexpr std::size_t kEntryCount = 13;

const Bytes& PackageBytes() {
    static const Bytes bytes = [] {
        const char* path = PEMRIX_BENCH_PACKAGE_PATH;
        std::ifstream in(path, std::ios::binary);
        Bytes read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (read.empty()) {
            std::fprintf(stderr, "codec_bench: cannot read the benchmark package %s\n", path);
            std::exit(2);
        }
        return read;
    }();
    return bytes;
}

const std::vector<PackageEntry>& PackageEntries() {
    static const std::vector<PackageEntry> entries = [] {
        std::vector<PackageEntry> parsed;
        if (!pemrix::ParsePackage(PackageBytes(), parsed, kPump) || parsed.size() != kEntryCount) {
            std::fprintf(stderr, "codec_bench: the benchmark package does not parse into %zu entries\n", kEntryCount);
            std::exit(2);
        }
        return parsed;
    }();
    return entries;
}

// What the content search compares with: the last entry's content, and the
// same bytes with the last one changed, so that the length agrees and every
// byte must be read before the search gives up.
const Bytes& LastContentKey() {
    static const Bytes key = PackageEntries().back().Content;
    return key;
}

const Bytes& UnmatchedKey() {
    static const Bytes key = [] {
        Bytes changed = LastContentKey();
        changed.back() ^= 0xFF;
        return changed;
    }();
    return key;
}

void ParsePackage(benchmark::State& state) {
    const Bytes& bytes = PackageBytes();
    for (auto _ : state) {
        std::vector<PackageEntry> entries;
        const bool ok = pemrix::ParsePackage(bytes, entries, kPump);
        benchmark::DoNotOptimize(entries.data());
        if (!ok || entries.size() != kEntryCount) state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BuildPackage(benchmark::State& state) {
    const std::vector<PackageEntry>& entries = PackageEntries();
    const std::size_t expected = PackageBytes().size();
    for (auto _ : state) {
        const Bytes built = pemrix::BuildPackage(entries, kPump);
        benchmark::DoNotOptimize(built.data());
        if (built.size() != expected) state.SkipWithError("build gave another size");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * expected));
}

// The copy that parsing and building cannot avoid: every byte of the package
// into memory that the result owns.
void MemcpyIntoNewMemory(benchmark::State& state) {
    const Bytes& bytes = PackageBytes();
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size()]);
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void MemcpyIntoWarmMemory(benchmark::State& state) {
    const Bytes& bytes = PackageBytes();
    Bytes copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// FindIndexByData's scan, as FilePackage runs it after its checks.
void FindIndexByDataScan(benchmark::State& state, const Bytes& key, std::int32_t expected) {
    const std::vector<PackageEntry>& entries = PackageEntries();
    for (auto _ : state) {
        const std::int32_t found = pemrix::FindEntryByContent(entries, key, kPump);
        benchmark::DoNotOptimize(found);
        if (found != expected) state.SkipWithError("search gave another position");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * key.size()));
}

void MemcmpScan(benchmark::State& state, const Bytes& key, bool expected_equal) {
    const Bytes& last = PackageEntries().back().Content;
    for (auto _ : state) {
        const bool equal = std::memcmp(last.data(), key.data(), key.size()) == 0;
        benchmark::DoNotOptimize(equal);
        if (equal != expected_equal) state.SkipWithError("comparison gave another result");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * key.size()));
}

void FindIndexByDataLast(benchmark::State& state) { FindIndexByDataScan(state, LastContentKey(), 13); }
void FindIndexByDataNone(benchmark::State& state) { FindIndexByDataScan(state, UnmatchedKey(), -1); }
void MemcmpLast(benchmark::State& state) { MemcmpScan(state, LastContentKey(), true); }
void MemcmpNone(benchmark::State& state) { MemcmpScan(state, UnmatchedKey(), false); }

BENCHMARK(ParsePackage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BuildPackage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyIntoNewMemory)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyIntoWarmMemory)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FindIndexByDataLast)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MemcmpLast)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FindIndexByDataNone)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MemcmpNone)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Every content lands in new memory, as in the one load of an installer
    // run. glibc would otherwise raise its mmap threshold after the first
    // large free and hand out warm heap memory, depending on which benchmark
    // ran before; a fixed threshold keeps every large block a fresh mapping.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
