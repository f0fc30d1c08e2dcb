// The codec's long loops when a handler run by their pump changes the list
// they work on. With a pump that reports the change, each stops at once with
// its refusal and touches the list no further; with one that hides it, every
// access still stays within the list and the buffers. Platform-free: runs
// natively under the sanitizers and in the win64 test binary.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "package/entry_search.h"
#include "package/reader.h"
#include "package/writer.h"
#include "tests/support/ended.h"
#include "tests/support/package_bytes.h"

namespace pemrix {
namespace {

using test::Data;
using test::Entry;
using test::Name;

using List = std::vector<PackageEntry>;

// What a handler does to the list. Each one gives the list new storage, so
// that the sanitizers see any access through the old one.
struct Change {
    const char* what;
    std::function<void(List&)> apply;
};

const Change kChanges[] = {
    {"clear", [](List& list) { List().swap(list); }},
    {"reload to the same count",
     [](List& list) {
         List reloaded(list.size(), Entry(u"reloaded", "a longer content than any before it"));
         list.swap(reloaded);
     }},
    {"add entries",
     [](List& list) {
         list.shrink_to_fit();
         for (int i = 0; i < 8; ++i) list.push_back(Entry(u"added", "more"));
     }},
    {"grow every content",
     [](List& list) {
         for (PackageEntry& entry : list) entry.Content.resize(entry.Content.size() + 4096, 'g');
     }},
    {"remove the first entry", [](List& list) { list.erase(list.begin()); }},
};

// A pump that applies `change` to `list` at its call number `at` (1-based)
// and keeps what the list looked like right after. It reports the change
// unless `hide` is set.
struct ChangingPump {
    ChangingPump(List& list, const Change& change, int at, bool hide)
        : list(list), change(change), at(at), hide(hide) {}

    List& list;
    const Change& change;
    int at;
    bool hide;
    int calls = 0;
    List after;

    EntryPump Pump() {
        return [this] {
            if (++calls != at) return true;
            change.apply(list);
            after = list;
            return hide;
        };
    }
};

const List kOld = {Entry(u"old1", "o"), Entry(u"old2", "pp")};
const List kThree = {Entry(u"x.txt", "1"), Entry(u"y.txt", "22"), Entry(u"z.txt", "333")};

using test::Describe;
using test::Ended;

// The four long loops of the codec, each on a list that starts as its own.
struct Operation {
    const char* what;
    List start;
    int pumps;  // calls of the pump when nothing changes
    std::function<Ended(List&, const EntryPump&)> run;
};

std::vector<Operation> Operations() {
    const Bytes three = BuildPackage(kThree, {});
    List parsed = kOld;
    parsed.insert(parsed.end(), kThree.begin(), kThree.end());
    const auto search = [](std::int32_t found, const List& list) {
        EXPECT_TRUE(found == -1 || (found >= 1 && static_cast<std::size_t>(found) <= list.size())) << found;
        return found == 3 ? Ended::Usual : found == -1 ? Ended::Refusal : Ended::Other;
    };
    return {
        {"parse", kOld, 3,
         [three, parsed](List& list, const EntryPump& pump) {
             CodecOutcome outcome = CodecOutcome::Done;
             const bool ok = ParsePackage(three, list, pump, &outcome);
             EXPECT_EQ(ok, outcome == CodecOutcome::Done);
             if (!ok) {
                 EXPECT_EQ(static_cast<int>(CodecOutcome::EntriesChanged), static_cast<int>(outcome));
                 return Ended::Refusal;
             }
             return list == parsed ? Ended::Usual : Ended::Other;
         }},
        {"build", kThree, 3,
         [three](List& list, const EntryPump& pump) {
             CodecOutcome outcome = CodecOutcome::Done;
             const Bytes built = BuildPackage(list, pump, &outcome);
             if (outcome != CodecOutcome::Done) {
                 EXPECT_EQ(static_cast<int>(CodecOutcome::EntriesChanged), static_cast<int>(outcome));
                 EXPECT_TRUE(built.empty());
                 return Ended::Refusal;
             }
             return built == three ? Ended::Usual : Ended::Other;
         }},
        {"search by name", kThree, 2,
         [search](List& list, const EntryPump& pump) {
             return search(FindEntryByName(list, Name(u"z.txt"), pump), list);
         }},
        {"search by content", kThree, 2,
         [search](List& list, const EntryPump& pump) {
             return search(FindEntryByContent(list, Data("333"), pump), list);
         }},
    };
}

TEST(CodecChanges, UnchangedListGivesTheUsualResults) {
    for (Operation& op : Operations()) {
        SCOPED_TRACE(op.what);
        int calls = 0;
        const Ended ended = op.run(op.start, [&] {
            ++calls;
            return true;
        });
        EXPECT_EQ(Ended::Usual, ended) << Describe(ended);
        EXPECT_EQ(op.pumps, calls);
    }
}

TEST(CodecChanges, AReportedChangeEndsTheLoopWithItsRefusal) {
    for (const Operation& op : Operations()) {
        for (const Change& change : kChanges) {
            for (int at : {1, op.pumps}) {
                SCOPED_TRACE(std::string(op.what) + ", " + change.what + ", at call " + std::to_string(at));
                List list = op.start;
                ChangingPump pump(list, change, at, false);
                const Ended ended = op.run(list, pump.Pump());
                EXPECT_EQ(Ended::Refusal, ended) << Describe(ended);
                EXPECT_EQ(at, pump.calls) << "the loop went on after the change";
                EXPECT_EQ(pump.after, list) << "the list is not as the handler left it";
            }
        }
    }
}

// A pump that hides the change breaks the rule, and a search may then find
// an entry of the new list. Every access still stays within the list and
// the buffers (the sanitizers watch), and the parse and the build refuse
// once the list has another size or a content no longer fits.
TEST(CodecChanges, AHiddenChangeStaysWithinTheList) {
    struct Case {
        const char* change;
        Ended parse;
        Ended build;
    };
    const Case cases[] = {
        {"clear", Ended::Refusal, Ended::Refusal},
        // The same count: the parse goes on in the new list.
        {"reload to the same count", Ended::Other, Ended::Refusal},
        // The three entries built are still the first three.
        {"add entries", Ended::Refusal, Ended::Usual},
        {"grow every content", Ended::Other, Ended::Refusal},
        {"remove the first entry", Ended::Refusal, Ended::Refusal},
    };
    for (const Operation& op : Operations()) {
        for (const Change& change : kChanges) {
            SCOPED_TRACE(std::string(op.what) + ", " + change.what);
            List list = op.start;
            ChangingPump pump(list, change, 1, true);
            const Ended ended = op.run(list, pump.Pump());
            for (const Case& c : cases) {
                if (std::string(c.change) != change.what) continue;
                if (std::string(op.what) == "parse") {
                    EXPECT_EQ(c.parse, ended) << Describe(ended);
                }
                if (std::string(op.what) == "build") {
                    EXPECT_EQ(c.build, ended) << Describe(ended);
                }
            }
            if (ended == Ended::Refusal && std::string(op.what) == "parse") {
                EXPECT_EQ(pump.after, list) << "a refused parse wrote into the list";
            }
        }
    }
}

}  // namespace
}  // namespace pemrix
