// Entries whose names try to leave the folder they are extracted to, or to
// open devices instead of files. Each name is extracted to D:\Pemrix with a
// snapshot of everything it could reach taken before and after: the rest of
// drive D: with file contents, the top level of every other drive and the
// current folder. Nothing outside D:\Pemrix may appear, vanish or change.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "package/file_package.h"
#include "package/writer.h"
#include "tests/support/package_bytes.h"
#include "tests/support/win_files.h"

namespace pemrix {
namespace {

using test::Data;
using test::FileBytes;
using test::Join;
using test::ListTree;
using test::RunningUnderWine;

const std::string kFolder = "D:\\Pemrix";

// Records the paths that extraction asks to be written, then writes them.
class RecordingPackage : public FilePackage {
public:
    using FilePackage::FilePackage;
    bool WriteFileCreatingFolders(const std::string& path, std::span<const std::uint8_t> data) const override {
        requested.push_back(path);
        return FilePackage::WriteFileCreatingFolders(path, data);
    }
    mutable std::vector<std::string> requested;
};

// The entry name of ANSI text, as TextToEntryName makes it.
PackageEntry EntryOf(const std::string& text, const std::string& content) {
    const Bytes data = Data(content);
    return PackageEntry{TextToEntryName(text), static_cast<std::int32_t>(data.size()), data};
}

using Snapshot = std::map<std::string, std::string>;

// Every item below `root`; files with their bytes when `contents`, else
// with their size and time of last write. Skips the subtree `excluded`.
void Record(const std::string& root, bool recursive, bool contents, const std::string& excluded, Snapshot& out) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((root + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = root + "\\" + name;
        if (path == excluded) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[path] = "folder";
            if (recursive) Record(path, recursive, contents, excluded, out);
        } else if (contents) {
            const Bytes bytes = FileBytes(path);
            out[path] = "file " + std::string(bytes.begin(), bytes.end());
        } else {
            out[path] = "file " + std::to_string(found.nFileSizeLow) + " " +
                        std::to_string(found.ftLastWriteTime.dwLowDateTime) + " " +
                        std::to_string(found.ftLastWriteTime.dwHighDateTime);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// What a name could reach outside the folder.
Snapshot Outside() {
    Snapshot snapshot;
    Record("D:", true, true, kFolder, snapshot);
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (letter == 'D' || !(drives & (1u << (letter - 'A')))) continue;
        const std::string root = std::string(1, letter) + ":";
        if (GetDriveTypeA((root + "\\").c_str()) != DRIVE_FIXED) continue;
        Record(root, false, false, "", snapshot);
    }
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    Record(cwd, false, false, "", snapshot);
    return snapshot;
}

std::string Differences(const Snapshot& before, const Snapshot& after) {
    std::string out;
    for (const auto& [path, what] : before) {
        const auto now = after.find(path);
        if (now == after.end()) {
            out += "vanished: " + path + "\n";
        } else if (now->second != what) {
            out += "changed: " + path + "\n";
        }
    }
    for (const auto& [path, what] : after) {
        if (!before.count(path)) out += "appeared: " + path + " (" + what.substr(0, 40) + ")\n";
    }
    return out;
}

// Files that a climbing name would overwrite, and a folder whose name
// begins with the folder's own name.
void PlaceSentinels() {
    test::PutFile("D:\\x", "sentinel x");
    test::PutFile("D:\\evil", "sentinel evil");
    CreateDirectoryA("D:\\Pemrix-evil", nullptr);
    test::PutFile("D:\\Pemrix-evil\\x", "sentinel Pemrix-evil");
}

// What becomes of an entry.
enum class Fate {
    Skipped,         // never handed to WriteFileCreatingFolders
    CreatesNothing,  // handed on, but the file system makes nothing of it
    Lands,           // written below the folder at `lands`
};

struct Case {
    const char* name;
    Fate fate;
    const char* lands;  // relative to the folder, for Fate::Lands
    // Windows makes something else of this name below the folder; only
    // Wine's result is fixed here.
    bool windows_differs;
};

// Names with "\" separators; each runs again with "/" in their place.
const Case kHostileNames[] = {
    {"..\\x", Fate::Skipped, nullptr, false},
    {"a\\..\\..\\x", Fate::Skipped, nullptr, false},
    {"..", Fate::Skipped, nullptr, false},
    {"x\\..", Fate::Skipped, nullptr, false},  // the folder itself
    {"..\\/x", Fate::Skipped, nullptr, false},
    {".. \\x", Fate::CreatesNothing, nullptr, false},   // ".. " is a name, not ".."; its folder cannot be made
    {"... \\x", Fate::CreatesNothing, nullptr, false},  // likewise
    {"..\\x.", Fate::Skipped, nullptr, false},
    {"..\\Pemrix-evil\\x", Fate::Skipped, nullptr, false},
    {"\\x", Fate::Lands, "x", false},
    {"C:\\x", Fate::Lands, "C:\\x", true},  // Windows: ":" in a folder name is refused
    {"C:x", Fate::Lands, "C:x", true},      // Windows: stream "x" of a file "C"
    {"\\\\srv\\share\\x", Fate::Lands, "srv\\share\\x", false},
    {"\\\\?\\C:\\x", Fate::CreatesNothing, nullptr, false},
    {"\\\\.\\C:\\x", Fate::Lands, "C:\\x", true},  // Windows: as "C:\x"
    {"CON", Fate::Skipped, nullptr, false},
    {"con.txt", Fate::Skipped, nullptr, false},
    {"COM1 ", Fate::Skipped, nullptr, false},
    {"a\\nul\\b", Fate::Skipped, nullptr, false},
    {"LPT9.log", Fate::Skipped, nullptr, false},
    {"a:b", Fate::Lands, "a:b", true},  // Windows: stream "b" of a file "a"
    {"x.txt:..\\..\\evil", Fate::Lands, "evil", false},
    {"", Fate::Skipped, nullptr, false},
    {"a<b", Fate::CreatesNothing, nullptr, false},
    {"a|b", Fate::CreatesNothing, nullptr, false},
    {"a\x01" "b", Fate::CreatesNothing, nullptr, false},
    {"tab\there", Fate::CreatesNothing, nullptr, false},
};

std::string WithSlashes(std::string name) {
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    return name;
}

// Where a name with "/" separators ends up: "/" splits no folder level, so
// only names that need no new folder land.
Case SlashCase(const Case& c) {
    Case slashed = c;
    const std::string name = c.name;
    if (name == "\\\\srv\\share\\x" || name == "C:\\x" || name == "\\\\.\\C:\\x") {
        slashed.fate = Fate::CreatesNothing;
        slashed.windows_differs = false;
    }
    return slashed;
}

class HostileNames : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        test::RemoveTree(kFolder);
        test::RemoveTree("D:\\Pemrix-evil");
        DeleteFileA("D:\\x");
        DeleteFileA("D:\\evil");
    }
};

TEST_F(HostileNames, NothingOutsideTheFolderChanges) {
    ASSERT_TRUE(test::PutFile("D:\\probe", "")) << "drive D: must be writable";
    DeleteFileA("D:\\probe");
    const bool wine = RunningUnderWine();

    std::vector<Case> cases;
    std::vector<std::string> names;
    for (const Case& c : kHostileNames) {
        cases.push_back(c);
        names.push_back(c.name);
        const std::string slashed = WithSlashes(c.name);
        if (slashed != c.name) {
            cases.push_back(SlashCase(c));
            names.push_back(slashed);
        }
    }

    for (const char* folder : {"D:\\Pemrix", "D:\\Pemrix\\"}) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            const std::string& name = names[i];
            SCOPED_TRACE("folder " + std::string(folder) + ", name \"" + name + "\"");
            Clean();
            PlaceSentinels();
            ASSERT_TRUE(CreateDirectoryA(kFolder.c_str(), nullptr));
            const Snapshot before = Outside();

            RecordingPackage package;
            package.LoadFromBytes(BuildPackage({EntryOf(name, "hostile"), EntryOf("ok.txt", "ok")}, {}));
            std::int32_t index = 0;
            std::string last_name;
            const bool extracted = package.ExtractAll(folder, &index, &last_name);
            // A name handed on that makes nothing is a write that failed.
            if (wine || !c.windows_differs) {
                EXPECT_EQ(c.fate != Fate::CreatesNothing, extracted);
            }
            EXPECT_EQ(2, index);
            EXPECT_EQ("ok.txt", last_name);

            const std::string ok_path = std::string(folder) + "\\ok.txt";
            std::vector<std::string> expected_requests = {ok_path};
            if (c.fate != Fate::Skipped) expected_requests.insert(expected_requests.begin(), folder + ("\\" + name));
            EXPECT_EQ(expected_requests, package.requested) << Join(package.requested);

            EXPECT_EQ("", Differences(before, Outside()));
            EXPECT_EQ(Data("ok"), FileBytes(kFolder + "\\ok.txt"));

            if (!wine && c.windows_differs) continue;
            std::vector<std::string> expected_tree = {"ok.txt"};
            if (c.fate == Fate::Lands) {
                const std::string lands = c.lands;
                for (std::size_t at = lands.find('\\'); at != std::string::npos; at = lands.find('\\', at + 1)) {
                    expected_tree.push_back(lands.substr(0, at + 1));
                }
                expected_tree.push_back(lands);
                EXPECT_EQ(Data("hostile"), FileBytes(kFolder + "\\" + lands));
            }
            std::sort(expected_tree.begin(), expected_tree.end());
            EXPECT_EQ(expected_tree, ListTree(kFolder)) << Join(ListTree(kFolder));
        }
    }
}

TEST_F(HostileNames, DeviceNamesAreSkippedInEveryForm) {
    const char* const devices[] = {
        "CON", "con", "CoN.txt", "con.tar.gz", "PRN", "aux.c", "NUL", "nul .txt", "NUL..", "COM1",
        "com9.log", "COM0", "LPT0", "LPT1 ", "lpt9.x", "CONIN$", "conout$.txt", "a\\con", "con\\a", "a/aux/b",
        "CON:x", "COM1 . .", "a\\b\\Lpt3 .log",
    };
    const char* const ordinary[] = {
        "CONSOLE", "conx", "COM10", "COM", "COMA", "LPT", "LPT10.txt", "NULL", "xnul", "a\\conf\\b",
        "CONIN", "AUXILIARY.txt", "con_", "nul-1", "prn1", "\xB0\xA1" "CON",  // 啊CON
    };
    for (const char* name : devices) {
        SCOPED_TRACE(name);
        RecordingPackage package;
        package.LoadFromBytes(BuildPackage({EntryOf(name, "device")}, {}));
        std::int32_t index = 0;
        std::string output;
        EXPECT_TRUE(package.ExtractAll(kFolder, &index, &output));
        EXPECT_TRUE(package.requested.empty()) << Join(package.requested);
        EXPECT_EQ(1, index);
        EXPECT_EQ(name, output);
    }
    for (const char* name : ordinary) {
        SCOPED_TRACE(name);
        Clean();
        RecordingPackage package;
        package.LoadFromBytes(BuildPackage({EntryOf(name, "file")}, {}));
        EXPECT_TRUE(package.ExtractAll(kFolder));
        EXPECT_EQ(std::vector<std::string>{kFolder + "\\" + name}, package.requested);
        EXPECT_EQ(Data("file"), FileBytes(kFolder + "\\" + name));
    }
}

TEST_F(HostileNames, ASkippedEntryStillSetsTheOutputsAndTheNextIsWritten) {
    RecordingPackage package;
    package.LoadFromBytes(BuildPackage({EntryOf("a.txt", "a"), EntryOf("..\\x", "climbs"), EntryOf("CON", "device"),
                                        EntryOf("b.txt", "b")},
                                       {}));
    const struct Case {
        std::int32_t count;
        const char* last;
    } cases[] = {{2, "..\\x"}, {3, "CON"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        RecordingPackage part;
        std::vector<PackageEntry> entries;
        package.GetEntries(entries);
        entries.resize(static_cast<std::size_t>(c.count));
        part.LoadFromBytes(BuildPackage(entries, {}));
        std::int32_t index = 0;
        std::string name = "before";
        EXPECT_TRUE(part.ExtractAll(kFolder, &index, &name));
        EXPECT_EQ(c.count, index);
        EXPECT_EQ(c.last, name);
        EXPECT_EQ(std::vector<std::string>{kFolder + "\\a.txt"}, part.requested) << Join(part.requested);
    }
    EXPECT_TRUE(package.ExtractAll(kFolder));
    const std::vector<std::string> expected = {kFolder + "\\a.txt", kFolder + "\\b.txt"};
    EXPECT_EQ(expected, package.requested) << Join(package.requested);
    EXPECT_EQ(Data("b"), FileBytes(kFolder + "\\b.txt"));
}

}  // namespace
}  // namespace pemrix
