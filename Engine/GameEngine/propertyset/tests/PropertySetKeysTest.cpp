/*
 * Tests how property sets store, inherit, overwrite, move and drop keys. The chain tests link C
 * under P under G in SetUp, write keys at chosen levels and ask from below, so the value that
 * comes back shows which set answered. The other tests build their own small graphs, or load a set
 * through a file. Sets come from NewSet, which leaves ownership in mSets, so the raw pointers and
 * references used here hold until teardown or until a test resets that entry. Pending callbacks
 * are counted across all sets, so a test that counts them must first run those its own preparation
 * queued.
 */
#include "PropertySetTestSupport.h"

#include <cstring>
#include <vector>

#include "core/memory/Heap.h"
#include "meta/MathTypeDescriptions.h"
#include "propertyset/KeyCallbackTarget.h"

using prop_test::PropertySetTest;

namespace {

// A plain value of exactly N bytes, used to probe the size limit of inline storage. Use it with 28
// and 29 only: any other N would answer the type name of Blob29.
template <int N>
struct Blob {
    unsigned char mBytes[N] = {};
    static const char* GetMetaTypeName() { return N == 28 ? "PropTest::Blob28" : "PropTest::Blob29"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mLifecycle = &MetaLifecycle<Blob>::kTable;
        return d;
    }
};

const Symbol kA("a"), kB("b"), kC("c"), kK("k"), kX("x");

// C -> P -> G, a three-level chain of sets made in code.
class ChainTest : public PropertySetTest {
protected:
    // The base goes first because it mounts the folder and creates the cache. The order of the
    // NewSet calls matters too: G, P and C become mSets[0], [1] and [2], and one test destroys P
    // by its index. If a link fails here, the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        PropertySetTest::SetUp();
        g = &NewSet();
        p = &NewSet();
        c = &NewSet();
        ASSERT_TRUE(p->AddParent(g->GetHandle(), false));
        ASSERT_TRUE(c->AddParent(p->GetHandle(), false));
    }
    PropertySet* g = nullptr;
    PropertySet* p = nullptr;
    PropertySet* c = nullptr;
};

TEST_F(ChainTest, LookupsOwnersAndTheFarthestHolder)
{
    // kK is held twice with different values, so a read tells the holders apart: 2 means P
    // answered, 1 would mean G. kA sits only in G, two levels above C.
    g->SetKeyValue(kK, 1.0f, true);
    p->SetKeyValue(kK, 2.0f, true);
    g->SetKeyValue(kA, 7, true);

    float f = 0;
    EXPECT_TRUE(c->GetKeyValue(kK, f, 1));
    EXPECT_EQ(f, 2.0f);                     // the nearest set wins reads
    EXPECT_FALSE(c->GetKeyValue(kK, f, 0)); // without parents
    // GetKeyOwner stops at the nearest holder, while GetParentHoldingKey goes on to the farthest
    // one. With kK in both P and G, the first answers P and the second G.
    EXPECT_EQ(c->GetKeyOwner(kK).GetObject(), p);
    EXPECT_EQ(c->GetParentHoldingKey(kK).GetObject(), g); // where it was first defined
    EXPECT_EQ(p->GetParentHoldingKey(kK).GetObject(), g);
    // The set asked counts as a candidate itself: G has no parents here and still gets itself
    // back.
    EXPECT_EQ(g->GetParentHoldingKey(kK).GetObject(), g);
    // A miss is a handle without a record, not a handle to some default set.
    EXPECT_EQ(c->GetParentHoldingKey(kX).GetHandleObjectInfo(), nullptr);
    int a = 0;
    EXPECT_TRUE(c->GetKeyValue(kA, a, 1));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(c->GetKeyOwner(kA).GetObject(), g);
    EXPECT_EQ(c->GetKeyMetaClassDescription(kA), GetMetaClassDescription<int>());
    EXPECT_TRUE(c->ExistKeyInParents(kA));
    EXPECT_FALSE(c->ExistKey(kA, false));
}

// The search settles on the nearest key by name and only then checks its type. C's int 3 therefore
// ends the lookup, and P's float 2.5 is not used as a fallback even though its type would fit.
TEST_F(ChainTest, LocalKeyOfAnotherTypeHidesTheParents)
{
    p->SetKeyValue(kK, 2.5f, true);
    c->SetKeyValue(kK, 3, true);
    // Starts at a value that neither set holds, so the check after the failed read proves the
    // output was left untouched.
    float f = -1;
    EXPECT_FALSE(c->GetKeyValue(kK, f, 1));
    EXPECT_EQ(f, -1);
    EXPECT_EQ(c->GetKeyValuePtr<float>(kK, true), nullptr);
    ASSERT_NE(c->GetKeyValuePtr<int>(kK, true), nullptr);
    EXPECT_EQ(*c->GetKeyValuePtr<int>(kK, true), 3);
    EXPECT_EQ(c->GetKeyOwner(kK).GetObject(), c);
}

TEST_F(ChainTest, RecursiveCountsCountEachAncestorOnce)
{
    c->SetKeyValue(kA, 1, true);
    p->SetKeyValue(kA, 1, true);
    p->SetKeyValue(kB, 1, true);
    g->SetKeyValue(kA, 1, true);
    g->SetKeyValue(kB, 1, true);
    g->SetKeyValue(kC, 1, true);
    EXPECT_EQ(c->GetNumKeys(false), 1);
    // One key in C, two in P and three in G make 6. The recursive count adds up holders, so kA,
    // present in all three sets, counts three times.
    EXPECT_EQ(c->GetNumKeys(true), 6);
    // A second path to G does not count it twice.
    PropertySet& d = NewSet();
    // D has no keys of its own, so only a repeated visit to G could change the total: it would
    // become 9 instead of 6.
    ASSERT_TRUE(d.AddParent(g->GetHandle(), false));
    ASSERT_TRUE(c->AddParent(d.GetHandle(), false));
    EXPECT_EQ(c->GetNumKeys(true), 6);
    Set<Symbol> keys;
    c->GetKeys(keys, true);
    // GetKeys collects into a set of names, so the six holders shrink to the three distinct keys
    // a, b and c.
    EXPECT_EQ(keys.size(), 3u);
    // Inherited keys count for HasAllKeysOf: C holds only kA itself and reaches kB and kC through
    // its parents.
    EXPECT_TRUE(c->HasAllKeysOf(*g));
    c->SetKeyValue(kX, 1, true);
    EXPECT_FALSE(g->HasAllKeysOf(*c));
}

TEST_F(ChainTest, EveryCycleIsRefusedAndAnEmptyHandleChangesNothing)
{
    PropertySet& other = NewSet();
    struct Case {
        PropertySet* set;
        PropertySet* parent;
    };
    const Case refused[] = {
        {c, c}, // itself
        {c, p}, // already a parent
        {c, g}, // already an ancestor
        {g, c}, // has this set among its ancestors
        {g, p}, {p, c},
    };
    for (const Case& r : refused) {
        // The size is taken before each attempt because a refusal must leave the parent list as it
        // was, besides returning false.
        const uint32_t before = r.set->GetParentList().size();
        EXPECT_FALSE(r.set->AddParent(r.parent->GetHandle(), true));
        EXPECT_EQ(r.set->GetParentList().size(), before);
    }
    // An empty handle is reported as success although nothing is linked, so a true result does not
    // prove that a parent was added.
    EXPECT_TRUE(c->AddParent(Handle<PropertySet>(), true));
    EXPECT_EQ(c->GetParentList().size(), 1u);
    // G may gain a parent while it has descendants. The chain is then C, P, G, other, so linking
    // other under C would close a loop through four sets, and the refusal has to look past direct
    // parents.
    EXPECT_TRUE(g->AddParent(other.GetHandle(), false));
    EXPECT_FALSE(other.AddParent(c->GetHandle(), false));
    EXPECT_EQ(other.GetNumKeys(true), 0);
}

TEST_F(ChainTest, OverwriteRulesOfTypedWrites)
{
    g->SetKeyValue(kK, 1, true);
    c->SetKeyValue(kK, 5, false); // held by an ancestor: nothing happens
    EXPECT_FALSE(c->ExistKey(kK, false));
    c->SetKeyValue(kK, String("text"), true); // a local key of a new type
    String s;
    EXPECT_TRUE(c->GetKeyValue(kK, s, 0));
    EXPECT_EQ(std::string(s.c_str()), "text");
    int i = 0;
    // The String written to C shadows kK only from C downwards. P still inherits G's int 1.
    EXPECT_TRUE(p->GetKeyValue(kK, i, 1));
    EXPECT_EQ(i, 1);
}

TEST_F(ChainTest, ParentsHoldALockWhileTheyHaveChildrenAndChildrenForgetDestroyedParents)
{
    // The record is kept in a local because its lock count is compared before and after the link
    // to C goes.
    HandleObjectInfo* pRecord = p->GetHandleObjectInfo();
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->mLockCount, 1);
    c->RemoveParent(p->GetHandle(), PropertySet::eRemoveParentOnly);
    EXPECT_EQ(pRecord->mLockCount, 0);
    EXPECT_TRUE(p->GetChildList().empty());
    // Linked again so that P has a child to be cleared from when it is destroyed. From the reset
    // on, p dangles and must not be used.
    ASSERT_TRUE(c->AddParent(p->GetHandle(), false));

    // Destroying the middle set leaves no reference in its child.
    mSets[1].reset();
    EXPECT_TRUE(c->GetParentList().empty());
    // P was G's only child, so its destruction also has to unlink it upwards.
    EXPECT_EQ(g->GetChildList().size(), 0u);
}

TEST_F(ChainTest, RemovingAParentWithItsKeysDropsTheLocalOverrides)
{
    // Three local keys of C cover the cases: kK is first defined in the removed parent and goes,
    // kX is unknown to the parents and stays, and kA is first defined further up and stays.
    p->SetKeyValue(kK, 1, true);
    c->SetKeyValue(kK, 2, true);
    c->SetKeyValue(kX, 3, true);
    g->SetKeyValue(kA, 1, true);
    c->SetKeyValue(kA, 2, true); // first defined in G, not in P: stays
    c->RemoveParent(p->GetHandle(), PropertySet::eRemoveParentAndItsKeys);
    EXPECT_FALSE(c->ExistKey(kK, false));
    EXPECT_TRUE(c->ExistKey(kX, false));
    EXPECT_TRUE(c->ExistKey(kA, false));
    EXPECT_EQ(CountLines("SLOW!"), 1);
}

// Levels of diamonds above C: each level's set has two parents (left, then
// right) which share one parent, the next level's set. Every answer is the
// one of a depth-first walk that takes the left parent first.
TEST_F(ChainTest, ADiamondOfSharedParentsGivesTheDepthFirstAnswers)
{
    // A walk that does not remember visited sets would reach the topmost set 65,536 times, so
    // these lookups also depend on shared ancestors not being walked again for every path.
    constexpr int kLevels = 16; // 2^16 paths to the top
    std::vector<PropertySet*> lefts, rights, tops;
    // The diamonds are stacked on G, so a search from C passes P and G before it meets the first
    // fork.
    PropertySet* at = g;
    for (int i = 0; i < kLevels; ++i) {
        PropertySet& left = NewSet();
        PropertySet& right = NewSet();
        PropertySet& top = NewSet();
        ASSERT_TRUE(at->AddParent(left.GetHandle(), false));
        ASSERT_TRUE(at->AddParent(right.GetHandle(), false));
        ASSERT_TRUE(left.AddParent(top.GetHandle(), false));
        ASSERT_TRUE(right.AddParent(top.GetHandle(), false));
        lefts.push_back(&left);
        rights.push_back(&right);
        tops.push_back(&top);
        at = &top;
    }
    const Symbol kTop("top"), kRight("right"), kBoth("both");
    // kBoth has three holders: tops[15] with 1, tops[8] with 3 and rights[8] with 4. Depth first,
    // the walk goes through lefts[8] to tops[8] before it turns to rights[8], so 3 wins, although
    // rights[8] is fewer links away. A breadth-first search would answer 4.
    tops.back()->SetKeyValue(kTop, 1, true);
    tops.back()->SetKeyValue(kBoth, 1, true);
    rights[kLevels / 2]->SetKeyValue(kRight, 2, true);
    // Above the right set, on the left path: the walk meets it first.
    tops[kLevels / 2]->SetKeyValue(kBoth, 3, true);
    rights[kLevels / 2]->SetKeyValue(kBoth, 4, true);

    struct Case {
        const char* name;
        Symbol key;
        PropertySet* owner; // null: a miss
        int value;
    };
    const Case cases[] = {
        {"top", kTop, tops.back(), 1},
        {"right", kRight, rights[kLevels / 2], 2},
        {"both", kBoth, tops[kLevels / 2], 3},
        {"x", kX, nullptr, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int value = 0;
        EXPECT_EQ(c->GetKeyValue(k.key, value, 1), k.owner != nullptr);
        // On a miss the expected value is 0, the starting value, so this also checks that a failed
        // read writes nothing.
        EXPECT_EQ(value, k.value);
        EXPECT_EQ(c->GetKeyOwner(k.key).GetObject(), k.owner);
        EXPECT_EQ(c->ExistKeyInParents(k.key), k.owner != nullptr);
    }
    EXPECT_TRUE(c->IsMyParent(tops.back()->GetHandle(), true));
    EXPECT_FALSE(tops.back()->IsMyParent(c->GetHandle(), true));
    EXPECT_FALSE(tops.back()->AddParent(c->GetHandle(), false)); // a cycle
    Set<Symbol> keys;
    c->GetKeys(keys, true);
    EXPECT_EQ(keys.size(), 3u);
    // kTop and kRight have one holder each and kBoth has three: 1 + 1 + 3 = 5.
    EXPECT_EQ(c->GetNumKeys(true), 5); // each holder counted once
}

TEST_F(PropertySetTest, ManyChildrenKeepTheirLinkOrderAndTheParentsLock)
{
    PropertySet& parent = NewSet();
    const Handle<PropertySet> handle = parent.GetHandle(); // gives the set its record
    HandleObjectInfo* record = parent.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    std::vector<PropertySet*> children;
    for (int i = 0; i < 40; ++i) {
        children.push_back(&NewSet());
        ASSERT_TRUE(children.back()->AddParent(parent.GetHandle(), false));
    }
    // The lock stands for having children at all, not for their number: forty links still give a
    // count of 1.
    EXPECT_EQ(record->mLockCount, 1);
    // Copies the child list into a vector at each call, so the comparison covers order as well as
    // membership.
    const auto listed = [&parent] {
        return std::vector<PropertySet*>(parent.GetChildList().begin(), parent.GetChildList().end());
    };
    EXPECT_EQ(listed(), children);
    // Unlinked from the middle, the ends and twice; linked again at the end.
    for (int i : {0, 39, 17, 18, 17, 5}) {
        // 17 comes up twice in the list. The second removal finds no link and must leave the other
        // children and the lock alone.
        children[size_t(i)]->RemoveParent(parent.GetHandle(), PropertySet::eRemoveParentOnly);
        EXPECT_FALSE(parent.GetChildList().Contains(children[size_t(i)]));
    }
    std::vector<PropertySet*> expected;
    for (int i = 0; i < 40; ++i)
        if (i != 0 && i != 39 && i != 17 && i != 18 && i != 5)
            expected.push_back(children[size_t(i)]);
    // A child linked again goes to the end and does not get its old place back. Five of the forty
    // were removed and one returned, hence 36.
    ASSERT_TRUE(children[17]->AddParent(parent.GetHandle(), false));
    expected.push_back(children[17]);
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(parent.GetChildList().size(), 36u);
    // A change reaches every child once.
    parent.SetKeyValue(kK, 5, true);
    for (PropertySet* child : expected) {
        int value = 0;
        EXPECT_TRUE(child->GetKeyValue(kK, value, 1));
        EXPECT_EQ(value, 5);
    }
    for (PropertySet* child : expected)
        child->RemoveParent(parent.GetHandle(), PropertySet::eRemoveParentOnly);
    EXPECT_TRUE(parent.GetChildList().empty());
    // The lock is released when the last child leaves.
    EXPECT_EQ(record->mLockCount, 0);
}

TEST_F(PropertySetTest, ValuesUpToTwentyEightBytesStayInline)
{
    PropertySet& set = NewSet();
    set.SetKeyValue(kA, Blob<29>(), true);
    set.SetKeyValue(kB, Blob<28>(), true);
    PropertySet::KeyInfo* a = set.FindLocalKey(kA);
    PropertySet::KeyInfo* b = set.FindLocalKey(kB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // 28 bytes is the largest value kept inside the key; one byte more moves it to the heap.
    EXPECT_FALSE(a->mValue.IsInline());
    EXPECT_TRUE(b->mValue.IsInline());
    const int64_t before = Heap::GetAllocatedBytes();
    // Removes the key whose value lives on the heap; the drop in allocated bytes shows that its
    // storage is given back.
    set.RemoveKey(kA);
    EXPECT_LT(Heap::GetAllocatedBytes(), before);
}

TEST_F(PropertySetTest, ChangingALoadedSetMarksItsRecordOnce)
{
    PropertySet& file = NewSet();
    file.SetKeyValue(kA, 1, true);
    WriteFile("changed.prop", file);

    // The set is reached by its file name, so the changes below hit the object the cache loaded
    // and not the one it was written from.
    Handle<PropertySet> h(String("changed.prop"));
    PropertySet* set = h.GetObject();
    ASSERT_NE(set, nullptr) << mCapture.Text();
    // Drops the lines printed while writing and loading, so the count below covers the two changes
    // alone.
    mCapture.Clear();
    set->SetKeyValue(kA, 2, true);
    set->SetKeyValue(kA, 3, true);
    EXPECT_EQ(CountLines("\"changed.prop\" has been modified, marking it a non-purgable."), 1);
    EXPECT_TRUE(h.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eNoPurge));
}

TEST_F(PropertySetTest, ImportWithAFilterAndPruning)
{
    PropertySet& filter = NewSet();
    PropertySet& other = NewSet();
    PropertySet& source = NewSet();
    filter.SetKeyValue(kA, 0, true);
    source.SetKeyValue(kA, 1, true);
    source.SetKeyValue(kB, 2, true);
    ASSERT_TRUE(source.AddParent(filter.GetHandle(), false));
    ASSERT_TRUE(source.AddParent(other.GetHandle(), false));

    PropertySet& target = NewSet();
    // The filter works on keys and parents alike. Only kA is in the filter, so kB stays behind,
    // and of the source's two parents only the filter itself is linked to the target.
    target.ImportKeysFrom(source, false, true, filter.GetHandle());
    EXPECT_TRUE(target.ExistKey(kA, false));
    EXPECT_FALSE(target.ExistKey(kB, false));
    ASSERT_EQ(target.GetParentList().size(), 1u);
    EXPECT_EQ(target.GetParentList().begin()->GetObject(), &filter);

    // Both parents hold an equivalent value: the key goes once.
    PropertySet& twin = NewSet();
    PropertySet& child = NewSet();
    filter.SetKeyValue(kX, 5, true);
    twin.SetKeyValue(kX, 5, true);
    child.SetKeyValue(kX, 5, true);
    child.SetKeyValue(kC, 9, true);
    ASSERT_TRUE(child.AddParent(filter.GetHandle(), false));
    ASSERT_TRUE(child.AddParent(twin.GetHandle(), false));
    child.PruneKeysMatchingParents();
    EXPECT_FALSE(child.ExistKey(kX, false));
    // No parent holds kC, so there is nothing it could match and pruning leaves it.
    EXPECT_TRUE(child.ExistKey(kC, false));

    // A copy holds the local keys and the parents that are not run-time sets.
    other.mPropertyFlags.Set(PropertySet::eRunTimeSet);
    PropertySet copy(source);
    EXPECT_EQ(copy.GetNumKeys(false), 2);
    ASSERT_EQ(copy.GetParentList().size(), 1u);
    EXPECT_EQ(copy.GetParentList().begin()->GetObject(), &filter);
}

// A local key over a parent value of another type is never pruned, even when
// the bytes agree (int 0 and float 0.0): the key would change type, and a
// comparison through the local type would read the parent's value as that
// type (a String over an int).
TEST_F(PropertySetTest, PruningKeepsKeysOverValuesOfAnotherType)
{
    PropertySet& parent = NewSet();
    PropertySet& child = NewSet();
    parent.SetKeyValue(kA, 0.0f, true);
    parent.SetKeyValue(kB, 5, true);
    parent.SetKeyValue(kC, 7, true);
    // The three keys are the three cases: equal bytes under different types, a String over an int,
    // and a true match in type and value. Only the last, kC, may go.
    child.SetKeyValue(kA, 0, true);
    child.SetKeyValue(kB, String("five"), true);
    child.SetKeyValue(kC, 7, true);
    ASSERT_TRUE(child.AddParent(parent.GetHandle(), false));
    child.PruneKeysMatchingParents();
    EXPECT_TRUE(child.ExistKey(kA, false));
    EXPECT_TRUE(child.ExistKey(kB, false));
    EXPECT_FALSE(child.ExistKey(kC, false));
    // Starts at 1 so that a read which wrote nothing could not pass for the stored 0.
    int a = 1;
    EXPECT_TRUE(child.GetKeyValue(kA, a, 0));
    EXPECT_EQ(a, 0);
}

TEST_F(PropertySetTest, RedirectTargetTakesNewAndRemovedKeys)
{
    PropertySet& agent = NewSet();
    PropertySet& runtime = NewSet();
    runtime.mPropertyFlags.Set(PropertySet::eRunTimeSet);
    agent.SetRedirectTarget(runtime.GetHandle());
    // Being a redirect target takes a lock on the set's record, just as having children does.
    EXPECT_EQ(runtime.GetHandleObjectInfo()->mLockCount, 1);
    agent.SetKeyValue(kA, 4, true);
    EXPECT_FALSE(agent.ExistKey(kA, false));
    ASSERT_TRUE(runtime.ExistKey(kA, false));
    // The key was written through the agent but carries the run-time mark, since it landed in a
    // run-time set.
    EXPECT_TRUE(runtime.FindLocalKey(kA)->mFlags.Test(PropertySet::eKeyRunTime));
    EXPECT_TRUE(agent.RemoveKey(kA));
    EXPECT_FALSE(runtime.ExistKey(kA, false));
}

} // namespace

// A set's keys moved from a set about to be dropped give what an import of
// them gives: the same keys, values, key marks, set bytes and pending
// callbacks, whatever the target held before and whatever the source holds.
TEST_F(PropertySetTest, TakingKeysGivesWhatImportingThemGives)
{
    struct Watcher : KeyCallbackTarget {
        std::vector<int> mSeen;
        void OnInt(int value) { mSeen.push_back(value); }
    };
    const Symbol kY("y");
    struct Case {
        const char* name;
        bool targetRunTime;
        bool targetHoldsKeys;
        bool sourceRunTime;
        bool sourceHoldsASet;
        bool redirected;
    };
    const Case cases[] = {
        {"into an empty run-time set", true, false, false, false, false},
        {"into an empty plain set", false, false, false, false, false},
        {"over keys the target holds", true, true, false, false, false},
        {"with a set among the values", true, false, false, true, false},
        {"from a run-time source", true, true, true, false, false},
        {"into a redirected set", true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds two identical pairs of target and source: sides[0] goes through
        // ImportKeysFrom as the reference, sides[1] through TakeKeysFrom. A change to the
        // preparation must apply to both, or the comparison means nothing.
        struct Side {
            PropertySet* target;
            PropertySet* source;
            Watcher watcher;
        } sides[2];
        for (Side& side : sides) {
            PropertySet& target = NewSet();
            PropertySet& source = NewSet();
            target.mPropertyFlags.Set(PropertySet::eRunTimeSet, c.targetRunTime);
            // kA is overwritten by a value of the same type, kB by one of another type (a String
            // by the float 2.5).
            if (c.targetHoldsKeys) {
                target.SetKeyValue(kA, 100, true);
                target.SetKeyValue(kB, String("was here"), true);
            }
            if (c.redirected)
                target.SetRedirectTarget(NewSet().GetHandle());
            source.SetKeyValue(kA, 7, true);
            source.SetKeyValue(kB, 2.5f, true);
            source.SetKeyValue(kC, String("text"), true);
            source.SetKeyValue(kX, Vector3(1.0f, 2.0f, 3.0f), true);
            if (c.sourceHoldsASet) {
                PropertySet inner;
                inner.SetKeyValue(kA, 9, true);
                source.SetKeyValue(kY, inner, true);
            }
            source.mPropertyFlags.Set(PropertySet::eRunTimeSet, c.sourceRunTime);
            target.AddKeyCallback(kA, &side.watcher, &Watcher::OnInt);
            // Runs whatever the preparation queued, so the pending count below comes from the
            // transfer alone.
            PropertySet::UpdateAllPendingCallbacks();
            side.target = &target;
            side.source = &source;
        }
        sides[0].target->ImportKeysFrom(*sides[0].source, false, false, Handle<PropertySet>());
        sides[1].target->TakeKeysFrom(*sides[1].source);
        // Normally each of the two targets waits with its callback on kA. Nothing is pending when
        // the source is a run-time set, or when a redirect sends the keys on to a set without a
        // watcher.
        EXPECT_EQ(PropertySet::GetPendingSetCount(), c.sourceRunTime || c.redirected ? 0 : 2);
        PropertySet::UpdateAllPendingCallbacks();
        EXPECT_EQ(sides[1].watcher.mSeen, sides[0].watcher.mSeen);
        EXPECT_EQ(Payload(*sides[1].target), Payload(*sides[0].target));
        if (c.redirected) {
            PropertySet* redirects[] = {sides[0].target->GetRedirectTarget(), sides[1].target->GetRedirectTarget()};
            EXPECT_EQ(Payload(*redirects[1]), Payload(*redirects[0]));
            // kA, kB, kC and kX all arrive in the redirect target; the redirected case has no
            // nested set, so kY is not among them.
            EXPECT_EQ(redirects[1]->GetNumKeys(false), 4);
        }
        // Pairs of key name and flag bits in map order, so a difference in a key's marks shows up
        // even where the values agree.
        std::vector<std::pair<uint64_t, uint32_t>> marks[2];
        for (int s = 0; s < 2; ++s)
            for (PropertySet::KeyInfo& key : sides[s].target->mKeyMap)
                marks[s].emplace_back(key.mKeyName.mCrc64, key.mFlags.mFlags);
        EXPECT_EQ(marks[1], marks[0]);
    }
}
