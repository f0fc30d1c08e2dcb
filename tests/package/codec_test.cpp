// The package byte form: writer output against golden bytes, the reader on
// good and damaged packages, and round trips. Platform-free: runs natively
// under the sanitizers and in the win64 test binary.

#include <gtest/gtest.h>

#include <cstring>

#include "package/format.h"
#include "package/reader.h"
#include "package/writer.h"
#include "tests/support/package_bytes.h"

namespace pemrix {
namespace {

using test::Append;
using test::AppendField64;
using test::AppendInt32;
using test::Data;
using test::Entry;
using test::Header;
using test::Name;

const EntryPump kNoPump;

std::vector<PackageEntry> Parse(const Bytes& bytes, bool* ok = nullptr) {
    std::vector<PackageEntry> entries;
    const bool result = ParsePackage(bytes, entries, kNoPump);
    if (ok) *ok = result;
    return entries;
}

TEST(Writer, OneEntryIsTheGolden59Bytes) {
    const Bytes expected = {
        '5', '3', '1', 'E', '9', '8', '2', '0', '4', 'F', '8', '5', '4', '2', 'F', '0',
        0x01, 0x00, 0x00, 0x00,                          // EntryCount 1
        0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // HeaderSize 36
        0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // IndexSize 20
        0x61, 0x00, 0x00, 0x00,                          // "a", terminator
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // DataOffset 0
        0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // DataLength 3
        0x41, 0x42, 0x43,
    };
    EXPECT_EQ(expected, BuildPackage({Entry(u"a", "ABC")}, kNoPump));
}

TEST(Writer, OffsetsFollowContentsAndLengthsFollowStoredLength) {
    PackageEntry longer = Entry(u"b", "12345");
    longer.StoredLength = 9;  // out of step with its content
    PackageEntry negative = Entry(u"c", "xy");
    negative.StoredLength = -1;
    PackageEntry nameless{{}, 1, Data("z")};
    const Bytes bytes = BuildPackage({Entry(u"a", "ABC"), Entry(u"e", ""), longer, negative, nameless}, kNoPump);

    // Records: a(4+16) e(4+16) b(4+16) c(4+16) nameless(16) = 96.
    ASSERT_EQ(36u + 96u + 3u + 0u + 5u + 2u + 1u, bytes.size());
    EXPECT_EQ(5, format::ReadInt32(bytes, 16));
    EXPECT_EQ(96, format::ReadInt32(bytes, 28));
    struct Field { std::size_t at; std::int32_t value; };
    const Field fields[] = {
        {36 + 4, 0},       {36 + 12, 3},        // a
        {56 + 4, 3},       {56 + 12, 0},        // e: empty, same offset as the next
        {76 + 4, 3},       {76 + 12, 9},        // b: StoredLength, not the content length
        {96 + 4, 8},       {96 + 12, -1},       // c: offset moved by 5 real bytes
        {116 + 0, 10},     {116 + 8, 1},        // nameless: only its two fields
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.at);
        EXPECT_EQ(f.value, format::ReadInt32(bytes, f.at));
        EXPECT_EQ(0, format::ReadInt32(bytes, f.at + 4)) << "high word of an 8-byte field";
    }
    const Bytes negative_field(bytes.begin() + 96 + 12, bytes.begin() + 96 + 20);
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), negative_field);
    EXPECT_EQ(Data("ABC12345xyz"), Bytes(bytes.end() - 11, bytes.end()));
}

TEST(Writer, NoEntriesGiveNoBytesAndPumpRunsPerEntry) {
    int pumps = 0;
    const EntryPump count = [&] { ++pumps; return true; };
    EXPECT_TRUE(BuildPackage({}, count).empty());
    EXPECT_EQ(0, pumps);
    BuildPackage({Entry(u"a", "1"), Entry(u"b", "2"), Entry(u"c", "3")}, count);
    EXPECT_EQ(3, pumps);
}

TEST(Reader, EmptyPackageTemplate) {
    const auto tpl = format::EmptyPackageTemplate();
    ASSERT_EQ(98u, tpl.size());
    std::vector<PackageEntry> entries;
    ASSERT_TRUE(ParsePackage(tpl, entries, kNoPump));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(Name(u"Create from Tolvek.txt"), entries[0].NameBytes);
    EXPECT_EQ(46u, entries[0].NameBytes.size());
    EXPECT_EQ(0, entries[0].StoredLength);
    EXPECT_TRUE(entries[0].Content.empty());
    // The writer gives the template back from its entry.
    EXPECT_EQ(Bytes(tpl.begin(), tpl.end()), BuildPackage(entries, kNoPump));
}

TEST(Reader, RefusesWhatIsNoPackage) {
    Bytes lower = BuildPackage({Entry(u"a", "ABC")}, kNoPump);
    std::memcpy(lower.data(), "531e98204f8542f0", 16);
    Bytes negative = BuildPackage({Entry(u"a", "ABC")}, kNoPump);
    negative[16] = negative[17] = negative[18] = negative[19] = 0xFF;
    Bytes short_magic = test::Magic();
    short_magic.pop_back();
    Bytes huge = test::Magic();
    AppendInt32(huge, 0x7FFFFFFF);
    const struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"15 bytes of magic", short_magic},
        {"magic in lower case", lower},
        {"foreign bytes", Data("abc")},
        {"EntryCount -1", negative},
        {"EntryCount 0x7FFFFFFF", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PackageEntry> entries = {Entry(u"1", "x"), Entry(u"2", "y"), Entry(u"3", "z"),
                                             Entry(u"4", "w")};
        const auto before = entries;
        EXPECT_FALSE(ParsePackage(c.bytes, entries, kNoPump));
        EXPECT_EQ(before, entries);
    }
}

TEST(Reader, TotalCountMayNotPassInt32) {
    // 100 entries held: 2^31 - 100 more would pass the 32-bit total.
    Bytes bytes = Header(0x7FFFFFFF - 99, 0);
    std::vector<PackageEntry> entries(100);
    EXPECT_FALSE(ParsePackage(bytes, entries, kNoPump));
    EXPECT_EQ(100u, entries.size());
}

TEST(Reader, CountIsBoundedByWhatTheBytesCanHold) {
    // Far more entries than 36 bytes could describe: refused without
    // allocating them. The bound keeps the small cases of the format.
    EXPECT_LT(MaxNewEntries(36), 100000u);
    bool ok = true;
    Parse(Header(static_cast<std::uint32_t>(MaxNewEntries(36) + 1), 0), &ok);
    EXPECT_FALSE(ok);
    const auto entries = Parse(Header(static_cast<std::uint32_t>(MaxNewEntries(36)), 0), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(MaxNewEntries(36), entries.size());
}

TEST(Reader, ShortAndEmptyHeaders) {
    bool ok = false;
    EXPECT_TRUE(Parse(test::Magic(), &ok).empty());
    EXPECT_TRUE(ok);

    Bytes two = test::Magic();
    two.push_back(0x02);
    const auto entries = Parse(two, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(PackageEntry{}, entries[0]);
    EXPECT_EQ(PackageEntry{}, entries[1]);

    EXPECT_TRUE(Parse(Header(0, 0), &ok).empty());
    EXPECT_TRUE(ok);
}

TEST(Reader, AppendsBehindEntriesAlreadyHeld) {
    std::vector<PackageEntry> entries = {Entry(u"old1", "o"), Entry(u"old2", "p")};
    const Bytes bytes = BuildPackage({Entry(u"x", "1"), Entry(u"y", "22"), Entry(u"z", "333")}, kNoPump);
    int pumps = 0;
    ASSERT_TRUE(ParsePackage(bytes, entries, [&] { ++pumps; return true; }));
    ASSERT_EQ(5u, entries.size());
    EXPECT_EQ(Entry(u"old1", "o"), entries[0]);
    EXPECT_EQ(Entry(u"old2", "p"), entries[1]);
    EXPECT_EQ(Entry(u"z", "333"), entries[4]);
    EXPECT_EQ(3, pumps);
}

TEST(Reader, DamagedPackagesReadWithoutComplaint) {
    const Bytes good = BuildPackage({Entry(u"a.txt", "hello"), Entry(u"b.txt", "world!")}, kNoPump);

    Bytes more_count = good;
    more_count[16] = 5;
    bool ok = false;
    auto entries = Parse(more_count, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(5u, entries.size());
    EXPECT_EQ(Entry(u"a.txt", "hello"), entries[0]);
    EXPECT_EQ(Entry(u"b.txt", "world!"), entries[1]);
    for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(PackageEntry{}, entries[i]) << i;

    Bytes fewer_count = good;
    fewer_count[16] = 1;
    entries = Parse(fewer_count);
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(Entry(u"a.txt", "hello"), entries[0]);

    // Cut inside the data of the last entry: its content is what remains,
    // its StoredLength the value of its record.
    const Bytes cut(good.begin(), good.end() - 2);
    entries = Parse(cut);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(Data("worl"), entries[1].Content);
    EXPECT_EQ(6, entries[1].StoredLength);

    Bytes no_index = good;
    no_index[28] = 0;
    entries = Parse(no_index);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(PackageEntry{}, entries[0]);

    // A negative DataOffset reaches back into the index.
    Bytes negative_offset = good;
    for (int i = 0; i < 4; ++i) negative_offset[36 + 12 + i] = 0xFF;  // a.txt's DataOffset: -1
    entries = Parse(negative_offset);
    ASSERT_EQ(2u, entries.size());
    const std::int64_t start = 36 + 56 - 1;  // one byte before the data region
    EXPECT_EQ(Bytes(good.begin() + start, good.begin() + start + 5), entries[0].Content);
}

TEST(Reader, NamesReadBackExactlyWhateverTheirLastUnit) {
    // Names whose units have a zero byte beside another zero byte: the
    // reader steps through whole units, so each reads back as written and
    // the following record stays in step.
    const std::vector<PackageEntry> written = {
        Entry(u"\u4E2D", "zhong"),
        Entry(u"A\u4E00", "yi"),
        Entry(u"\u0100\u0041", "x"),
        Entry(u"TTF\\\u5B8B\u4F53.ttf", "font"),
        Entry(u"last.txt", "end"),
    };
    const Bytes bytes = BuildPackage(written, kNoPump);
    bool ok = false;
    EXPECT_EQ(written, Parse(bytes, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(bytes, BuildPackage(Parse(bytes), kNoPump));
}

TEST(Reader, NameWithoutTerminatorLeavesTheRestEmpty) {
    // The index holds one unit and then ends: no zero unit before its end.
    Bytes bytes = Header(3, 3);
    Append(bytes, {0x41, 0x00, 0x00});
    const auto entries = Parse(bytes);
    ASSERT_EQ(3u, entries.size());
    for (const auto& entry : entries) EXPECT_EQ(PackageEntry{}, entry);
}

TEST(Reader, IndexSizeBeyondTheEndIsCut) {
    Bytes bytes = BuildPackage({Entry(u"a", "ABC")}, kNoPump);
    bytes[28] = 0xFF;
    bytes[29] = 0xFF;
    const auto entries = Parse(bytes);
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(Name(u"a"), entries[0].NameBytes);
    EXPECT_EQ(3, entries[0].StoredLength);
    // The data region now starts past the end: nothing to take.
    EXPECT_TRUE(entries[0].Content.empty());
}

TEST(Reader, OverlappingRecordsCopyNoMoreThanTheBytesHold) {
    // 2,000 nameless records that all point at the whole package: each
    // content alone may be a large slice, but together they stay within the
    // input, the later ones cut; every StoredLength stays as read.
    constexpr std::uint32_t kRecords = 2000;
    Bytes bytes = Header(kRecords, kRecords * 18);
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        Append(bytes, {0x00, 0x00});
        AppendField64(bytes, 0x80000001u);  // DataOffset -0x7FFFFFFF: back to byte 0
        AppendField64(bytes, 0x7FFFFFFFu);
    }
    bool ok = false;
    const auto entries = Parse(bytes, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(kRecords, entries.size());
    std::uint64_t copied = 0;
    for (const auto& entry : entries) {
        copied += entry.Content.size();
        EXPECT_EQ(0x7FFFFFFF, entry.StoredLength);
    }
    EXPECT_EQ(bytes.size(), copied);
    EXPECT_EQ(bytes, entries[0].Content) << "the first record takes its whole slice";
    EXPECT_TRUE(entries[1].Content.empty());
}

TEST(Reader, EveryTruncatedPrefixReadsWithinTheBytes) {
    const Bytes good = BuildPackage(
        {Entry(u"TTF\\a.ttf", "0123456789"), Entry(u"\u4E2D.dll", "abc"), Entry(u"Pemrix.exe", "MZ!")}, kNoPump);
    for (std::size_t n = 0; n <= good.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        bool ok = false;
        const auto entries = Parse(prefix, &ok);
        EXPECT_EQ(n >= 16, ok);
        std::size_t content = 0;
        for (const auto& entry : entries) content += entry.Content.size();
        EXPECT_LE(content, n);
    }
}

TEST(RoundTrip, BuildParseBuildGivesTheSameBytes) {
    std::vector<PackageEntry> entries;
    for (int i = 0; i < 13; ++i) {
        std::u16string name = u"TTF\\font";
        name += static_cast<char16_t>(u'a' + i);
        name += u".ttf";
        std::string content(static_cast<std::size_t>(i * 37 + 1), static_cast<char>(i));
        entries.push_back(Entry(name, content));
    }
    const Bytes first = BuildPackage(entries, kNoPump);
    const auto parsed = Parse(first);
    EXPECT_EQ(entries, parsed);
    EXPECT_EQ(first, BuildPackage(parsed, kNoPump));
}

}  // namespace
}  // namespace pemrix
