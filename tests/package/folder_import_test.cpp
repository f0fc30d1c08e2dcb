// Folder import from real trees on drive D:, and the directory search it
// stands on. Wine enumerates in the host file system's order, so the tests
// fix only what the import fixes: a level's sub-folders come before its own
// files; siblings come in any order.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/file_package.h"
#include "win/directory_search.h"
#include "tests/support/package_bytes.h"
#include "tests/support/win_files.h"

namespace pemrix {
namespace {

using test::FileBytes;
using test::IsFolder;

struct TreeFile {
    std::string path;  // below the tree's root
    std::string content;
    DWORD attributes = 0;  // 0: as created
};

void MakeTree(const std::string& root, const std::vector<TreeFile>& files,
              const std::vector<std::string>& empty_folders = {}) {
    CreateDirectoryA(root.c_str(), nullptr);
    for (const std::string& folder : empty_folders) CreateDirectoryA((root + "\\" + folder).c_str(), nullptr);
    for (const TreeFile& file : files) {
        const std::string path = root + "\\" + file.path;
        // Every level above the file.
        for (std::size_t at = path.find('\\', root.size() + 1); at != std::string::npos;
             at = path.find('\\', at + 1)) {
            CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
        }
        ASSERT_TRUE(test::PutFile(path, file.content)) << path;
        if (file.attributes) {
            ASSERT_TRUE(SetFileAttributesA(path.c_str(), file.attributes)) << path;
        }
    }
}

// A package started with CreateEmpty whose pump counts and records the name
// output as it stands at each call.
struct ImportingPackage {
    int pumps = 0;
    std::string name = "kept";
    std::vector<std::string> names_at_pump;
    std::function<void(FilePackage&)> during_pump;
    FilePackage package{[this] {
        ++pumps;
        names_at_pump.push_back(name);
        if (during_pump) during_pump(package);
    }};

    ImportingPackage() {
        package.CreateEmpty();
        pumps = 0;
        names_at_pump.clear();
    }

    bool Import(std::string& folder) { return package.AddFolder(folder, &name); }

    // The names of the entries after the placeholder, in package order.
    std::vector<std::string> Added() const {
        std::vector<std::string> out;
        for (std::int32_t i = 2; i <= package.GetCount(); ++i) out.push_back(package.GetNameByIndex(i));
        return out;
    }
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::string FolderOf(const std::string& name) {
    const std::size_t last = name.rfind('\\');
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

// Entries from a folder's sub-folders stand before the folder's own files.
void ExpectSubFoldersFirst(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            const std::string earlier = FolderOf(names[i]);
            const std::string later = FolderOf(names[j]);
            EXPECT_FALSE(later.size() > earlier.size() && later.starts_with(earlier))
                << names[j] << " (position " << j + 2 << ") comes after " << names[i] << " (position " << i + 2
                << ") from a folder above it";
        }
    }
}

class FolderImport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(IsFolder("D:\\")) << "drive D: is missing";
        GetCurrentDirectoryA(MAX_PATH, cwd_);
        RemoveAll();
    }
    void TearDown() override {
        SetCurrentDirectoryA(cwd_);
        RemoveAll();
    }
    static void RemoveAll() {
        for (const char* folder : {"D:\\imp", "D:\\pkg", "D:\\src", "D:\\back", "D:\\out", "D:\\ds"}) {
            test::RemoveTree(folder);
        }
    }

private:
    char cwd_[MAX_PATH] = {};
};

// f, S\g, S\T\h, the empty S\empty.txt and the empty folder E.
void MakeNestedTree() {
    MakeTree("D:\\imp", {{"f", "f content"}, {"S\\g", "g content"}, {"S\\T\\h", "h content"}, {"S\\empty.txt", ""}},
             {"E"});
}

TEST_F(FolderImport, NestedTreeWithAndWithoutTrailingBackslash) {
    MakeNestedTree();
    struct Case {
        std::string folder;
        std::string folder_after;
        std::vector<std::string> names;  // sorted
        std::string last_name;
    };
    const Case cases[] = {
        {"D:\\imp\\", "D:\\imp\\", {"S\\T\\h", "S\\g", "f"}, "f"},
        {"D:\\imp", "D:\\imp\\", {"\\S\\T\\h", "\\S\\g", "\\f"}, "\\f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("folder " + c.folder);
        ImportingPackage importing;
        std::string folder = c.folder;
        EXPECT_TRUE(importing.Import(folder));
        EXPECT_EQ(c.folder_after, folder);
        const auto added = importing.Added();
        EXPECT_EQ(c.names, Sorted(added));
        ExpectSubFoldersFirst(added);
        EXPECT_EQ("Create from Tolvek.txt", importing.package.GetNameByIndex(1));
        EXPECT_EQ(c.last_name, importing.name);
        EXPECT_EQ(test::Data("h content"), importing.package.GetDataByName(c.names[0]));
        EXPECT_EQ(test::Data("f content"), importing.package.GetDataByName(c.names[2]));
        EXPECT_EQ(static_cast<std::int32_t>(1 + c.names.size()), importing.package.GetCount());

        // One processing per name a pass returns, "." and ".." included:
        // top 4 + 1, S 3 + 2, S\T 2 + 1, E 2 + 0.
        EXPECT_EQ(15, importing.pumps);
        // The empty file was visited: its name stood in the output.
        const std::string empty_name = c.names[1].substr(0, c.names[1].size() - 1) + "empty.txt";
        EXPECT_NE(importing.names_at_pump.end(),
                  std::find(importing.names_at_pump.begin(), importing.names_at_pump.end(), empty_name))
            << empty_name;
        EXPECT_EQ(-1, importing.package.FindIndexByName(empty_name));
    }
}

TEST_F(FolderImport, FilesThatCannotBeReadAreLeftOutAndTheImportGoesOn) {
    MakeTree("D:\\imp", {
                            {"plain.txt", "plain", FILE_ATTRIBUTE_NORMAL},
                            {"hidden.txt", "hidden", FILE_ATTRIBUTE_HIDDEN},
                            {"readonly.txt", "readonly", FILE_ATTRIBUTE_READONLY},
                            {"system.txt", "system", FILE_ATTRIBUTE_SYSTEM},
                            {"empty.txt", ""},
                            {"locked.txt", "locked"},
                            {"zz after.txt", "after"},
                            {"S\\plain.txt", "inner plain", FILE_ATTRIBUTE_NORMAL},
                        });
    HANDLE writer = CreateFileA("D:\\imp\\locked.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);

    ImportingPackage importing;
    std::string folder = "D:\\imp\\";
    EXPECT_TRUE(importing.Import(folder));
    CloseHandle(writer);

    const std::vector<std::string> expected = {"S\\plain.txt", "hidden.txt", "plain.txt",
                                               "readonly.txt", "system.txt", "zz after.txt"};
    EXPECT_EQ(expected, Sorted(importing.Added()));
    ExpectSubFoldersFirst(importing.Added());
    const struct {
        const char* name;
        const char* content;
    } contents[] = {{"plain.txt", "plain"},       {"hidden.txt", "hidden"},       {"readonly.txt", "readonly"},
                    {"system.txt", "system"},     {"zz after.txt", "after"},      {"S\\plain.txt", "inner plain"},
                    {"locked.txt", ""},           {"empty.txt", ""}};
    for (const auto& c : contents) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::Data(c.content), importing.package.GetDataByName(c.name));
    }
    for (const char* skipped : {"locked.txt", "empty.txt"}) {
        EXPECT_NE(importing.names_at_pump.end(),
                  std::find(importing.names_at_pump.begin(), importing.names_at_pump.end(), skipped))
            << skipped << " was never visited";
    }
}

// Files carrying none of read-only, hidden, system and archive are added
// wherever the enumeration puts them, also before every other file.
TEST_F(FolderImport, FilesWithoutTheUsualAttributesAreAdded) {
    MakeTree("D:\\imp", {{"a.txt", "a", FILE_ATTRIBUTE_NORMAL},
                         {"b.txt", "b", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
                         {"c.txt", "c", FILE_ATTRIBUTE_NORMAL}});
    for (const char* file : {"D:\\imp\\a.txt", "D:\\imp\\b.txt", "D:\\imp\\c.txt"}) {
        const DWORD attributes = GetFileAttributesA(file);
        if (attributes & 0x27) {
            // Wine reports the archive attribute on every regular file, so
            // no such file can be made there; Windows keeps "normal".
            GTEST_SKIP() << file << " carries attributes 0x" << std::hex << attributes
                         << ": a file without read-only, hidden, system and archive cannot be made here";
        }
    }
    ImportingPackage importing;
    std::string folder = "D:\\imp";
    EXPECT_TRUE(importing.Import(folder));
    EXPECT_EQ((std::vector<std::string>{"\\a.txt", "\\b.txt", "\\c.txt"}), Sorted(importing.Added()));
}

// Folders never come back from the file pass, whatever attributes they
// carry: here "." (the hidden folder itself) and the hidden sub-folder H.
TEST_F(FolderImport, TheFilePassReturnsFilesOnly) {
    MakeTree("D:\\imp", {{"a.txt", "a"}, {"H\\b.txt", "b"}});
    ASSERT_TRUE(SetFileAttributesA("D:\\imp\\H", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesA("D:\\imp", FILE_ATTRIBUTE_HIDDEN));
    if (!(GetFileAttributesA("D:\\imp") & FILE_ATTRIBUTE_HIDDEN)) {
        GTEST_SKIP() << "the file system here keeps no hidden attribute on folders";
    }
    ImportingPackage importing;
    std::string folder = "D:\\imp\\";
    EXPECT_TRUE(importing.Import(folder));
    SetFileAttributesA("D:\\imp", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ((std::vector<std::string>{"H\\b.txt", "a.txt"}), Sorted(importing.Added()));
    // Top: ".", "..", "H" and a.txt; H: ".", ".." and b.txt.
    EXPECT_EQ(7, importing.pumps);
    for (const std::string& name : importing.names_at_pump) {
        EXPECT_TRUE(name == "kept" || name == "a.txt" || name == "H\\b.txt") << name;
    }
}

// The root text goes once, from the start of the path; a sub-folder whose
// name holds it again keeps its name.
TEST_F(FolderImport, RelativeRootThatRecursInASubFolderName) {
    MakeTree("D:\\pkg", {{"f", "f"}, {"apkgb\\g", "g"}, {"pkg\\h", "h"}, {"pkg\\pkg\\i", "i"}});
    ASSERT_TRUE(SetCurrentDirectoryA("D:\\"));
    struct Case {
        std::string folder;
        std::vector<std::string> names;  // sorted
    };
    const Case cases[] = {
        {"pkg", {"\\apkgb\\g", "\\f", "\\pkg\\h", "\\pkg\\pkg\\i"}},
        {"pkg\\", {"apkgb\\g", "f", "pkg\\h", "pkg\\pkg\\i"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("folder " + c.folder);
        ImportingPackage importing;
        std::string folder = c.folder;
        EXPECT_TRUE(importing.Import(folder));
        EXPECT_EQ("pkg\\", folder);
        const auto added = importing.Added();
        EXPECT_EQ(c.names, Sorted(added));
        ExpectSubFoldersFirst(added);
        EXPECT_EQ(test::Data("g"), importing.package.GetDataByName(c.names[0]));
    }
}

TEST_F(FolderImport, ImportingTwiceAddsEveryFileTwice) {
    MakeNestedTree();
    ImportingPackage importing;
    std::string folder = "D:\\imp";
    ASSERT_TRUE(importing.Import(folder));
    const auto first = importing.Added();
    ASSERT_EQ(3u, first.size());
    ASSERT_TRUE(importing.Import(folder));  // now given with its "\"
    const auto both = importing.Added();
    ASSERT_EQ(6u, both.size());
    EXPECT_EQ(first, std::vector<std::string>(both.begin(), both.begin() + 3));
    EXPECT_EQ((std::vector<std::string>{"S\\T\\h", "S\\g", "f"}),
              Sorted(std::vector<std::string>(both.begin() + 3, both.end())));
}

TEST_F(FolderImport, RefusalsChangeNothing) {
    MakeNestedTree();
    int pumps = 0;
    FilePackage empty([&] { ++pumps; });
    std::string folder = "D:\\imp";
    std::string name = "kept";
    EXPECT_FALSE(empty.AddFolder(folder, &name));
    EXPECT_EQ("D:\\imp", folder);
    EXPECT_EQ("kept", name);
    EXPECT_EQ(0, empty.GetCount());
    EXPECT_EQ(0, pumps);

    ImportingPackage importing;
    std::string none;
    EXPECT_FALSE(importing.Import(none));
    EXPECT_EQ("", none);
    EXPECT_EQ("kept", importing.name);
    EXPECT_EQ(1, importing.package.GetCount());
    EXPECT_EQ(0, importing.pumps);
}

TEST_F(FolderImport, FoldersThatCannotBeSearched) {
    ASSERT_TRUE(test::PutFile("D:\\out.txt", "a file, not a folder"));
    struct Case {
        std::string folder;
        std::string folder_after;
    };
    const Case cases[] = {
        {"D:\\none", "D:\\none\\"},
        {"D:\\none\\", "D:\\none\\"},
        {"D:\\out.txt", "D:\\out.txt\\"},
        // The last byte is 0x5C, here the second byte of a two-byte character.
        {"D:\\none\\k\x95\\", "D:\\none\\k\x95\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("folder " + c.folder);
        ImportingPackage importing;
        std::string folder = c.folder;
        EXPECT_TRUE(importing.Import(folder));
        EXPECT_EQ(c.folder_after, folder);
        EXPECT_EQ(1, importing.package.GetCount());
        EXPECT_EQ("kept", importing.name);
        EXPECT_EQ(0, importing.pumps);
    }
    DeleteFileA("D:\\out.txt");
}

TEST_F(FolderImport, NameOutputMayBeOmitted) {
    MakeNestedTree();
    FilePackage package;
    ASSERT_TRUE(package.CreateEmpty());
    std::string folder = "D:\\imp\\";
    EXPECT_TRUE(package.AddFolder(folder));
    EXPECT_EQ((std::vector<std::string>{"S\\T\\h", "S\\g", "f"}),
              Sorted({package.GetNameByIndex(2), package.GetNameByIndex(3), package.GetNameByIndex(4)}));
}

// A handler run during the import's message processing empties the package:
// every later AddEntry is refused, and the import still ends normally.
TEST_F(FolderImport, PackageClearedDuringTheImport) {
    MakeNestedTree();
    ImportingPackage importing;
    importing.during_pump = [](FilePackage& p) { p.Clear(); };
    std::string folder = "D:\\imp\\";
    // The first name of the top sub-folder pass empties the package before
    // any file is read; the import stops there.
    EXPECT_FALSE(importing.Import(folder));
    EXPECT_EQ(0, importing.package.GetCount());
    EXPECT_EQ(1, importing.pumps);
}

// Import, save, load and extract give back the same tree.
TEST_F(FolderImport, SaveAndExtractGiveBackTheTree) {
    const std::vector<TreeFile> files = {
        {"Pemrix.exe", "MZ program"},
        {"TTF\\a.ttf", "font a"},
        {"TTF\\\xCB\xCE\xCC\xE5.ttf", "song ti"},  // TTF\宋体.ttf
        {"TTF\\deep\\b.ttf", std::string(70000, 'b')},
        {"lib\\x.dll", "x", FILE_ATTRIBUTE_READONLY},
        {"lib\\hidden.dat", "h", FILE_ATTRIBUTE_HIDDEN},
        {"update.log", "log"},
    };
    for (const char* given : {"D:\\src", "D:\\src\\"}) {
        SCOPED_TRACE(given);
        test::RemoveTree("D:\\src");
        test::RemoveTree("D:\\back");
        test::RemoveTree("D:\\out");
        MakeTree("D:\\src", files);

        FilePackage package;
        ASSERT_TRUE(package.CreateEmpty());
        std::string folder = given;
        ASSERT_TRUE(package.AddFolder(folder));
        ASSERT_TRUE(package.RemoveByIndex(1));  // the placeholder
        ASSERT_EQ(static_cast<std::int32_t>(files.size()), package.GetCount());
        ASSERT_TRUE(package.SaveToFile("D:\\out\\p.pkg"));

        FilePackage loaded;
        ASSERT_TRUE(loaded.LoadFromFile("D:\\out\\p.pkg"));
        ASSERT_TRUE(loaded.ExtractAll("D:\\back"));
        EXPECT_EQ(test::ListTree("D:\\src"), test::ListTree("D:\\back"));
        for (const TreeFile& file : files) {
            SCOPED_TRACE(file.path);
            EXPECT_EQ(test::Data(file.content), FileBytes("D:\\back\\" + file.path));
        }
    }
}

TEST_F(FolderImport, DirectorySearchFilters) {
    MakeTree("D:\\ds", {{"a.txt", "a"}, {"h.txt", "h", FILE_ATTRIBUTE_HIDDEN}, {"S\\inner.txt", "i"}}, {"E"});
    const bool hidden_kept = (GetFileAttributesA("D:\\ds\\h.txt") & FILE_ATTRIBUTE_HIDDEN) != 0;

    // Every name of one search with the same filter in each call.
    auto all = [](std::optional<std::uint32_t> mask) {
        win::DirectorySearch search;
        std::vector<std::string> names;
        for (std::string name = search.Start("D:\\ds\\*.*", mask); !name.empty(); name = search.Next(mask)) {
            names.push_back(name);
        }
        EXPECT_FALSE(search.IsOpen());
        EXPECT_EQ("", search.Next(mask));
        return Sorted(names);
    };
    EXPECT_EQ((std::vector<std::string>{".", "..", "E", "S"}), all(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ((std::vector<std::string>{"a.txt", "h.txt"}), all(std::nullopt));
    if (hidden_kept) {
        EXPECT_EQ((std::vector<std::string>{"h.txt"}), all(FILE_ATTRIBUTE_HIDDEN));
    }

    win::DirectorySearch search;
    EXPECT_EQ("", search.Next());
    EXPECT_EQ("", search.Start("D:\\none\\*.*", FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(search.IsOpen());

    // A new start closes the search that is open and begins again; a moved
    // search carries on where it was.
    const std::string first = search.Start("D:\\ds\\*.*");
    EXPECT_TRUE(search.IsOpen());
    EXPECT_EQ(first, search.Start("D:\\ds\\*.*"));
    win::DirectorySearch moved = std::move(search);
    EXPECT_FALSE(search.IsOpen());
    const std::string second = moved.Next();
    EXPECT_NE(first, second);
    EXPECT_EQ((std::vector<std::string>{"a.txt", "h.txt"}), Sorted({first, second}));
    EXPECT_EQ("", moved.Next());
}

}  // namespace
}  // namespace pemrix
