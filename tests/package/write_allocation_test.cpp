// Writing files when an allocation fails: each allocation of a write, an
// extraction and a save is made to fail in turn. Whatever the point, no file
// is left half written: every file is as it was before or wholly new, and no
// temporary file stays behind. The write itself reports std::bad_alloc; the
// package operations end through the fatal error, which this binary turns
// into an exception so that the files can be looked at.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "package/file_package.h"
#include "package/writer.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/fatal_error_raised.h"
#include "tests/support/package_bytes.h"
#include "tests/support/win_files.h"
#include "win/file_io.h"

namespace pemrix {
namespace {

using test::FailingAllocations;
using test::FatalErrorRaised;

using Files = std::map<std::string, Bytes>;  // relative path -> bytes

const std::string kFolder = "D:\\oom";

// Larger than one write piece, and not a whole number of them.
Bytes Large(std::uint8_t seed) {
    Bytes bytes(3 * 64 * 1024 + 5);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

const Bytes kOld = test::Data("the file as it was");

PackageEntry EntryOf(std::u16string_view name, const Bytes& content) {
    return test::Entry(name, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

Files ReadTree() {
    Files files;
    for (const std::string& name : test::ListTree(kFolder)) {
        if (name.back() != '\\') files[name] = test::FileBytes(kFolder + "\\" + name);
    }
    return files;
}

// Every file is either as it was or as the operation writes it whole; false
// (with the failures reported) when not.
bool NothingHalfWritten(const Files& before, const Files& complete) {
    bool sound = true;
    for (const auto& [name, bytes] : ReadTree()) {
        const auto old = before.find(name);
        const auto made = complete.find(name);
        if ((old != before.end() && old->second == bytes) || (made != complete.end() && made->second == bytes)) {
            continue;
        }
        sound = false;
        ADD_FAILURE() << name << ": "
                      << (old == before.end() && made == complete.end()
                              ? "a file that neither was there nor is written"
                              : "half written, " + std::to_string(bytes.size()) + " bytes");
    }
    for (const auto& [name, bytes] : before) {
        if (test::IsFile(kFolder + "\\" + name)) continue;
        sound = false;
        ADD_FAILURE() << name << " is gone";
    }
    return sound;
}

struct Case {
    const char* what;
    std::function<void()> run;
    Files complete;  // the files as the operation leaves them when it succeeds
};

class WriteAllocation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::IsFolder("D:\\")) << "drive D: is missing"; }
    void TearDown() override { test::RemoveTree(kFolder); }

    static Files Prepare() {
        test::RemoveTree(kFolder);
        CreateDirectoryA(kFolder.c_str(), nullptr);
        EXPECT_TRUE(test::PutFile(kFolder + "\\existing.bin", std::string(kOld.begin(), kOld.end())));
        return ReadTree();
    }

    // Fails the allocations of `c` one after the other, from the first on,
    // until it runs with none failing.
    static void FailEachAllocationInTurn(const Case& c) {
        SCOPED_TRACE(c.what);
        for (std::size_t number = 0;; ++number) {
            SCOPED_TRACE("allocation " + std::to_string(number) + " fails");
            const Files before = Prepare();
            bool failed = false;
            std::string fatal = "none";
            try {
                const auto failing = FailingAllocations::AtNumber(number);
                try {
                    c.run();
                } catch (const std::bad_alloc&) {
                    fatal = "std::bad_alloc";
                } catch (const FatalErrorRaised& error) {
                    fatal = error.message;
                }
                failed = failing.Failed();
            } catch (...) {
                ADD_FAILURE() << "another exception";
                return;
            }
            if (!failed) {
                EXPECT_EQ("none", fatal);
                Files expected = before;
                for (const auto& [name, bytes] : c.complete) expected[name] = bytes;
                EXPECT_EQ(expected, ReadTree()) << "the files as the operation writes them";
                EXPECT_GT(number, 0u) << "the operation allocates nothing";
                return;
            }
            EXPECT_TRUE(fatal == "std::bad_alloc" || fatal == "Out of memory.") << fatal;
            if (!NothingHalfWritten(before, c.complete)) return;
        }
    }
};

TEST_F(WriteAllocation, WholeFileWrites) {
    const Bytes large = Large(1);
    const Case cases[] = {
        {"a new file", [&] { win::WriteWholeFile(kFolder + "\\new.bin", large); }, {{"new.bin", large}}},
        {"over an existing file",
         [&] { win::WriteWholeFile(kFolder + "\\existing.bin", large); },
         {{"existing.bin", large}}},
        {"a small new file",
         [&] { win::WriteWholeFile(kFolder + "\\small.bin", test::Data("small")); },
         {{"small.bin", test::Data("small")}}},
    };
    for (const Case& c : cases) FailEachAllocationInTurn(c);
}

TEST_F(WriteAllocation, ExtractionAndSave) {
    const std::vector<PackageEntry> entries = {
        EntryOf(u"new.bin", Large(2)),
        EntryOf(u"existing.bin", Large(3)),
        EntryOf(u"sub\\deep.bin", Large(4)),
    };
    FilePackage package([] {});
    package.LoadFromBytes(BuildPackage(entries, {}));
    ASSERT_EQ(3, package.GetCount());
    const Bytes built = package.BuildBytes();

    const Case cases[] = {
        {"ExtractAll",
         [&] { package.ExtractAll(kFolder); },
         {{"new.bin", Large(2)}, {"existing.bin", Large(3)}, {"sub\\deep.bin", Large(4)}}},
        {"SaveToFile, a new file in a new folder",
         [&] { package.SaveToFile(kFolder + "\\saved\\p.pkg"); },
         {{"saved\\p.pkg", built}}},
        {"SaveToFile over an existing file",
         [&] { package.SaveToFile(kFolder + "\\existing.bin"); },
         {{"existing.bin", built}}},
    };
    for (const Case& c : cases) FailEachAllocationInTurn(c);
}

}  // namespace
}  // namespace pemrix
