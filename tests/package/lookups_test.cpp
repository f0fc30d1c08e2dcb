// Entry lookups by name, position and content, with the message processing
// of the searches observed through a counting pump.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "package/entry_search.h"
#include "package/file_package.h"
#include "package/writer.h"
#include "tests/support/file_package.h"
#include "tests/support/package_bytes.h"

namespace pemrix {
namespace {

using test::CountedPackage;
using test::Data;
using test::Entry;

// Converts returned bytes to a std::string so each case can keep its expected content as text and
// compare it to the result directly.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// An empty package gives every lookup its empty result: empty bytes, -1 or an empty name. A pump
// count of 0 shows that no message processing happens when there is no entry to pass over.
TEST(Lookups, EmptyPackageFindsNothingAndProcessesNothing) {
    CountedPackage counted({});
    FilePackage& package = counted.package;
    EXPECT_EQ(Bytes{}, package.GetDataByName("a"));
    EXPECT_EQ(Bytes{}, package.GetDataByIndex(1));
    EXPECT_EQ(-1, package.FindIndexByName("a"));
    EXPECT_EQ(-1, package.FindIndexByData(Data("x")));
    EXPECT_EQ("", package.GetNameByIndex(1));
    EXPECT_EQ("", package.GetNameByData(Data("x")));
    EXPECT_EQ(0, counted.pumps);
}

// The package holds three entries, yet the pump count stays 0. So each empty key is turned away
// before a single entry is visited. The EntrySearch case below shows that the scan itself would
// match an empty key.
TEST(Lookups, EmptyKeysEndAtTheirCheck) {
    // Entry 2 has empty content: an empty data key still does not find it.
    CountedPackage counted({Entry(u"a", "1"), Entry(u"b", ""), Entry(u"c", "3")});
    FilePackage& package = counted.package;
    EXPECT_EQ(Bytes{}, package.GetDataByName(""));
    EXPECT_EQ(-1, package.FindIndexByName(""));
    EXPECT_EQ(-1, package.FindIndexByData({}));
    EXPECT_EQ("", package.GetNameByData(Bytes{}));
    EXPECT_EQ(0, counted.pumps);
}

// Positions start at 1, so 1 is the first entry and 3 the last. Position 0, negative positions, 4
// (one past the end) and both int extremes all give empty content and an empty name.
TEST(Lookups, ByIndex) {
    CountedPackage counted({Entry(u"first", "1"), Entry(u"mid", "2"), Entry(u"\u4E2D.dll", "3")});
    FilePackage& package = counted.package;
    struct Case {
        std::int32_t index;
        std::string data;
        std::string name;
    };
    // The third entry's name has a non-ASCII character, and it comes back as the narrow byte
    // string given here rather than as UTF-16.
    const Case cases[] = {
        {1, "1", "first"},       {3, "3", "\xD6\xD0.dll"}, {0, "", ""},       {-1, "", ""},
        {4, "", ""},             {INT_MIN, "", ""},        {INT_MAX, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        EXPECT_EQ(c.data, Text(package.GetDataByIndex(c.index)));
        EXPECT_EQ(c.name, package.GetNameByIndex(c.index));
    }
    // Reads by position never process messages, whether they hit an entry or miss.
    EXPECT_EQ(0, counted.pumps);

    // The result is a copy.
    Bytes got = package.GetDataByIndex(2);
    got[0] = 'X';
    got.push_back('Y');
    // Neither the overwritten first byte nor the appended byte may show up in a fresh read of
    // entry 2.
    EXPECT_EQ(Data("2"), package.GetDataByIndex(2));
}

// A subclass that claims more entries than it holds: the operations by
// position stay within the entries it really has.
class OvercountingPackage : public FilePackage {
public:
    // The empty lambda is the pump, so this package never processes messages.
    OvercountingPackage() : FilePackage([] {}) {}
    // With the two entries loaded below, this reports 10, and the assertion checks exactly that.
    std::int32_t GetCount() const override { return FilePackage::GetCount() + 8; }
};

TEST(Lookups, PositionsPastTheEntriesHeldWhateverGetCountSays) {
    OvercountingPackage package;
    ASSERT_TRUE(package.LoadFromBytes(BuildPackage({Entry(u"a", "1"), Entry(u"b", "2")}, {})));
    ASSERT_EQ(10, package.GetCount());
    // Position 3 is just past the two entries held, and 10 is the count the override reports. Both
    // are refused by every positional read and edit.
    for (const std::int32_t index : {3, 10}) {
        SCOPED_TRACE("index " + std::to_string(index));
        EXPECT_EQ(Bytes{}, package.GetDataByIndex(index));
        EXPECT_EQ("", package.GetNameByIndex(index));
        EXPECT_FALSE(package.ReplaceDataByIndex(index, Data("x")));
        EXPECT_FALSE(package.RemoveByIndex(index));
    }
    // A position it does not hold appends.
    EXPECT_TRUE(package.AddEntry(5, "c", Data("3")));
    EXPECT_EQ("c", package.GetNameByIndex(3));
    EXPECT_EQ(Data("2"), package.GetDataByIndex(2));
}

// Entries 2 and 5 share a name, entries 3 and 4 a content.
std::vector<PackageEntry> FiveEntries() {
    // The positions are 1 to 5. Searches by name must pick position 2 over 5, and searches by
    // content must pick position 3 over 4.
    return {Entry(u"one", "alpha"), Entry(u"dup", "beta"), Entry(u"three", "gamma"), Entry(u"four", "gamma"),
            Entry(u"dup", "delta")};
}

TEST(Lookups, SearchesByNameTakeTheFirstExactMatch) {
    struct Case {
        std::string name;
        std::int32_t index;
        std::string data;
        int pumps;  // FindIndexByName; GetDataByName processes none
    };
    // A name match at position k processes k-1 messages, one per entry passed over. For example,
    // "four" at 4 processes 3. A miss passes over all five entries and processes 5.
    const Case cases[] = {
        {"one", 1, "alpha", 0},
        {"dup", 2, "beta", 1},
        {"four", 4, "gamma", 3},
        {"DUP", -1, "", 5},     // case counts
        {"Dup", -1, "", 5},
        {"du", -1, "", 5},      // a prefix of a name
        {"dup ", -1, "", 5},
        {"\xD6\xD0", -1, "", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name " + c.name);
        // A fresh package per case makes each count start from the same five entries.
        CountedPackage counted(FiveEntries());
        EXPECT_EQ(c.index, counted.package.FindIndexByName(c.name));
        EXPECT_EQ(c.pumps, counted.pumps);
        // The count is reset so the next check sees only GetDataByName's processing.
        counted.pumps = 0;
        EXPECT_EQ(c.data, Text(counted.package.GetDataByName(c.name)));
        EXPECT_EQ(0, counted.pumps);
    }
}

TEST(Lookups, NamesDifferBySlashAndMatchInCodePage936) {
    // A stored backslash does not match a forward slash in the key. The non-ASCII name is found by
    // the narrow bytes of the key, which must match exactly.
    CountedPackage counted({Entry(u"TTF\\a.ttf", "a"), Entry(u"TTF\\\u5B8B\u4F53.ttf", "song")});
    EXPECT_EQ(-1, counted.package.FindIndexByName("TTF/a.ttf"));
    EXPECT_EQ(1, counted.package.FindIndexByName("TTF\\a.ttf"));
    EXPECT_EQ(2, counted.package.FindIndexByName("TTF\\\xCB\xCE\xCC\xE5.ttf"));  // TTF\宋体.ttf
    EXPECT_EQ(Data("song"), counted.package.GetDataByName("TTF\\\xCB\xCE\xCC\xE5.ttf"));
}

TEST(Lookups, SearchesByContentTakeTheFirstWholeMatch) {
    struct Case {
        std::string data;
        std::int32_t index;
        std::string name;
        int pumps;  // each of FindIndexByData and GetNameByData
    };
    // The first match wins: "gamma" stops at 3 after passing over 1 and 2, so it processes 2.
    // "delta" gives "dup", the name of entry 5 and not of entry 2. Prefixes, longer keys, a case
    // change and a key with a trailing zero byte all miss, so whole lengths and bytes are
    // compared.
    const Case cases[] = {
        {"alpha", 1, "one", 0},
        {"gamma", 3, "three", 2},
        {"delta", 5, "dup", 4},
        {"gam", -1, "", 5},     // a prefix of a content
        {"gammaa", -1, "", 5},  // longer
        {"Gamma", -1, "", 5},
        {std::string("gamm\0", 5), -1, "", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("data " + c.data);
        CountedPackage counted(FiveEntries());
        EXPECT_EQ(c.index, counted.package.FindIndexByData(Data(c.data)));
        EXPECT_EQ(c.pumps, counted.pumps);
        counted.pumps = 0;
        EXPECT_EQ(c.name, counted.package.GetNameByData(Data(c.data)));
        EXPECT_EQ(c.pumps, counted.pumps);
    }
}

TEST(Lookups, MessagesProcessedOncePerEntryPassedOver) {
    std::vector<PackageEntry> entries;
    for (int i = 1; i <= 13; ++i) {
        // u'a' + i - 1 runs from 'a' at i = 1 to 'm' at i = 13, so the names are filea to filem.
        const std::u16string name = u"file" + std::u16string(1, static_cast<char16_t>(u'a' + i - 1));
        entries.push_back(Entry(name, "content " + std::to_string(i)));
    }
    CountedPackage counted(entries);
    FilePackage& package = counted.package;

    struct Case {
        const char* what;
        std::function<void()> call;
        int pumps;
    };
    // Each content search or FindIndexByName that matches at 13 processes 12 messages, and each
    // miss processes 13. GetDataByName and the positional reads process none, even for the last
    // entry or a miss.
    const Case cases[] = {
        {"FindIndexByName, match at 13", [&] { EXPECT_EQ(13, package.FindIndexByName("filem")); }, 12},
        {"FindIndexByName, no match", [&] { EXPECT_EQ(-1, package.FindIndexByName("filez")); }, 13},
        {"GetDataByName, match at 13", [&] { EXPECT_EQ(Data("content 13"), package.GetDataByName("filem")); }, 0},
        {"GetDataByName, no match", [&] { EXPECT_EQ(Bytes{}, package.GetDataByName("filez")); }, 0},
        {"FindIndexByData, match at 13", [&] { EXPECT_EQ(13, package.FindIndexByData(Data("content 13"))); }, 12},
        {"FindIndexByData, no match", [&] { EXPECT_EQ(-1, package.FindIndexByData(Data("content 14"))); }, 13},
        {"GetNameByData, match at 13", [&] { EXPECT_EQ("filem", package.GetNameByData(Data("content 13"))); }, 12},
        {"GetNameByData, no match", [&] { EXPECT_EQ("", package.GetNameByData(Data("content 14"))); }, 13},
        {"GetDataByIndex", [&] { EXPECT_EQ(Data("content 13"), package.GetDataByIndex(13)); }, 0},
        {"GetNameByIndex", [&] { EXPECT_EQ("filem", package.GetNameByIndex(13)); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The package is shared by all cases, so the count is reset before each call.
        counted.pumps = 0;
        c.call();
        EXPECT_EQ(c.pumps, counted.pumps);
    }
    // None of the searches changes the number of entries.
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(package.GetCount()));
}

// A handler run while a search processes messages takes entries away: the
// search ends at once without a match, whatever the package then holds.
TEST(Lookups, SearchesSurviveAPackageThatShrinks) {
    using Search = std::function<bool(FilePackage&)>;  // true when "e" (content "5") was found
    const struct {
        const char* what;
        Search search;
    } searches[] = {
        {"FindIndexByName", [](FilePackage& p) { return p.FindIndexByName("e") == 3; }},
        {"FindIndexByData", [](FilePackage& p) { return p.FindIndexByData(Data("5")) == 3; }},
        {"GetNameByData", [](FilePackage& p) { return p.GetNameByData(Data("5")) == "e"; }},
    };
    struct Case {
        const char* what;
        std::function<void(FilePackage&)> handler;
        bool found;
        int pumps;
        std::int32_t count_after;
    };
    // Each handler runs at the first processing, after entry 1 is passed over. The search then
    // reports no match with exactly one message processed. The package keeps the handler's change:
    // 4 entries, or 0 after Clear.
    const Case cases[] = {
        {"remove the last entry", [](FilePackage& p) { p.RemoveByIndex(p.GetCount()); }, false, 1, 4},
        // e now stands at position 4, but the search has stopped.
        {"remove the first entry", [](FilePackage& p) { p.RemoveByIndex(1); }, false, 1, 4},
        {"clear", [](FilePackage& p) { p.Clear(); }, false, 1, 0},
    };
    // Every search is paired with every handler, each pair on a fresh five-entry package.
    for (const auto& s : searches) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.what) + ", " + c.what);
            CountedPackage counted(
                {Entry(u"a", "1"), Entry(u"b", "2"), Entry(u"c", "3"), Entry(u"d", "4"), Entry(u"e", "5")});
            counted.during_pump = c.handler;
            EXPECT_EQ(c.found, s.search(counted.package));
            EXPECT_EQ(c.pumps, counted.pumps);
            EXPECT_EQ(c.count_after, counted.package.GetCount());
        }
    }
}

// The scans of the codec without a pump: what a host benchmark runs.
TEST(EntrySearch, ScansWithoutPump) {
    // The entries hold a duplicate name "a", a content "xyz" at both 2 and 4, and an empty content
    // at 3.
    const std::vector<PackageEntry> entries = {Entry(u"a", "xy"), Entry(u"b", "xyz"), Entry(u"c", ""),
                                               Entry(u"a", "xyz")};
    struct Case {
        std::string key;
        std::int32_t index;
    };
    // "xyz" finds 2, not 4, and "xy" matches only the whole content of 1. The empty key finds
    // entry 3, whose content is empty, so the refusal of empty keys seen above happens in
    // FilePackage before this scan.
    const Case cases[] = {{"xyz", 2}, {"xy", 1}, {"x", -1}, {"xyzz", -1}, {"", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + c.key);
        EXPECT_EQ(c.index, FindEntryByContent(entries, Data(c.key), {}));
    }
    // The first of the two "a" entries wins. "A" misses because case counts, and an empty list
    // misses.
    EXPECT_EQ(1, FindEntryByName(entries, test::Name(u"a"), {}));
    EXPECT_EQ(-1, FindEntryByName(entries, test::Name(u"A"), {}));
    EXPECT_EQ(-1, FindEntryByName({}, test::Name(u"a"), {}));
}

}  // namespace
}  // namespace pemrix
