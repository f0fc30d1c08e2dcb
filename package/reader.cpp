#include "package/reader.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "package/format.h"

namespace pemrix {

namespace {

// The smallest record: a lone zero unit and the two 8-byte fields.
constexpr std::uint64_t kMinRecordSize = 2 + format::kRecordFieldsSize;
// Empty entries granted beyond what the bytes could hold, so that a short
// header such as the magic followed by a count of 2 still reads as the
// format says. Each costs a few dozen bytes.
constexpr std::uint64_t kSpareEmptyEntries = 65536;

// The offset of the first zero UTF-16 unit at or after `from`, stepping two
// bytes at a time; `npos` when no whole zero unit lies before the end.
constexpr std::uint64_t npos = std::numeric_limits<std::uint64_t>::max();

std::uint64_t FindZeroUnit(std::span<const std::uint8_t> index, std::uint64_t from) {
    for (std::uint64_t at = from; at + 1 < index.size(); at += 2) {
        if (index[at] == 0 && index[at + 1] == 0) return at;
    }
    return npos;
}

}  // namespace

std::uint64_t MaxNewEntries(std::uint64_t byte_count) {
    return byte_count / kMinRecordSize + kSpareEmptyEntries;
}

bool ParsePackage(std::span<const std::uint8_t> bytes, std::vector<PackageEntry>& entries,
                  const EntryPump& pump, CodecOutcome* outcome) {
    const auto finish = [outcome](CodecOutcome how) {
        if (outcome) *outcome = how;
        return how == CodecOutcome::Done;
    };
    if (bytes.size() < format::kMagic.size() ||
        !std::equal(format::kMagic.begin(), format::kMagic.end(), bytes.begin())) {
        return finish(CodecOutcome::Refused);
    }

    const std::int32_t count = format::ReadInt32(bytes, format::kEntryCountOffset);
    const std::uint64_t old_count = entries.size();
    if (count < 0) return finish(CodecOutcome::Refused);
    const std::uint64_t new_count = static_cast<std::uint64_t>(count);
    if (old_count + new_count > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return finish(CodecOutcome::Refused);
    }
    if (new_count > MaxNewEntries(bytes.size())) return finish(CodecOutcome::Refused);

    // All new entries exist before the first record is read. A resize that
    // fails leaves the list as it was.
    const std::size_t total = static_cast<std::size_t>(old_count + new_count);
    try {
        entries.resize(total);
    } catch (const std::bad_alloc&) {
        return finish(CodecOutcome::Refused);
    } catch (const std::length_error&) {
        return finish(CodecOutcome::Refused);
    }

    const std::int32_t index_size = format::ReadInt32(bytes, format::kIndexSizeOffset);
    const std::span<const std::uint8_t> index =
        format::Slice(bytes, static_cast<std::int64_t>(format::kHeaderSize), index_size);
    const std::int64_t data_start = static_cast<std::int64_t>(format::kHeaderSize) + index_size;

    // Every content is a copy of its slice, and records may all point at the
    // same bytes: unchecked, a package of S bytes could make about S*S/18
    // bytes of copies. A package as the writer makes it copies less than its
    // own size, so that is the budget; contents past it are cut.
    std::uint64_t content_budget = bytes.size();

    std::uint64_t pos = 0;
    bool index_exhausted = false;
    for (std::uint64_t i = 0; i < new_count; ++i) {
        if (!index_exhausted) {
            const std::uint64_t zero = FindZeroUnit(index, pos);
            if (zero == npos) {
                // Nothing further can be found: this entry and every later
                // one stay empty.
                index_exhausted = true;
            } else {
                // Only a pump that hid a change gets here with another list.
                if (entries.size() != total) return finish(CodecOutcome::EntriesChanged);
                PackageEntry& entry = entries[static_cast<std::size_t>(old_count + i)];
                const std::uint64_t name_end = zero + 2;
                const std::int32_t offset = format::ReadInt32(index, name_end);
                const std::int32_t stored_length = format::ReadInt32(index, name_end + 8);
                auto content = format::Slice(bytes, data_start + offset, stored_length);
                if (content.size() > content_budget) content = content.first(static_cast<std::size_t>(content_budget));
                try {
                    entry.NameBytes.assign(index.begin() + static_cast<std::ptrdiff_t>(pos),
                                           index.begin() + static_cast<std::ptrdiff_t>(name_end));
                    entry.Content.assign(content.begin(), content.end());
                } catch (const std::bad_alloc&) {
                    // The handlers so far changed nothing, so dropping the
                    // new entries gives back the list the parse started on.
                    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(old_count), entries.end());
                    return finish(CodecOutcome::OutOfMemory);
                }
                entry.StoredLength = stored_length;
                content_budget -= content.size();
                pos = name_end + format::kRecordFieldsSize;
            }
        }
        if (pump && !pump()) return finish(CodecOutcome::EntriesChanged);
    }
    return finish(CodecOutcome::Done);
}

}  // namespace pemrix
