// libFuzzer target for the package reader: any bytes are parsed into a list
// that already holds an entry, every byte read is touched, and the entries
// are built and parsed again.
//
// What a rebuild must give back. A parse yields names of two kinds: a name
// that ends at its first zero unit (even length, the zero unit last), or an
// empty name once the index ran out; from the first empty name on, every
// later new entry is empty too. The writer puts each name as held, then the
// running sum of the content lengths, then StoredLength. So every record up
// to the first empty name is found again at the same place, and its name,
// StoredLength and DataOffset read back exactly. Its content is the slice of
// the data region from its own start with StoredLength bytes: the entry
// itself when StoredLength equals its content's length; otherwise the
// following contents spill in (a longer length) or it is cut (a shorter or
// negative one). Records after an empty name are read out of step.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "package/format.h"
#include "package/reader.h"
#include "package/writer.h"

namespace {

using pemrix::Bytes;
using pemrix::PackageEntry;

[[noreturn]] void Fail(const char* what, long long expected, long long actual, std::size_t entry) {
    std::fprintf(stderr, "reader_fuzzer: %s: expected %lld, got %lld (entry %zu)\n", what, expected, actual, entry);
    std::abort();
}

void Check(bool ok, const char* what, long long expected, long long actual, std::size_t entry = 0) {
    if (!ok) Fail(what, expected, actual, entry);
}

PackageEntry ExistingEntry() {
    // "old.txt" with three bytes of content.
    const Bytes name = {'o', 0, 'l', 0, 'd', 0, '.', 0, 't', 0, 'x', 0, 't', 0, 0, 0};
    return PackageEntry{name, 3, Bytes{'o', 'l', 'd'}};
}

// True when the name ends at its first zero unit: the form every named
// record of a parse has.
bool EndsAtFirstZeroUnit(const Bytes& name) {
    if (name.size() < 2 || name.size() % 2 != 0) return false;
    for (std::size_t at = 0; at + 1 < name.size(); at += 2) {
        if (name[at] == 0 && name[at + 1] == 0) return at + 2 == name.size();
    }
    return false;
}

// Reads every byte so that the sanitizers see any entry that points at
// memory it does not own.
unsigned Touch(const Bytes& bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const PackageEntry existing = ExistingEntry();

    std::vector<PackageEntry> first{existing};
    std::size_t pumps = 0;
    const pemrix::EntryPump pump = [&pumps] {
        ++pumps;
        return true;
    };
    const bool parsed = pemrix::ParsePackage(bytes, first, pump);
    if (!parsed) {
        Check(first.size() == 1 && first[0] == existing, "a refused parse changes nothing", 1,
              static_cast<long long>(first.size()));
        Check(pumps == 0, "messages processed by a refused parse", 0, static_cast<long long>(pumps));
        return 0;
    }
    Check(first[0] == existing, "the entry held before stays", 1, 0);
    const std::size_t new_count = first.size() - 1;
    Check(new_count <= pemrix::MaxNewEntries(size), "new entries within the bound",
          static_cast<long long>(pemrix::MaxNewEntries(size)), static_cast<long long>(new_count));
    Check(pumps == new_count, "messages processed once per new entry", static_cast<long long>(new_count),
          static_cast<long long>(pumps));

    std::uint64_t copied = 0;
    for (std::size_t i = 1; i < first.size(); ++i) copied += first[i].Content.size();
    Check(copied <= size, "the contents of one parse copy no more than the bytes hold", static_cast<long long>(size),
          static_cast<long long>(copied));

    // Entries 0 .. named-1 carry names; the rest are empty.
    std::size_t named = first.size();
    volatile unsigned sink = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const PackageEntry& entry = first[i];
        sink = sink + Touch(entry.NameBytes) + Touch(entry.Content);
        Check(entry.Content.size() <= size, "content no longer than the bytes", static_cast<long long>(size),
              static_cast<long long>(entry.Content.size()), i);
        if (entry.StoredLength >= 0) {
            Check(entry.Content.size() <= static_cast<std::size_t>(entry.StoredLength),
                  "content no longer than StoredLength", entry.StoredLength,
                  static_cast<long long>(entry.Content.size()), i);
        } else {
            Check(entry.Content.empty(), "no content for a negative StoredLength", 0,
                  static_cast<long long>(entry.Content.size()), i);
        }
        if (named == first.size()) {
            if (entry.NameBytes.empty()) {
                named = i;
            } else {
                Check(EndsAtFirstZeroUnit(entry.NameBytes), "a name ends at its first zero unit", 1, 0, i);
            }
        }
        if (i >= named) {
            Check(entry.NameBytes.empty() && entry.StoredLength == 0 && entry.Content.empty(),
                  "entries after the index ran out are empty", 0, static_cast<long long>(entry.NameBytes.size()), i);
        }
    }

    const Bytes built = pemrix::BuildPackage(first, pump);
    std::uint64_t index_size = 0;
    std::uint64_t data_size = 0;
    for (const PackageEntry& entry : first) {
        index_size += entry.NameBytes.size() + pemrix::format::kRecordFieldsSize;
        data_size += entry.Content.size();
    }
    Check(built.size() == pemrix::format::kHeaderSize + index_size + data_size, "built size",
          static_cast<long long>(pemrix::format::kHeaderSize + index_size + data_size),
          static_cast<long long>(built.size()));

    std::vector<PackageEntry> second;
    pumps = 0;
    const bool reparsed = pemrix::ParsePackage(built, second, pump);
    const bool within_bound = first.size() <= pemrix::MaxNewEntries(built.size());
    Check(reparsed == within_bound, "a built package is read back unless it holds too many entries", within_bound,
          reparsed);
    if (!reparsed) return 0;
    Check(second.size() == first.size(), "entry count read back", static_cast<long long>(first.size()),
          static_cast<long long>(second.size()));

    const std::span<const std::uint8_t> data_region =
        std::span<const std::uint8_t>(built).subspan(pemrix::format::kHeaderSize + index_size);
    std::uint64_t data_offset = 0;
    // The reader copies no more content than the bytes it reads hold: the
    // entries in order take what their slices give until that budget is spent.
    std::uint64_t budget = built.size();
    for (std::size_t i = 0; i < named; ++i) {
        const PackageEntry& was = first[i];
        const PackageEntry& now = second[i];
        sink = sink + Touch(now.NameBytes) + Touch(now.Content);
        if (was.StoredLength == static_cast<std::int64_t>(was.Content.size()) && was.Content.size() <= budget) {
            Check(now == was, "a well-formed entry reads back equal", 1, 0, i);
            budget -= now.Content.size();
        } else {
            Check(now.NameBytes == was.NameBytes, "name read back", 1, 0, i);
            Check(now.StoredLength == was.StoredLength, "StoredLength read back", was.StoredLength, now.StoredLength,
                  i);
            const std::uint64_t rest = data_region.size() - data_offset;
            const std::uint64_t wanted = was.StoredLength < 0 ? 0 : static_cast<std::uint64_t>(was.StoredLength);
            std::uint64_t take = wanted < rest ? wanted : rest;
            if (take > budget) take = budget;
            budget -= take;
            const auto expected =
                data_region.subspan(static_cast<std::size_t>(data_offset), static_cast<std::size_t>(take));
            Check(Bytes(expected.begin(), expected.end()) == now.Content,
                  "content of a mismatched length is its slice of the data region",
                  static_cast<long long>(expected.size()), static_cast<long long>(now.Content.size()), i);
        }
        data_offset += was.Content.size();
    }
    for (std::size_t i = named; i < second.size(); ++i) sink = sink + Touch(second[i].NameBytes) + Touch(second[i].Content);

    // With every entry well formed the rebuild gives the same bytes.
    bool all_well_formed = named == first.size();
    for (const PackageEntry& entry : first) {
        all_well_formed = all_well_formed && entry.StoredLength == static_cast<std::int64_t>(entry.Content.size());
    }
    if (all_well_formed) {
        Check(pemrix::BuildPackage(second, pump) == built, "a rebuild of well-formed entries gives the same bytes", 1,
              0);
    }
    return 0;
}
