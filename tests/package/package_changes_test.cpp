// FilePackage's long operations when a handler run during them changes the
// package: each stops with its refusal and leaves the package as the handler
// left it. Handlers that only read, or whose edits are refused, leave the
// results as they are without handlers.

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/file_package.h"
#include "package/writer.h"
#include "tests/support/ended.h"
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

using List = std::vector<PackageEntry>;

// SetUp checks that drive D exists, then rebuilds this folder for each test, and TearDown removes
// it.
const std::string kRoot = "D:\\chg";

Bytes BytesOf(const List& entries) { return BuildPackage(entries, {}); }

const List kFive = {Entry(u"a", "1"), Entry(u"b", "2"), Entry(u"c", "3"), Entry(u"d", "4"), Entry(u"e", "5")};
// Used only as the package that ParseBytes appends to the five loaded entries.
const List kThree = {Entry(u"x.txt", "x"), Entry(u"y.txt", "yy"), Entry(u"z.txt", "zzz")};

// A package whose handler runs once: at the first message processing, or at
// the first file write, which is where extraction lets other code run.
class ChangingPackage : public FilePackage {
public:
    // The pump calls Run, so a handler fires at the first message processing.
    ChangingPackage() : FilePackage([this] { Run(); }) {}

    // The base write happens first, so the handler runs with the file already on disk, and the
    // base result is returned unchanged.
    bool WriteFileCreatingFolders(const std::string& path, std::span<const std::uint8_t> data) const override {
        const bool written = FilePackage::WriteFileCreatingFolders(path, data);
        // The object itself is never const: the tests own it.
        const_cast<ChangingPackage*>(this)->Run();
        return written;
    }

    std::function<void(FilePackage&)> handler;
    bool ran = false;
    List after;  // the entries right after the handler

private:
    void Run() {
        // The ran flag limits the handler to one run. Without a handler, Run does nothing and the
        // package acts like a plain FilePackage.
        if (ran || !handler) return;
        ran = true;
        handler(*this);
        // This is captured at once so the final entries can be checked against what the handler
        // left.
        after = EntriesOf(*this);
    }
};

using test::Describe;
using test::Ended;

struct Operation {
    const char* what;
    std::function<Ended(FilePackage&)> run;
};

std::vector<Operation> Operations() {
    // The expected result of the parse is the five entries followed by the three parsed ones.
    List parsed = kFive;
    parsed.insert(parsed.end(), kThree.begin(), kThree.end());
    List removed = kFive;
    removed.pop_back();
    // 5 is the position of "e". -1 counts as a refusal. Any other position, such as 4 after the
    // first entry was removed, means the search went on in a changed package.
    const auto search = [](std::int32_t found) {
        return found == 5 ? Ended::Usual : found == -1 ? Ended::Refusal : Ended::Other;
    };
    return {
        {"ParseBytes",
         [parsed](FilePackage& p) {
             if (!p.ParseBytes(BytesOf(kThree))) return Ended::Refusal;
             return EntriesOf(p) == parsed ? Ended::Usual : Ended::Other;
         }},
        {"BuildBytes",
         [](FilePackage& p) {
             const Bytes built = p.BuildBytes();
             if (built.empty()) return Ended::Refusal;
             return built == BytesOf(kFive) ? Ended::Usual : Ended::Other;
         }},
        {"SaveToFile",
         [](FilePackage& p) {
             const std::string path = kRoot + "\\saved\\p.pkg";
             // A save that returns false must also leave no file at its path.
             if (!p.SaveToFile(path)) {
                 EXPECT_FALSE(IsFile(path)) << "a refused save wrote its file";
                 return Ended::Refusal;
             }
             return FileBytes(path) == BytesOf(kFive) ? Ended::Usual : Ended::Other;
         }},
        {"FindIndexByName", [search](FilePackage& p) { return search(p.FindIndexByName("e")); }},
        {"FindIndexByData", [search](FilePackage& p) { return search(p.FindIndexByData(Data("5"))); }},
        {"GetNameByData",
         [](FilePackage& p) {
             const std::string name = p.GetNameByData(Data("5"));
             return name == "e" ? Ended::Usual : name.empty() ? Ended::Refusal : Ended::Other;
         }},
        {"RemoveByName",
         [removed](FilePackage& p) {
             if (!p.RemoveByName("e")) return Ended::Refusal;
             return EntriesOf(p) == removed ? Ended::Usual : Ended::Other;
         }},
        {"AddFolder",
         [](FilePackage& p) {
             std::string folder = kRoot + "\\tree\\";
             std::string name;
             if (!p.AddFolder(folder, &name)) return Ended::Refusal;
             // 7 is the five entries plus "f" and "S\g". The nested file is named with a backslash
             // after its subfolder.
             const bool usual = p.GetCount() == 7 && p.GetDataByName("f") == Data("f content") &&
                                p.GetDataByName("S\\g") == Data("g content");
             return usual ? Ended::Usual : Ended::Other;
         }},
        {"ExtractAll",
         [](FilePackage& p) {
             const std::string folder = kRoot + "\\out";
             std::int32_t index = 0;
             // A usual run reports index 5 and writes a file for each of the five entries.
             if (!p.ExtractAll(folder, &index)) return Ended::Refusal;
             bool usual = index == 5;
             for (const char* name : {"a", "b", "c", "d", "e"}) usual = usual && IsFile(folder + "\\" + name);
             return usual ? Ended::Usual : Ended::Other;
         }},
    };
}

struct Handler {
    const char* what;
    std::function<void(FilePackage&)> run;
    bool changes;
};

const Handler kHandlers[] = {
    {"clear", [](FilePackage& p) { p.Clear(); }, true},
    {"reload to the same count",
     [](FilePackage& p) {
         List reloaded;
         // The new package has the same number of entries as the old one, so the operation must
         // notice the change from more than the count.
         for (std::int32_t i = 0; i < p.GetCount(); ++i) reloaded.push_back(Entry(u"r", "reloaded"));
         p.LoadFromBytes(BytesOf(reloaded));
     },
     true},
    {"add an entry", [](FilePackage& p) { p.AddEntry(std::nullopt, "added", Data("more")); }, true},
    {"grow a content", [](FilePackage& p) { p.ReplaceDataByIndex(1, Bytes(65536, 'g')); }, true},
    {"remove the first entry", [](FilePackage& p) { p.RemoveByIndex(1); }, true},
    {"append a package", [](FilePackage& p) { EXPECT_TRUE(p.ParseBytes(BytesOf({Entry(u"p", "parsed")}))); }, true},
    {"remove an entry by name", [](FilePackage& p) { EXPECT_TRUE(p.RemoveByName("c")); }, true},
    {"replace a content by name", [](FilePackage& p) { EXPECT_TRUE(p.ReplaceDataByName("b", Data("replaced"))); },
     true},
    {"import a folder",
     [](FilePackage& p) {
         const std::int32_t count = p.GetCount();
         std::string folder = kRoot + "\\tree";
         EXPECT_TRUE(p.AddFolder(folder));
         EXPECT_EQ(count + 2, p.GetCount()) << "f and S\\g";
     },
     true},
    {"only read",
     [](FilePackage& p) {
         EXPECT_EQ("a", p.GetNameByIndex(1));
         EXPECT_EQ(Data("1"), p.GetDataByIndex(1));
         std::vector<PackageEntry> copy;
         p.GetEntries(copy);
         EXPECT_FALSE(copy.empty());
     },
     false},
    {"edits that are refused",
     [](FilePackage& p) {
         // Each of these edits returns false. Since changes is false, a refused edit must not end
         // the surrounding operation.
         EXPECT_FALSE(p.ParseBytes(Data("abc")));
         EXPECT_FALSE(p.AddEntry(std::nullopt, "", Data("x")));
         EXPECT_FALSE(p.RemoveByIndex(0));
         EXPECT_FALSE(p.ReplaceDataByName("missing", Data("x")));
     },
     false},
};

class PackageChanges : public ::testing::Test {
protected:
    void SetUp() override {
        // The operations use real files under kRoot, so the tests need drive D.
        ASSERT_TRUE(test::IsFolder("D:\\")) << "drive D: is missing";
        // Leftovers from an earlier run are removed before the tree is built.
        test::RemoveTree(kRoot);
        CreateDirectoryA(kRoot.c_str(), nullptr);
        // The tree holds "f" at its top and "g" in subfolder S, and AddFolder imports both.
        CreateDirectoryA((kRoot + "\\tree").c_str(), nullptr);
        CreateDirectoryA((kRoot + "\\tree\\S").c_str(), nullptr);
        ASSERT_TRUE(test::PutFile(kRoot + "\\tree\\f", "f content"));
        ASSERT_TRUE(test::PutFile(kRoot + "\\tree\\S\\g", "g content"));
    }
    void TearDown() override { test::RemoveTree(kRoot); }

    // SetUp runs once per test while the loops run many operations, so saved and extracted files
    // are removed between runs.
    static void ClearOutputs() {
        test::RemoveTree(kRoot + "\\saved");
        test::RemoveTree(kRoot + "\\out");
    }
};

// Without a handler, Run never acts, so every operation must end the usual way.
TEST_F(PackageChanges, WithoutHandlersTheResultsAreTheUsualOnes) {
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.what);
        ClearOutputs();
        ChangingPackage package;
        package.LoadFromBytes(BytesOf(kFive));
        const Ended ended = op.run(package);
        EXPECT_EQ(Ended::Usual, ended) << Describe(ended);
    }
}

TEST_F(PackageChanges, AHandlerThatChangesThePackageEndsTheOperation) {
    for (const Operation& op : Operations()) {
        for (const Handler& handler : kHandlers) {
            SCOPED_TRACE(std::string(op.what) + ", " + handler.what);
            ClearOutputs();
            ChangingPackage package;
            package.LoadFromBytes(BytesOf(kFive));
            package.handler = handler.run;
            const Ended ended = op.run(package);
            // Each operation must process messages or write a file at least once; otherwise the
            // handler would not run.
            EXPECT_TRUE(package.ran) << "the handler never ran";
            EXPECT_EQ(handler.changes ? Ended::Refusal : Ended::Usual, ended) << Describe(ended);
            if (handler.changes) {
                // After a change, the operation must neither undo the handler's edit nor make
                // further edits of its own.
                EXPECT_EQ(package.after, EntriesOf(package)) << "not as the handler left it";
            }
        }
    }
}

// Extraction stops at the write after which the package changed: the files
// written before stay, the later entries are not written.
TEST_F(PackageChanges, ExtractionStopsAtTheChange) {
    ChangingPackage package;
    package.LoadFromBytes(BytesOf(kFive));
    package.handler = [](FilePackage& p) { p.Clear(); };
    // The starting values show that both output parameters are overwritten by the call.
    std::int32_t index = -7;
    std::string name = "kept";
    EXPECT_FALSE(package.ExtractAll(kRoot + "\\out", &index, &name));
    // The handler clears the package after the first file is written. The outputs name that first
    // entry, "a" stays on disk, and "b" is never written.
    EXPECT_EQ(1, index);
    EXPECT_EQ("a", name);
    EXPECT_TRUE(IsFile(kRoot + "\\out\\a"));
    EXPECT_FALSE(IsFile(kRoot + "\\out\\b"));
}

// The parse makes all its new entries before it processes messages: a
// handler that reads sees them, the later ones still empty.
TEST_F(PackageChanges, AHandlerDuringAParseSeesAllNewEntries) {
    ChangingPackage package;
    package.LoadFromBytes(BytesOf(kFive));
    std::int32_t count = 0;
    std::string first_new;
    // Starting from "unset" tells a handler that never ran apart from one that read an empty name.
    std::string last_new = "unset";
    package.handler = [&](FilePackage& p) {
        count = p.GetCount();
        first_new = p.GetNameByIndex(6);
        last_new = p.GetNameByIndex(8);
    };
    EXPECT_TRUE(package.ParseBytes(BytesOf(kThree)));
    // A count of 8 means all three new positions existed before the first message was processed.
    // Position 6 is already named, while position 8 still has an empty name.
    EXPECT_EQ(8, count);
    EXPECT_EQ("x.txt", first_new);
    EXPECT_EQ("", last_new);
    // The finished parse still holds eight entries, with the later names now filled in.
    EXPECT_EQ(8, package.GetCount());
}

}  // namespace
}  // namespace pemrix
