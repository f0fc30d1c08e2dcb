// FilePackage on Windows: names, the object's copies, the loaders, saving
// and extraction to drive D:.

#include <gtest/gtest.h>

#include <windows.h>

#include "package/file_package.h"
#include "package/format.h"
#include "package/writer.h"
#include "tests/support/file_package.h"
#include "tests/support/package_bytes.h"
#include "tests/support/win_files.h"

namespace pemrix {
namespace {

using test::Data;
using test::EntriesOf;
using test::Entry;
using test::FileBytes;
using test::IsFile;
using test::IsFolder;
using test::Name;

// Passes a default-constructed EntryPump, so building the input bytes runs no counting pump.
Bytes BytesOf(const std::vector<PackageEntry>& entries) { return BuildPackage(entries, {}); }

TEST(EntryName, ConversionsBetweenTextAndName) {
    // Every expected byte below depends on the ANSI code page. Under 936 the two bytes D6 D0
    // convert to the single unit 0x4E2D, and the test stops here under any other page.
    ASSERT_EQ(936u, GetACP()) << "the tests expect Wine to run with code page 936";
    // TextToEntryName appends a zero unit, so "A" gives 41 00 00 00 and "" gives only the
    // terminator. A null pointer gives no bytes at all.
    EXPECT_EQ((Bytes{0x41, 0x00, 0x00, 0x00}), TextToEntryName("A"));
    EXPECT_EQ((Bytes{0x2D, 0x4E, 0x00, 0x00}), TextToEntryName("\xD6\xD0"));
    EXPECT_EQ((Bytes{0x00, 0x00}), TextToEntryName(""));
    EXPECT_TRUE(TextToEntryName(static_cast<const char*>(nullptr)).empty());

    // EntryNameToText reads whole 16-bit units up to the first zero unit or the end, whichever
    // comes first. An unterminated name is still read, and an odd trailing byte or anything after
    // the terminator is ignored.
    const struct Case {
        Bytes name;
        std::string text;
    } cases[] = {
        {{0x41, 0x00, 0x00, 0x00}, "A"},
        {{}, ""},
        {{0x00, 0x00}, ""},
        {{0x41, 0x00, 0x42, 0x00}, "AB"},              // no terminator: all whole units
        {{0x41, 0x00, 0x42}, "A"},                     // odd length: the lone byte is not read
        {{0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, "A"},   // up to the first zero unit
        {{0x2D, 0x4E, 0x00, 0x00, 0x07}, "\xD6\xD0"},  // a stray byte after the terminator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, EntryNameToText(c.name));
    }

    const std::string gbk = "TTF\\\xCB\xCE\xCC\xE5.ttf";  // TTF\宋体.ttf
    EXPECT_EQ(gbk, EntryNameToText(TextToEntryName(gbk)));
}

TEST(EntryName, EqualityIsExact) {
    // EntryNamesEqual compares the bytes as they are. A case difference or "/" against "\" makes
    // two names unequal, and two empty names are equal.
    EXPECT_TRUE(EntryNamesEqual(TextToEntryName("TTF\\a.ttf"), TextToEntryName("TTF\\a.ttf")));
    EXPECT_FALSE(EntryNamesEqual(TextToEntryName("TTF\\a.ttf"), TextToEntryName("TTF\\A.ttf")));
    EXPECT_FALSE(EntryNamesEqual(TextToEntryName("TTF\\a.ttf"), TextToEntryName("TTF/a.ttf")));
    EXPECT_TRUE(EntryNamesEqual(Bytes{}, Bytes{}));
}

TEST(Package, NewClearedAndCopied) {
    FilePackage package;
    EXPECT_EQ(0, package.GetCount());
    package.Clear();
    EXPECT_EQ(0, package.GetCount());

    // The loaded entry carries the StoredLength of 40 that was written, and Clone must keep that
    // value rather than derive one from the content.
    PackageEntry cut = Entry(u"b", "12");
    cut.StoredLength = 40;  // as read from a package cut short
    package.LoadFromBytes(BytesOf({Entry(u"a", "1"), cut, Entry(u"c", "3")}));
    ASSERT_EQ(3, package.GetCount());

    auto copy = package.Clone();
    const auto original = EntriesOf(package);
    EXPECT_EQ(original, EntriesOf(*copy));
    EXPECT_EQ(40, EntriesOf(*copy)[1].StoredLength);

    // The copy shares nothing: loading into it leaves the source alone, and
    // the copy outlives its source.
    copy->LoadFromBytes(BytesOf({Entry(u"x", "y")}));
    EXPECT_EQ(original, EntriesOf(package));
    // second is cloned before the two Clears, so it must still hold the entries after its source
    // is emptied. Cloning an empty package gives an empty copy.
    auto second = package.Clone();
    package.Clear();
    package.Clear();
    EXPECT_EQ(0, package.GetCount());
    EXPECT_EQ(original, EntriesOf(*second));
    EXPECT_EQ(0, package.Clone()->GetCount());
}

TEST(Package, GetEntriesReplacesTheCallersList) {
    FilePackage package;
    std::vector<PackageEntry> list = {Entry(u"old", "o")};
    package.GetEntries(list);
    EXPECT_TRUE(list.empty());
    package.LoadFromBytes(BytesOf({Entry(u"a", "1"), Entry(u"b", "2")}));
    package.GetEntries(list);
    package.GetEntries(list);
    ASSERT_EQ(2u, list.size());
    // The list holds its own copies, so changing one leaves the package's content as it was.
    list[0].Content = Data("changed");
    EXPECT_EQ(Data("1"), EntriesOf(package)[0].Content);
}

TEST(Package, LoadersAndTheEmptyTemplate) {
    int pumps = 0;
    // This package reports every message processing step of its loaders through the counting
    // callback.
    FilePackage package([&] { ++pumps; });
    EXPECT_TRUE(package.CreateEmpty());
    ASSERT_EQ(1, package.GetCount());
    EXPECT_EQ(Name(u"Create from Tolvek.txt"), EntriesOf(package)[0].NameBytes);
    // CreateEmpty succeeds only on an empty package. A second call is refused and the count stays
    // 1.
    EXPECT_FALSE(package.CreateEmpty());
    EXPECT_EQ(1, package.GetCount());

    pumps = 0;
    // Bytes without the package magic still load as success, with no entries and no pump steps.
    // The placeholder from CreateEmpty is gone afterwards.
    EXPECT_TRUE(package.LoadFromBytes(Data("abc")));
    EXPECT_EQ(0, package.GetCount());
    EXPECT_EQ(0, pumps);

    const auto entries = std::vector<PackageEntry>{Entry(u"a", "1"), Entry(u"b", "2"), Entry(u"c", "3")};
    EXPECT_TRUE(package.LoadFromBytes(BytesOf(entries)));
    EXPECT_EQ(entries, EntriesOf(package));
    // A real load takes one pump step per entry: three entries, three steps.
    EXPECT_EQ(3, pumps);

    // ParseBytes appends; a refused parse changes nothing.
    EXPECT_TRUE(package.ParseBytes(BytesOf({Entry(u"d", "4"), Entry(u"e", "5")})));
    EXPECT_EQ(5, package.GetCount());
    Bytes negative = BytesOf(entries);
    // Bytes 16 to 19 are the EntryCount field, so setting them all to FF gives a count of -1.
    negative[16] = negative[17] = negative[18] = negative[19] = 0xFF;
    EXPECT_FALSE(package.ParseBytes(negative));
    EXPECT_EQ(5, package.GetCount());
    // After two Clears, loading into one package leaves the other empty.
    FilePackage other;
    other.Clear();
    package.Clear();
    package.LoadFromBytes(BytesOf(entries));
    EXPECT_EQ(0, other.GetCount());

    // A path that cannot be opened loads as success with no entries. An empty path also returns
    // true.
    EXPECT_TRUE(package.LoadFromFile("D:\\no such file.pkg"));
    EXPECT_EQ(0, package.GetCount());
    EXPECT_TRUE(package.LoadFromFile(""));
}

class OnDriveD : public ::testing::Test {
protected:
    // Every test starts and ends with no D:\Pemrix tree, so files from an earlier run cannot
    // change the expected listings.
    void SetUp() override { test::RemoveTree("D:\\Pemrix"); }
    void TearDown() override { test::RemoveTree("D:\\Pemrix"); }
};

TEST_F(OnDriveD, SaveAndLoadAFile) {
    FilePackage package;
    // Saving an empty package is refused and creates no folder. With entries, an empty path is
    // refused, each missing folder level is created, and the file holds exactly the BuildPackage
    // bytes.
    EXPECT_FALSE(package.SaveToFile("D:\\Pemrix\\none.pkg"));
    EXPECT_FALSE(IsFolder("D:\\Pemrix")) << "a refused save creates nothing";

    const auto entries = std::vector<PackageEntry>{Entry(u"TTF\\a.ttf", "font"), Entry(u"Pemrix.exe", "MZ")};
    package.LoadFromBytes(BytesOf(entries));
    EXPECT_FALSE(package.SaveToFile(""));
    ASSERT_TRUE(package.SaveToFile("D:\\Pemrix\\sub\\deeper\\p.pkg"));
    EXPECT_EQ(BytesOf(entries), FileBytes("D:\\Pemrix\\sub\\deeper\\p.pkg"));

    package.LoadFromBytes(BytesOf({Entry(u"x", "1")}));
    // Saving again to the same path replaces the file, which then holds only the single new entry.
    ASSERT_TRUE(package.SaveToFile("D:\\Pemrix\\sub\\deeper\\p.pkg"));
    EXPECT_EQ(BytesOf({Entry(u"x", "1")}), FileBytes("D:\\Pemrix\\sub\\deeper\\p.pkg"));

    FilePackage reread;
    EXPECT_TRUE(reread.LoadFromFile("D:\\Pemrix\\sub\\deeper\\p.pkg"));
    EXPECT_EQ(EntriesOf(package), EntriesOf(reread));
}

TEST_F(OnDriveD, ExtractRefusesNoFolderAndNoEntries) {
    FilePackage package;
    std::int32_t index = 77;
    std::string name = "kept";
    // With no entries, or with an empty folder, ExtractAll returns false before writing anything.
    // The index and name outputs keep the caller's values, and no folder appears.
    EXPECT_FALSE(package.ExtractAll("D:\\Pemrix", &index, &name));
    package.LoadFromBytes(BytesOf({Entry(u"a.txt", "1")}));
    EXPECT_FALSE(package.ExtractAll("", &index, &name));
    EXPECT_EQ(77, index);
    EXPECT_EQ("kept", name);
    EXPECT_FALSE(IsFolder("D:\\Pemrix"));
}

TEST_F(OnDriveD, ExtractWritesEveryEntryCreatingFolders) {
    // Creating and deleting a file first shows that drive D: can be written, so any later failure
    // belongs to ExtractAll.
    ASSERT_TRUE(test::PutFile("D:\\existing.tmp", ""));  // drive D: works
    DeleteFileA("D:\\existing.tmp");

    FilePackage package;
    package.LoadFromBytes(BytesOf({
        Entry(u"TTF\\a.ttf", "font a"),
        Entry(u"TTF\\deep\\b.ttf", "font b"),
        Entry(u"empty.log", ""),
        Entry(u"dup.txt", "first"),
        Entry(u"..\\x.txt", "climbs"),
        Entry(u"a\\..\\..\\x.txt", "climbs too"),
        Entry(u"a\\..\\inside.txt", "stays"),
        Entry(u"", "no name"),
        Entry(u"dup.txt", "second"),
        Entry(u"\u4E2D.dll", "zhong"),
        Entry(u"Pemrix.exe", "MZ"),
    }));
    std::int32_t index = 0;
    std::string name;
    // Entries whose path climbs above the target, and the nameless entry, produce nothing.
    // a\..\inside.txt stays inside and lands as inside.txt at the top. Of the two dup.txt entries
    // the later write wins. The result is still true, index ends at 11, the entry count, and name
    // is the last entry's name.
    ASSERT_TRUE(package.ExtractAll("D:\\Pemrix", &index, &name));
    EXPECT_EQ(11, index);
    EXPECT_EQ("Pemrix.exe", name);

    const std::vector<std::string> expected_tree = {
        "Pemrix.exe", "TTF\\", "TTF\\a.ttf", "TTF\\deep\\", "TTF\\deep\\b.ttf",
        "dup.txt", "empty.log", "inside.txt", "\xD6\xD0.dll",
    };
    auto tree = test::ListTree("D:\\Pemrix");
    std::sort(tree.begin(), tree.end());
    auto expected = expected_tree;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, tree);
    EXPECT_EQ(Data("font b"), FileBytes("D:\\Pemrix\\TTF\\deep\\b.ttf"));
    EXPECT_EQ(Data("second"), FileBytes("D:\\Pemrix\\dup.txt"));
    EXPECT_EQ(Data("zhong"), FileBytes("D:\\Pemrix\\\xD6\xD0.dll"));
    EXPECT_TRUE(IsFile("D:\\Pemrix\\empty.log"));
    // Neither climbing entry reached D:\x.txt.
    EXPECT_FALSE(IsFile("D:\\x.txt"));
}

TEST_F(OnDriveD, ExtractOverwritesButLeavesAFileHeldOpenElsewhere) {
    CreateDirectoryA("D:\\Pemrix", nullptr);
    ASSERT_TRUE(test::PutFile("D:\\Pemrix\\empty.log", "old content"));
    ASSERT_TRUE(test::PutFile("D:\\Pemrix\\locked.dll", "in use"));
    HANDLE held = CreateFileA("D:\\Pemrix\\locked.dll", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    FilePackage package;
    package.LoadFromBytes(BytesOf({Entry(u"empty.log", ""), Entry(u"locked.dll", "new"), Entry(u"after.txt", "a")}));
    // The folder given with its "\": the paths hold "\\" and still work.
    // The held file is the failure; the entry after it is still written.
    EXPECT_FALSE(package.ExtractAll("D:\\Pemrix\\"));
    CloseHandle(held);

    // The old content is gone and the file remains with zero bytes, so an empty entry replaces a
    // file rather than deleting it.
    EXPECT_EQ(Bytes{}, FileBytes("D:\\Pemrix\\empty.log"));
    EXPECT_TRUE(IsFile("D:\\Pemrix\\empty.log"));
    EXPECT_EQ(Data("in use"), FileBytes("D:\\Pemrix\\locked.dll"));
    EXPECT_EQ(Data("a"), FileBytes("D:\\Pemrix\\after.txt"));
}

// A drive letter that names no drive in this run, or 0.
char MissingDrive() {
    // GetLogicalDrives sets bit 0 for A:, so letter - 'A' selects that letter's bit. The first
    // clear bit from Q through Y names a drive that is absent.
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y'; ++letter) {
        if (!(drives & (1u << (letter - 'A')))) return letter;
    }
    return 0;
}

TEST_F(OnDriveD, ExtractReportsTheFirstFileThatCouldNotBeWritten) {
    const char drive = MissingDrive();
    // A result of 0 means every letter from Q to Y is in use, and the missing-drive case cannot be
    // built.
    ASSERT_NE(0, drive) << "no free drive letter";
    const std::string missing = std::string(1, drive) + ":\\Pemrix";
    // Paths past the length that the ANSI functions resolve: a name that
    // makes one of 265 characters, and a folder of 271 characters.
    const std::u16string long_name(255, u'n');
    const std::string long_path = "D:\\Pemrix\\" + std::string(255, 'n');
    const std::string long_folder = "D:\\Pemrix\\" + std::string(130, 'f') + "\\" + std::string(130, 'g');
    const struct Case {
        const char* label;
        std::string folder;
        std::vector<PackageEntry> entries;
        const char* folder_in_the_way;  // a folder made where this file goes
        const char* held;               // a file held open without sharing
        bool expected_result;
        std::int32_t failed_index;  // the first failure's entry, path and reason
        std::string failed_path;
        DWORD failed_error;
        std::vector<std::string> expected_tree;  // below D:\Pemrix afterwards
    } cases[] = {
        {"a missing drive", missing, {Entry(u"a.txt", "a"), Entry(u"TTF\\b.ttf", "b")}, nullptr, nullptr, false,
         1, missing + "\\a.txt", ERROR_PATH_NOT_FOUND, {}},
        {"a folder where a file should go", "D:\\Pemrix",
         {Entry(u"a.txt", "a"), Entry(u"sub", "file"), Entry(u"c.txt", "c")}, "sub", nullptr, false,
         2, "D:\\Pemrix\\sub", ERROR_ACCESS_DENIED, {"a.txt", "c.txt", "sub\\"}},
        {"a file held open without sharing", "D:\\Pemrix",
         {Entry(u"held.dll", "new"), Entry(u"sub", "file"), Entry(u"c.txt", "c")}, "sub", "held.dll", false,
         // Its replacement is refused at the rename.
         1, "D:\\Pemrix\\held.dll", ERROR_ACCESS_DENIED, {"c.txt", "held.dll", "sub\\"}},
        {"a path too long to resolve", "D:\\Pemrix",
         {Entry(u"a.txt", "a"), Entry(long_name, "long"), Entry(u"..\\x.txt", "climbs"), Entry(u"c.txt", "c")},
         nullptr, nullptr, false, 2, long_path, ERROR_FILENAME_EXCED_RANGE, {"a.txt", "c.txt"}},
        {"a folder too long to resolve", long_folder,
         {Entry(u"a.txt", "a"), Entry(u"..\\x.txt", "climbs"), Entry(u"TTF\\b.ttf", "b")}, nullptr, nullptr, false,
         1, long_folder + "\\a.txt", ERROR_FILENAME_EXCED_RANGE, {}},
        {"only names skipped for climbing out or naming a device", "D:\\Pemrix",
         {Entry(u"..\\x.txt", "climbs"), Entry(u"CON", "device"), Entry(u"", "no name"), Entry(u"ok.txt", "ok")},
         nullptr, nullptr, true, 0, "", ERROR_SUCCESS, {"ok.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::RemoveTree("D:\\Pemrix");
        // Each case rebuilds the tree from nothing, so files from the previous case cannot appear
        // in its listing.
        ASSERT_TRUE(CreateDirectoryA("D:\\Pemrix", nullptr));
        if (c.folder_in_the_way) {
            ASSERT_TRUE(CreateDirectoryA(("D:\\Pemrix\\" + std::string(c.folder_in_the_way)).c_str(), nullptr));
        }
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.held) {
            const std::string path = "D:\\Pemrix\\" + std::string(c.held);
            ASSERT_TRUE(test::PutFile(path, "in use"));
            held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, held) << GetLastError();
        }

        FilePackage package;
        package.LoadFromBytes(BytesOf(c.entries));
        std::int32_t index = 0;
        // The failure record starts with values that no case expects. Each assertion therefore
        // shows that ExtractAll wrote every field, including index 0, an empty path and
        // ERROR_SUCCESS when nothing failed.
        ExtractFailure failure{77, "garbage", 0xDEADBEEF};
        // The name output is passed as nullptr: only the index and the failure record are
        // requested.
        EXPECT_EQ(c.expected_result, package.ExtractAll(c.folder, &index, nullptr, &failure));
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

        // index equals the entry count in every case, even after a failure, because extraction
        // goes on past a failed entry. The failure record keeps only the first failure.
        EXPECT_EQ(static_cast<std::int32_t>(c.entries.size()), index) << "every entry is attempted";
        EXPECT_EQ(c.failed_index, failure.index);
        EXPECT_EQ(c.failed_path, failure.path);
        EXPECT_EQ(c.failed_error, failure.error);
        // The listing shows what was written despite the failure. In the folder case, a.txt and
        // c.txt appear around the failed sub. Skipped names such as CON or ..\x.txt never count as
        // failures.
        EXPECT_EQ(c.expected_tree, test::ListTree("D:\\Pemrix")) << test::Join(test::ListTree("D:\\Pemrix"));
        if (c.held) {
            EXPECT_EQ(Data("in use"), FileBytes("D:\\Pemrix\\" + std::string(c.held))) << "the old file stays";
        }
    }
}

TEST_F(OnDriveD, WriteFileCreatingFoldersLevels) {
    FilePackage package;
    const Bytes data = Data("x");
    // An empty path is refused. A full path gets each missing level created, split at the
    // backslashes.
    EXPECT_FALSE(package.WriteFileCreatingFolders("", data));

    EXPECT_TRUE(package.WriteFileCreatingFolders("D:\\Pemrix\\a\\b\\c.txt", data));
    EXPECT_EQ(data, FileBytes("D:\\Pemrix\\a\\b\\c.txt"));

    // "/" separates no level.
    EXPECT_FALSE(package.WriteFileCreatingFolders("D:\\Pemrix\\p/q/r.txt", data));
    EXPECT_FALSE(IsFolder("D:\\Pemrix\\p"));

    // A two-byte character whose second byte is "\" does not split a level:
    // 0x95 0x5C is one character of code page 936.
    const std::string odd = "D:\\Pemrix\\k\x95\\m\\f.txt";
    EXPECT_TRUE(package.WriteFileCreatingFolders(odd, data));
    // The folder created is the single level named by k, the two-byte character and m. No folder
    // is named by k and 0x95 alone.
    EXPECT_TRUE(IsFolder("D:\\Pemrix\\k\x95\\m"));
    EXPECT_FALSE(IsFolder("D:\\Pemrix\\k\x95"));

    // The loop starts at byte 4: in "ab\cd\x.txt" the "\" at byte 3 gives no
    // level, only "ab\cd" is tried, and with no "ab" the write fails.
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    // The working directory moves here so the relative paths below resolve inside D:\Pemrix. The
    // old directory is put back at the end.
    ASSERT_TRUE(SetCurrentDirectoryA("D:\\Pemrix"));
    EXPECT_FALSE(package.WriteFileCreatingFolders("ab\\cd\\x.txt", data));
    EXPECT_FALSE(IsFolder("D:\\Pemrix\\ab"));
    // A relative name with no backslash needs no level and is written straight into the working
    // directory.
    EXPECT_TRUE(package.WriteFileCreatingFolders("plain.txt", data));
    EXPECT_TRUE(IsFile("D:\\Pemrix\\plain.txt"));
    SetCurrentDirectoryA(cwd);
}

}  // namespace
}  // namespace pemrix

namespace pemrix {
namespace {

// Run with drive D: absent (PEMRIX_DRIVE_D=none in the test's environment).
TEST(WithoutDriveD, ExtractAttemptsEveryEntryAndReportsTheFirst) {
    // The checks hold only when D: is absent, so the test skips itself when the drive is present.
    if (GetFileAttributesA("D:\\") != INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "drive D: exists in this run";
    FilePackage package;
    package.LoadFromBytes(BuildPackage({test::Entry(u"TTF\\a.ttf", "font"), test::Entry(u"Pemrix.exe", "MZ")}, {}));
    std::int32_t index = 0;
    ExtractFailure failure;
    // Both entries fail, but the failure record keeps the first one: entry 1, its full path and
    // ERROR_PATH_NOT_FOUND. index still reaches 2.
    EXPECT_FALSE(package.ExtractAll("D:\\Pemrix", &index, nullptr, &failure));
    EXPECT_EQ(2, index);
    EXPECT_EQ(1, failure.index);
    EXPECT_EQ("D:\\Pemrix\\TTF\\a.ttf", failure.path);
    EXPECT_EQ(static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND), failure.error);
    // Saving to the absent drive fails as well, and no folder is created.
    EXPECT_FALSE(package.SaveToFile("D:\\Pemrix\\p.pkg"));
    EXPECT_FALSE(test::IsFolder("D:\\Pemrix"));
}

}  // namespace
}  // namespace pemrix
