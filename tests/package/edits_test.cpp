// Entry edits: adding at a position, removing by name and position, and
// replacing content, checked through the entries and the built byte form.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/file_package.h"
#include "package/format.h"
#include "package/writer.h"
#include "tests/support/file_package.h"
#include "tests/support/package_bytes.h"

namespace pemrix {
namespace {

using test::CountedPackage;
using test::Data;
using test::EntriesOf;
using test::Entry;

// The names of the entries, joined: "A,B,C".
std::string Names(const FilePackage& package) {
    std::string out;
    // Indices run from 1 through GetCount inclusive, the 1-based numbering that every edit check
    // below relies on. An empty package gives the empty string.
    for (std::int32_t i = 1; i <= package.GetCount(); ++i) {
        if (i > 1) out += ',';
        out += package.GetNameByIndex(i);
    }
    return out;
}

// The content lengths 1, 2 and 3 differ, so a moved or swapped content shows in both the order and
// the StoredLength checks. Each call returns a new list, so every case starts unchanged and Abc()
// can serve as the expected value.
std::vector<PackageEntry> Abc() { return {Entry(u"A", "a"), Entry(u"B", "bb"), Entry(u"C", "ccc")}; }

TEST(AddEntry, PositionsInsertOrAppend) {
    // Built by assignment and then reset rather than written as std::nullopt. The case shows that
    // an optional which once held 2 is treated like an omitted position and appends rather than
    // inserting at 2.
    std::optional<std::int32_t> cleared = 2;
    cleared.reset();  // the value 2 with its given-flag cleared
    struct Case {
        const char* what;
        std::optional<std::int32_t> position;
        const char* order;
    };
    // Only positions 1 through 3 insert before that entry. Count + 1 and every position out of
    // range, including 0, negatives and both int32 extremes, append at the end, the same as an
    // omitted position.
    const Case cases[] = {
        {"1", 1, "N,A,B,C"},
        {"3", 3, "A,B,N,C"},
        {"4 (count + 1)", 4, "A,B,C,N"},
        {"5", 5, "A,B,C,N"},
        {"0", 0, "A,B,C,N"},
        {"-1", -1, "A,B,C,N"},
        {"INT_MIN", INT32_MIN, "A,B,C,N"},
        {"INT_MAX", INT32_MAX, "A,B,C,N"},
        {"omitted", std::nullopt, "A,B,C,N"},
        {"2, not given", cleared, "A,B,C,N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("position ") + c.what);
        CountedPackage counted(Abc());
        EXPECT_TRUE(counted.package.AddEntry(c.position, "N", Data("new")));
        EXPECT_EQ(c.order, Names(counted.package));
        // Adding runs no message processing, unlike the name search in RemoveByName, so the pump
        // count stays 0.
        EXPECT_EQ(0, counted.pumps);
        // FindIndexByName returns a 1-based index, hence at - 1 into the entry list. ASSERT_GT
        // ends the case before indexing if N was not found.
        const std::int32_t at = counted.package.FindIndexByName("N");
        ASSERT_GT(at, 0);
        const PackageEntry added = EntriesOf(counted.package)[static_cast<std::size_t>(at - 1)];
        EXPECT_EQ(Entry(u"N", "new"), added);  // name, StoredLength 3 and content
    }
}

TEST(AddEntry, Refusals) {
    FilePackage empty;
    // A default FilePackage holds no entries and refuses additions even with a valid name and
    // data. Only CreateEmpty or a load makes it accept them.
    EXPECT_FALSE(empty.AddEntry(std::nullopt, "N", Data("x")));
    EXPECT_EQ(0, empty.GetCount());

    struct Case {
        const char* what;
        std::string name;
        Bytes data;
    };
    // Both the name and the data must be non-empty. Each refusal is checked with an explicit
    // position and with an omitted one, and the list must stay exactly Abc().
    const Case cases[] = {
        {"empty name", "", Data("x")},
        {"empty data", "N", Bytes{}},
        {"both empty", "", Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountedPackage counted(Abc());
        EXPECT_FALSE(counted.package.AddEntry(1, c.name, c.data));
        EXPECT_FALSE(counted.package.AddEntry(std::nullopt, c.name, c.data));
        EXPECT_EQ(Abc(), EntriesOf(counted.package));
    }

    // After CreateEmpty the placeholder stays entry 1.
    EXPECT_TRUE(empty.CreateEmpty());
    EXPECT_TRUE(empty.AddEntry(std::nullopt, "N", Data("x")));
    EXPECT_EQ("Create from Tolvek.txt,N", Names(empty));
}

TEST(AddEntry, DuplicateNamesAreKeptAndTheFirstIsActedOn) {
    CountedPackage counted(Abc());
    FilePackage& package = counted.package;
    // A name that already exists is accepted and appended. FindIndexByName then returns 2, the
    // first match, not 4.
    ASSERT_TRUE(package.AddEntry(std::nullopt, "B", Data("second b")));
    EXPECT_EQ("A,B,C,B", Names(package));
    EXPECT_EQ(2, package.FindIndexByName("B"));

    // Replacing and removing by name act only on that first B. Entry 4 keeps "second b", and after
    // the removal it slides down to index 3.
    EXPECT_TRUE(package.ReplaceDataByName("B", Data("replaced")));
    EXPECT_EQ(Data("replaced"), package.GetDataByIndex(2));
    EXPECT_EQ(Data("second b"), package.GetDataByIndex(4));

    EXPECT_TRUE(package.RemoveByName("B"));
    EXPECT_EQ("A,C,B", Names(package));
    EXPECT_EQ(Data("second b"), package.GetDataByIndex(3));
}

TEST(Remove, ByName) {
    const std::vector<PackageEntry> five = {Entry(u"one", "1"), Entry(u"two", "2"), Entry(u"three", "3"),
                                            Entry(u"four", "4"), Entry(u"five", "5")};
    struct Case {
        std::string name;
        bool removed;
        const char* order;
        int pumps;
    };
    // The pumps column counts message processing steps during the name search, one per entry
    // passed before the match. So "one" costs 0, "three" costs 2 and "five" costs 4, while a miss
    // passes all 5. An empty name is refused before any search, hence 0.
    const Case cases[] = {
        {"one", true, "two,three,four,five", 0},
        {"three", true, "one,two,four,five", 2},
        {"five", true, "one,two,three,four", 4},
        {"Three", false, "one,two,three,four,five", 5},  // case counts
        {"thre", false, "one,two,three,four,five", 5},
        {"", false, "one,two,three,four,five", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name " + c.name);
        CountedPackage counted(five);
        EXPECT_EQ(c.removed, counted.package.RemoveByName(c.name));
        EXPECT_EQ(c.order, Names(counted.package));
        EXPECT_EQ(c.pumps, counted.pumps);
    }
    FilePackage empty;
    // An empty package refuses removal by name as well.
    EXPECT_FALSE(empty.RemoveByName("one"));
}

TEST(Remove, ByIndex) {
    struct Case {
        std::int32_t index;
        bool removed;
        const char* order;
    };
    // Valid indices are 1 through count. The values 0, -1, count + 1 and INT32_MIN are refused and
    // leave the order untouched. Removal by index runs no message processing in any case.
    const Case cases[] = {
        {1, true, "B,C"}, {3, true, "A,B"}, {2, true, "A,C"}, {0, false, "A,B,C"},
        {-1, false, "A,B,C"}, {4, false, "A,B,C"}, {INT32_MIN, false, "A,B,C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        CountedPackage counted(Abc());
        EXPECT_EQ(c.removed, counted.package.RemoveByIndex(c.index));
        EXPECT_EQ(c.order, Names(counted.package));
        EXPECT_EQ(0, counted.pumps);
    }
}

TEST(Remove, TheOnlyEntryLeavesAPackageThatRefusesEdits) {
    CountedPackage counted({Entry(u"only", "x")});
    FilePackage& package = counted.package;
    // Removing the only entry leaves a count of 0, and the package then behaves like a new one:
    // every edit is refused and BuildBytes gives no bytes. CreateEmpty brings it back to the
    // single placeholder, after which adding works again.
    EXPECT_TRUE(package.RemoveByIndex(1));
    EXPECT_EQ(0, package.GetCount());
    EXPECT_FALSE(package.AddEntry(std::nullopt, "N", Data("x")));
    EXPECT_FALSE(package.RemoveByIndex(1));
    EXPECT_FALSE(package.RemoveByName("only"));
    EXPECT_FALSE(package.ReplaceDataByIndex(1, Data("y")));
    EXPECT_FALSE(package.ReplaceDataByName("only", Data("y")));
    EXPECT_EQ(0, package.GetCount());
    EXPECT_EQ(Bytes{}, package.BuildBytes());

    ASSERT_TRUE(package.CreateEmpty());
    EXPECT_TRUE(package.AddEntry(std::nullopt, "N", Data("x")));
    EXPECT_EQ(2, package.GetCount());
}

// A handler run during RemoveByName's message processing takes entries
// away: the search ends at once and removes nothing more.
TEST(Remove, ByNameSurvivesAPackageThatShrinks) {
    struct Case {
        const char* what;
        std::function<void(FilePackage&)> handler;
        bool removed;
        const char* order;
        int pumps;
    };
    // The first pump comes after entry a fails to match "e". Each handler shrinks the package
    // there, and the search returns false at once instead of reading on, so pumps stays 1 and only
    // the handler's own change shows in the order.
    const Case cases[] = {
        {"remove the last entry", [](FilePackage& p) { p.RemoveByIndex(p.GetCount()); }, false, "a,b,c,d", 1},
        {"remove the first entry", [](FilePackage& p) { p.RemoveByIndex(1); }, false, "b,c,d,e", 1},
        {"clear", [](FilePackage& p) { p.Clear(); }, false, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountedPackage counted(
            {Entry(u"a", "1"), Entry(u"b", "2"), Entry(u"c", "3"), Entry(u"d", "4"), Entry(u"e", "5")});
        counted.during_pump = c.handler;
        EXPECT_EQ(c.removed, counted.package.RemoveByName("e"));
        EXPECT_EQ(c.order, Names(counted.package));
        EXPECT_EQ(c.pumps, counted.pumps);
    }
}

// The DataLength field of record `index` (1-based) in a built package.
std::uint32_t RecordedLength(const Bytes& built, std::int32_t index) {
    // The walk starts after the fixed header. Each record is a name of 16-bit units ending in a
    // zero unit, followed by kRecordFieldsSize bytes of fields, with the DataLength 8 bytes in.
    // For Abc(), "A" plus its terminator takes 4 bytes, so record 1's DataLength sits 12 bytes
    // after the header. There is no end check, so index must name an existing record.
    std::size_t at = format::kHeaderSize;
    for (std::int32_t i = 1;; ++i) {
        // The name ends at the first zero pair that starts on a unit boundary. Because the walk
        // steps by whole units, a unit whose high byte is zero, such as the 0x41 in "A", is not
        // taken for the end.
        std::size_t name_end = at;
        while (built[name_end] != 0 || built[name_end + 1] != 0) name_end += 2;
        const std::size_t fields = name_end + 2;
        // Only the low 4 bytes of the 8-byte DataLength field are read.
        if (i == index) return static_cast<std::uint32_t>(format::ReadInt32(built, fields + 8));
        at = fields + format::kRecordFieldsSize;
    }
}

TEST(Replace, EmptyOrOmittedDataEmptiesTheEntry) {
    struct Case {
        const char* what;
        std::function<bool(FilePackage&)> replace;
    };
    // Empty bytes and an omitted argument must have the same effect: B keeps its name and gets
    // empty content with StoredLength 0, which matches Entry(u"B", "").
    const Case cases[] = {
        {"by index, empty", [](FilePackage& p) { return p.ReplaceDataByIndex(2, Bytes{}); }},
        {"by index, omitted", [](FilePackage& p) { return p.ReplaceDataByIndex(2); }},
        {"by name, empty", [](FilePackage& p) { return p.ReplaceDataByName("B", Bytes{}); }},
        {"by name, omitted", [](FilePackage& p) { return p.ReplaceDataByName("B"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountedPackage counted(Abc());
        EXPECT_TRUE(c.replace(counted.package));
        EXPECT_EQ(0, counted.pumps);
        const auto entries = EntriesOf(counted.package);
        EXPECT_EQ(Entry(u"B", ""), entries[1]);
        EXPECT_EQ(Abc()[0], entries[0]);
        EXPECT_EQ(Abc()[2], entries[2]);

        // DataLength in the built form follows the new content, so it is 0 for B while A and C
        // keep 1 and 3. Reloading those bytes gives back the same entries.
        const Bytes built = counted.package.BuildBytes();
        EXPECT_EQ(1u, RecordedLength(built, 1));
        EXPECT_EQ(0u, RecordedLength(built, 2));
        EXPECT_EQ(3u, RecordedLength(built, 3));
        FilePackage reread;
        reread.LoadFromBytes(built);
        EXPECT_EQ(entries, EntriesOf(reread));
    }
}

TEST(Replace, NewLengthSurvivesABuildAndParse) {
    struct Case {
        const char* what;
        std::function<bool(FilePackage&)> replace;
    };
    // Replacing updates StoredLength along with the content, whether the content grows or shrinks.
    // The built DataLength therefore matches the new size, a reparse agrees, and rebuilding the
    // reread package gives identical bytes.
    const Case cases[] = {
        {"longer by name", [](FilePackage& p) { return p.ReplaceDataByName("B", Data("a much longer content")); }},
        {"shorter by index", [](FilePackage& p) { return p.ReplaceDataByIndex(2, Data("b")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountedPackage counted(Abc());
        ASSERT_TRUE(c.replace(counted.package));
        const Bytes expected_b = counted.package.GetDataByIndex(2);
        FilePackage reread;
        reread.LoadFromBytes(counted.package.BuildBytes());
        const auto entries = EntriesOf(reread);
        ASSERT_EQ(3u, entries.size());
        EXPECT_EQ(Abc()[0], entries[0]);
        EXPECT_EQ(test::Name(u"B"), entries[1].NameBytes);
        EXPECT_EQ(expected_b, entries[1].Content);
        EXPECT_EQ(static_cast<std::int32_t>(expected_b.size()), entries[1].StoredLength);
        EXPECT_EQ(Abc()[2], entries[2]);
        EXPECT_EQ(reread.BuildBytes(), counted.package.BuildBytes());
    }
}

TEST(Replace, Refusals) {
    struct Case {
        const char* what;
        std::function<bool(FilePackage&)> replace;
    };
    // Name lookup is exact, so "b" does not match "B". An empty name and any index outside 1
    // through 3 are also refused. None of these refusals reaches message processing, and the
    // entries stay as Abc().
    const Case cases[] = {
        {"unknown name", [](FilePackage& p) { return p.ReplaceDataByName("D", Data("x")); }},
        {"name in another case", [](FilePackage& p) { return p.ReplaceDataByName("b", Data("x")); }},
        {"empty name", [](FilePackage& p) { return p.ReplaceDataByName("", Data("x")); }},
        {"index 0", [](FilePackage& p) { return p.ReplaceDataByIndex(0, Data("x")); }},
        {"index -1", [](FilePackage& p) { return p.ReplaceDataByIndex(-1, Data("x")); }},
        {"index count + 1", [](FilePackage& p) { return p.ReplaceDataByIndex(4, Data("x")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountedPackage counted(Abc());
        EXPECT_FALSE(c.replace(counted.package));
        EXPECT_EQ(0, counted.pumps);
        EXPECT_EQ(Abc(), EntriesOf(counted.package));
    }
}

// The entries hold copies: a later change to the caller's bytes leaves them.
TEST(Replace, EntriesKeepCopiesOfTheData) {
    CountedPackage counted(Abc());
    FilePackage& package = counted.package;
    Bytes data = Data("fresh");
    // The span covers only "fr", so entry C gets two bytes and a StoredLength of 2, taken from the
    // span's length rather than the whole buffer.
    ASSERT_TRUE(package.ReplaceDataByIndex(3, std::span<const std::uint8_t>(data).first(2)));
    ASSERT_TRUE(package.AddEntry(1, "N", data));
    data[0] = 'X';
    // After N is inserted at position 1, the replaced C is entry 4 and N is entry 1. Neither sees
    // the 'X' written into the buffer.
    EXPECT_EQ(Data("fr"), package.GetDataByIndex(4));
    EXPECT_EQ(Data("fresh"), package.GetDataByIndex(1));
    EXPECT_EQ(2, EntriesOf(package)[3].StoredLength);
}

}  // namespace
}  // namespace pemrix
