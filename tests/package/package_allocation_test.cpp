// FilePackage when there is no memory for the new entries of a parse: the
// parse refuses and the package stays as it was. Other failed allocations
// end the program (package_out_of_memory_probe).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "package/file_package.h"
#include "package/writer.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/file_package.h"
#include "tests/support/package_bytes.h"

namespace pemrix {
namespace {

using test::EntriesOf;
using test::Entry;
using test::FailingAllocations;

// 2,000 entries of one byte each: the list of new entries alone needs far
// more than 16 KB, each name and content far less.
Bytes ManySmallEntries() {
    std::vector<PackageEntry> entries;
    for (int i = 0; i < 2000; ++i) entries.push_back(Entry(u"n", "c"));
    return BuildPackage(entries, {});
}

constexpr std::size_t kLimit = 16 * 1024;

TEST(PackageAllocation, NoMemoryForTheNewEntriesRefusesTheParse) {
    const Bytes many = ManySmallEntries();
    const std::vector<PackageEntry> held = {Entry(u"a", "1"), Entry(u"b", "22")};

    struct Case {
        const char* what;
        std::function<bool(FilePackage&)> call;
        bool result;
        std::vector<PackageEntry> after;
    };
    const Case cases[] = {
        {"ParseBytes", [&](FilePackage& p) { return p.ParseBytes(many); }, false, held},
        {"LoadFromBytes", [&](FilePackage& p) { return p.LoadFromBytes(many); }, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int pumps = 0;
        FilePackage package([&] { ++pumps; });
        package.LoadFromBytes(BuildPackage(held, {}));
        pumps = 0;
        bool result = !c.result;
        {
            const auto failing = FailingAllocations::Above(kLimit);
            result = c.call(package);
            EXPECT_TRUE(failing.Failed());
        }
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.after, EntriesOf(package));
        EXPECT_EQ(0, pumps);

        // With the memory there, the same bytes are read.
        EXPECT_TRUE(package.ParseBytes(many));
        EXPECT_EQ(static_cast<std::int32_t>(c.after.size()) + 2000, package.GetCount());
    }
}

// A parse refused for want of memory changes nothing, so a search whose
// handler ran it still gives its result.
TEST(PackageAllocation, ARefusedParseInAHandlerIsNoChange) {
    const Bytes many = ManySmallEntries();
    bool active = false;
    bool ran = false;
    bool refused = false;
    FilePackage* self = nullptr;
    FilePackage package([&] {
        if (!active || ran) return;
        ran = true;
        const auto failing = FailingAllocations::Above(kLimit);
        refused = !self->ParseBytes(many);
    });
    self = &package;
    package.LoadFromBytes(BuildPackage({Entry(u"a", "1"), Entry(u"b", "2"), Entry(u"c", "3")}, {}));
    active = true;
    EXPECT_EQ(3, package.FindIndexByName("c"));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(refused);
    EXPECT_EQ(3, package.GetCount());
}

}  // namespace
}  // namespace pemrix
