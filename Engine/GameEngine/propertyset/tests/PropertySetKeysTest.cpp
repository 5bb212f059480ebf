#include "PropertySetTestSupport.h"

#include <cstring>

#include "core/memory/Heap.h"
#include "meta/MathTypeDescriptions.h"

using prop_test::PropertySetTest;

namespace {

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
    g->SetKeyValue(kK, 1.0f, true);
    p->SetKeyValue(kK, 2.0f, true);
    g->SetKeyValue(kA, 7, true);

    float f = 0;
    EXPECT_TRUE(c->GetKeyValue(kK, f, 1));
    EXPECT_EQ(f, 2.0f);                     // the nearest set wins reads
    EXPECT_FALSE(c->GetKeyValue(kK, f, 0)); // without parents
    EXPECT_EQ(c->GetKeyOwner(kK).GetObject(), p);
    EXPECT_EQ(c->GetParentHoldingKey(kK).GetObject(), g); // where it was first defined
    EXPECT_EQ(p->GetParentHoldingKey(kK).GetObject(), g);
    EXPECT_EQ(g->GetParentHoldingKey(kK).GetObject(), g);
    EXPECT_EQ(c->GetParentHoldingKey(kX).GetHandleObjectInfo(), nullptr);
    int a = 0;
    EXPECT_TRUE(c->GetKeyValue(kA, a, 1));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(c->GetKeyOwner(kA).GetObject(), g);
    EXPECT_EQ(c->GetKeyMetaClassDescription(kA), GetMetaClassDescription<int>());
    EXPECT_TRUE(c->ExistKeyInParents(kA));
    EXPECT_FALSE(c->ExistKey(kA, false));
}

TEST_F(ChainTest, LocalKeyOfAnotherTypeHidesTheParents)
{
    p->SetKeyValue(kK, 2.5f, true);
    c->SetKeyValue(kK, 3, true);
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
    EXPECT_EQ(c->GetNumKeys(true), 6);
    // A second path to G does not count it twice.
    PropertySet& d = NewSet();
    ASSERT_TRUE(d.AddParent(g->GetHandle(), false));
    ASSERT_TRUE(c->AddParent(d.GetHandle(), false));
    EXPECT_EQ(c->GetNumKeys(true), 6);
    Set<Symbol> keys;
    c->GetKeys(keys, true);
    EXPECT_EQ(keys.size(), 3u);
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
        const uint32_t before = r.set->GetParentList().size();
        EXPECT_FALSE(r.set->AddParent(r.parent->GetHandle(), true));
        EXPECT_EQ(r.set->GetParentList().size(), before);
    }
    EXPECT_TRUE(c->AddParent(Handle<PropertySet>(), true));
    EXPECT_EQ(c->GetParentList().size(), 1u);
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
    EXPECT_TRUE(p->GetKeyValue(kK, i, 1));
    EXPECT_EQ(i, 1);
}

TEST_F(ChainTest, ParentsHoldALockWhileTheyHaveChildrenAndChildrenForgetDestroyedParents)
{
    HandleObjectInfo* pRecord = p->GetHandleObjectInfo();
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->mLockCount, 1);
    c->RemoveParent(p->GetHandle(), PropertySet::eRemoveParentOnly);
    EXPECT_EQ(pRecord->mLockCount, 0);
    EXPECT_TRUE(p->GetChildList().empty());
    ASSERT_TRUE(c->AddParent(p->GetHandle(), false));

    // Destroying the middle set leaves no reference in its child.
    mSets[1].reset();
    EXPECT_TRUE(c->GetParentList().empty());
    EXPECT_EQ(g->GetChildList().size(), 0u);
}

TEST_F(ChainTest, RemovingAParentWithItsKeysDropsTheLocalOverrides)
{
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

TEST_F(PropertySetTest, ValuesUpToTwentyEightBytesStayInline)
{
    PropertySet& set = NewSet();
    set.SetKeyValue(kA, Blob<29>(), true);
    set.SetKeyValue(kB, Blob<28>(), true);
    PropertySet::KeyInfo* a = set.FindLocalKey(kA);
    PropertySet::KeyInfo* b = set.FindLocalKey(kB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(a->mValue.IsInline());
    EXPECT_TRUE(b->mValue.IsInline());
    const int64_t before = Heap::GetAllocatedBytes();
    set.RemoveKey(kA);
    EXPECT_LT(Heap::GetAllocatedBytes(), before);
}

TEST_F(PropertySetTest, ChangingALoadedSetMarksItsRecordOnce)
{
    PropertySet& file = NewSet();
    file.SetKeyValue(kA, 1, true);
    WriteFile("changed.prop", file);

    Handle<PropertySet> h(String("changed.prop"));
    PropertySet* set = h.GetObject();
    ASSERT_NE(set, nullptr) << mCapture.Text();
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
    child.SetKeyValue(kA, 0, true);
    child.SetKeyValue(kB, String("five"), true);
    child.SetKeyValue(kC, 7, true);
    ASSERT_TRUE(child.AddParent(parent.GetHandle(), false));
    child.PruneKeysMatchingParents();
    EXPECT_TRUE(child.ExistKey(kA, false));
    EXPECT_TRUE(child.ExistKey(kB, false));
    EXPECT_FALSE(child.ExistKey(kC, false));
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
    EXPECT_EQ(runtime.GetHandleObjectInfo()->mLockCount, 1);
    agent.SetKeyValue(kA, 4, true);
    EXPECT_FALSE(agent.ExistKey(kA, false));
    ASSERT_TRUE(runtime.ExistKey(kA, false));
    EXPECT_TRUE(runtime.FindLocalKey(kA)->mFlags.Test(PropertySet::eKeyRunTime));
    EXPECT_TRUE(agent.RemoveKey(kA));
    EXPECT_FALSE(runtime.ExistKey(kA, false));
}

} // namespace
