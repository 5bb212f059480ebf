/*
 * Checks that reference-counted dialog objects get their storage reused only after the last
 * reference goes, and that the input register finds its ids through any mix of adds and removals.
 * The pool tests allocate with plain new and watch addresses, a destruction counter and the number
 * of registered input conditions. The register test builds a table per case, flags some ids,
 * removes half of them and compares the rest with a std::set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "dlg/runtime/DlgConditionInstance.h"
#include "dlg/runtime/DlgCounted.h"
#include "dlg/runtime/DlgInputRegister.h"
#include "resource/Ptr.h"

namespace {

// A counted object that says when it goes.
class PooledProbe : public DlgCounted {
public:
    explicit PooledProbe(int* destroyed) : mpDestroyed(destroyed) {}
    ~PooledProbe() override { ++*mpDestroyed; }
    int mValue = 7;

private:
    int* mpDestroyed;
};

class PooledBigProbe : public DlgCounted {
public:
    char mBytes[2000] = {};
};

TEST(DlgPooled, ABlockIsHandedOutAgainOnlyOnceTheLastReferenceLetsGo)
{
    // Declared before the pointers and vectors, so it outlives them: probes still held in again
    // write to it as the test ends.
    int destroyed = 0;
    Ptr<PooledProbe> first(new PooledProbe(&destroyed));
    Ptr<PooledProbe> held = first;
    // Kept for comparison alone; the object behind it is gone after held.reset().
    PooledProbe* const address = first.get();
    first.reset();
    // Made while the first is still held: never the same storage.
    std::vector<Ptr<PooledProbe>> others;
    // The probes stay alive in the vector, so each of the 100 needs a block of its own and a
    // wrongly freed one would soon turn up.
    for (int i = 0; i < 100; ++i) {
        others.emplace_back(new PooledProbe(&destroyed));
        EXPECT_NE(others.back().get(), address);
    }
    EXPECT_EQ(held->mValue, 7);
    EXPECT_EQ(destroyed, 0);
    others.clear();
    held.reset();
    // The 100 others plus the first probe.
    EXPECT_EQ(destroyed, 101);
    // Now its storage is handed out again, constructed afresh.
    std::vector<Ptr<PooledProbe>> again;
    bool reused = false;
    // No order of reuse is assumed: 200 tries outnumber the 101 blocks just freed, and keeping
    // each probe makes the next take another block.
    for (int i = 0; i < 200 && !reused; ++i) {
        again.emplace_back(new PooledProbe(&destroyed));
        reused = again.back().get() == address;
    }
    EXPECT_TRUE(reused);
    EXPECT_EQ(again.back()->mValue, 7);
}

TEST(DlgPooled, ObjectsTooLargeForThePoolsComeFromTheHeap)
{
    std::vector<Ptr<PooledBigProbe>> bigs;
    for (int i = 0; i < 3; ++i)
        bigs.emplace_back(new PooledBigProbe);
    // Index 1999 is the last byte, so a block shorter than the object would be overrun here.
    bigs[1]->mBytes[1999] = 1;
    EXPECT_EQ(bigs[1]->mBytes[1999], 1);
    bigs.clear();
}

TEST(DlgPooled, ConditionInstancesOfEveryKindComeAndGo)
{
    // Taken as a baseline because the count is static and other instances may be registered
    // already.
    const int before = DlgConditionInstanceInput::GetRegisteredCount();
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<DlgConditionInstance>> made;
        for (auto kind : {DlgConditionInstance::eRule, DlgConditionInstance::eTime, DlgConditionInstance::eInput})
            made.push_back(CreateDlgConditionInstance(kind, WeakPointer<DlgCondition>()));
        // Of the three kinds only the input one registers itself; the vector ends with each round,
        // which must take it off again.
        EXPECT_EQ(DlgConditionInstanceInput::GetRegisteredCount(), before + 1);
    }
    EXPECT_EQ(DlgConditionInstanceInput::GetRegisteredCount(), before);
}

// Ids registered, flagged and removed in orders that make long probe runs
// (consecutive ids, every 64th id, a shuffle), checked against a plain set
// after every removal.
TEST(DlgInputRegister, FindsEveryRegisteredIdThroughAddsAndRemovals)
{
    struct Case {
        const char* name;
        int count;
        int step;
        bool shuffle;
    };
    const Case cases[] = {
        {"consecutive", 300, 1, false},
        {"every 64th", 300, 64, false},
        {"shuffled", 1000, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DlgInputRegister table;
        std::vector<int> ids;
        for (int i = 0; i < c.count; ++i)
            ids.push_back(1 + i * c.step);
        for (int id : ids)
            table.Insert(id);
        // A repeated insert must not add a second entry, or the count would be one too high.
        table.Insert(ids.front());
        EXPECT_EQ(table.GetCount(), c.count);
        // Odd ids are flagged: every second one in the consecutive and shuffled cases, but all in
        // the 64-step case, since 1, 65, 129 and so on are odd.
        for (int id : ids)
            if (id % 2)
                *table.Find(id) = true;
        std::mt19937 random(7);
        if (c.shuffle)
            std::shuffle(ids.begin(), ids.end(), random);
        std::set<int> left(ids.begin(), ids.end());
        for (size_t i = 0; i < ids.size(); i += 2) {
            table.Erase(ids[i]);
            left.erase(ids[i]);
            // Erasing an id that is already gone must change nothing, or the count below would be
            // off.
            table.Erase(ids[i]);
            ASSERT_EQ(table.Find(ids[i]), nullptr);
        }
        EXPECT_EQ(table.GetCount(), int(left.size()));
        // The survivors must keep their own flags too, even if a removal moves entries about.
        for (int id : ids) {
            bool* flag = table.Find(id);
            if (!left.count(id)) {
                EXPECT_EQ(flag, nullptr) << id;
                continue;
            }
            ASSERT_NE(flag, nullptr) << id;
            EXPECT_EQ(*flag, id % 2 == 1) << id;
        }
        // Ids start at 1, so neither of these was inserted.
        EXPECT_EQ(table.Find(0), nullptr);
        EXPECT_EQ(table.Find(-5), nullptr);
    }
    DlgInputRegister empty;
    EXPECT_EQ(empty.Find(1), nullptr);
    empty.Erase(1);
    EXPECT_EQ(empty.GetCount(), 0);
}

} // namespace
