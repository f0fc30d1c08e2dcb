// The codec when an allocation fails: every call gives its result or a
// refusal that leaves the list as it was, and no exception leaves it. Runs in
// binaries of its own, since it replaces the global operator new.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/reader.h"
#include "package/writer.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/package_bytes.h"

namespace pemrix {
namespace {

using test::Entry;
using test::FailingAllocations;

using List = std::vector<PackageEntry>;

const List kOld = {Entry(u"old1", "o"), Entry(u"old2", "pp")};

List Package(std::size_t count, std::size_t content_size) {
    List entries;
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back(Entry(u"entry" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)),
                                std::string(content_size, static_cast<char>('0' + i % 10))));
    }
    return entries;
}

// Fails each allocation of a parse in turn: the parse either reads the whole
// package or refuses with the list as it was.
TEST(CodecAllocation, EveryFailedAllocationOfAParseLeavesTheListAsItWas) {
    const List three = {Entry(u"x.txt", "1"), Entry(u"y.txt", "22"), Entry(u"z.txt", "333")};
    const Bytes bytes = BuildPackage(three, {});
    List complete = kOld;
    complete.insert(complete.end(), three.begin(), three.end());

    for (std::size_t n = 0;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        ASSERT_LT(n, 100u) << "the parse never completed";
        List list = kOld;
        CodecOutcome outcome = CodecOutcome::Done;
        bool parsed = false;
        bool failed = false;
        {
            const auto failing = FailingAllocations::AtNumber(n);
            parsed = ParsePackage(bytes, list, {}, &outcome);
            failed = failing.Failed();
        }
        if (!failed) {
            EXPECT_TRUE(parsed);
            EXPECT_EQ(complete, list);
            break;
        }
        EXPECT_FALSE(parsed);
        // The first allocation makes the new entries; later ones copy names
        // and contents into them.
        const CodecOutcome expected = n == 0 ? CodecOutcome::Refused : CodecOutcome::OutOfMemory;
        EXPECT_EQ(static_cast<int>(expected), static_cast<int>(outcome));
        EXPECT_EQ(kOld, list);
    }
}

// The two kinds of shortage by size: no memory for the new entries is a
// refusal of the package, no memory for a content fails part-way.
TEST(CodecAllocation, NoMemoryForTheEntriesOrForAContent) {
    struct Case {
        const char* what;
        List package;
        std::size_t limit;
        CodecOutcome outcome;
    };
    const Case cases[] = {
        {"2,000 small entries, the list may not pass 16 KB", Package(2000, 1), 16 * 1024, CodecOutcome::Refused},
        {"contents of 64 KB, allocations up to 32 KB", Package(3, 64 * 1024), 32 * 1024,
         CodecOutcome::OutOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = BuildPackage(c.package, {});
        List list = kOld;
        int pumps = 0;
        CodecOutcome outcome = CodecOutcome::Done;
        bool parsed = false;
        {
            const auto failing = FailingAllocations::Above(c.limit);
            parsed = ParsePackage(
                bytes, list,
                [&] {
                    ++pumps;
                    return true;
                },
                &outcome);
            EXPECT_TRUE(failing.Failed());
        }
        EXPECT_FALSE(parsed);
        EXPECT_EQ(static_cast<int>(c.outcome), static_cast<int>(outcome));
        EXPECT_EQ(kOld, list);
        if (c.outcome == CodecOutcome::Refused) {
            EXPECT_EQ(0, pumps) << "refused before the first record";
        }

        List whole = kOld;
        EXPECT_TRUE(ParsePackage(bytes, whole, {}));
        EXPECT_EQ(kOld.size() + c.package.size(), whole.size());
    }
}

TEST(CodecAllocation, AFailedBuildGivesNoBytes) {
    const List package = Package(5, 1000);
    const Bytes expected = BuildPackage(package, {});
    for (std::size_t n = 0;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        ASSERT_LT(n, 100u) << "the build never completed";
        CodecOutcome outcome = CodecOutcome::Done;
        Bytes built;
        bool failed = false;
        {
            const auto failing = FailingAllocations::AtNumber(n);
            built = BuildPackage(package, {}, &outcome);
            failed = failing.Failed();
        }
        if (!failed) {
            EXPECT_EQ(static_cast<int>(CodecOutcome::Done), static_cast<int>(outcome));
            EXPECT_EQ(expected, built);
            break;
        }
        EXPECT_EQ(static_cast<int>(CodecOutcome::OutOfMemory), static_cast<int>(outcome));
        EXPECT_TRUE(built.empty());
    }
}

}  // namespace
}  // namespace pemrix
