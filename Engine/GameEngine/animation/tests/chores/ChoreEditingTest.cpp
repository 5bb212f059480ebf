/*
 * Edits chores in memory and checks the bookkeeping that has to follow. Agents refer to resources
 * by their index in the chore, so adding, binding and removing must keep indices, stored counts
 * and lists in step, and renaming an agent must carry over to resources named after it. The
 * chore's length is derived from blocks and curves when it is asked for. Chores are written to the
 * folder where a test needs a real object behind a handle, as for nested chores and dependent
 * loads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "animation/tests/chores/ChoreTestSupport.h"

namespace chore_test {
namespace {

using testing::Contains;
using testing::ElementsAre;

using ChoreEditingTest = ChoreTest;

// Copies the agent's index list into a vector, so that a matcher can check its contents and order.
std::vector<int> Indices(const ChoreAgent& agent)
{
    return std::vector<int>(agent.mResources.begin(), agent.mResources.end());
}

TEST_F(ChoreEditingTest, ANewChoreIsEmptyAndFlaggedNew)
{
    Chore chore;
    EXPECT_EQ(chore.mFlags.mFlags, uint32_t(Chore::eChoreNew));
    EXPECT_EQ(chore.GetResourceCount(), 0);
    EXPECT_EQ(chore.GetAgentCount(), 0);
    EXPECT_EQ(chore.mLength, 0.0f);
    // An index outside the list, negative ones included, gives null.
    EXPECT_FALSE(chore.GetAgent(0));
    EXPECT_FALSE(chore.GetAgent(-1));
    EXPECT_EQ(GetDefaultChoreBlendTime(), 0.25f);
}

TEST_F(ChoreEditingTest, CreateResourceMakesOneAndSaysSoOrReusesBySameName)
{
    Chore chore;
    EXPECT_EQ(chore.CreateResource("wave.anm", 0), 0);
    EXPECT_THAT(Texts(), Contains("New Resource wave.anm, id = 0"));
    mCapture.Clear();
    // With the reuse flag the name is matched without regard to case, so the existing id 0 comes
    // back and no line is printed. Without the flag, below, the same name makes a second resource
    // with id 1.
    EXPECT_EQ(chore.CreateResource("WAVE.anm", Chore::eReuseSameName), 0);
    EXPECT_EQ(chore.GetResourceCount(), 1);
    EXPECT_THAT(Texts(), testing::Not(Contains(testing::HasSubstr("New Resource"))));

    EXPECT_EQ(chore.CreateResource("wave.anm", 0), 1);
    EXPECT_EQ(chore.mNumResources, 2);
    DCArray<int> found;
    ASSERT_TRUE(chore.FindResources("Wave.ANM", found));
    EXPECT_THAT(std::vector<int>(found.begin(), found.end()), ElementsAre(0, 1));
    // A search without a match empties the list it was given, which still held 0 and 1 from the
    // search before.
    EXPECT_FALSE(chore.FindResources("other.anm", found));
    EXPECT_TRUE(found.IsEmpty());
}

TEST_F(ChoreEditingTest, AResourceWithoutObjectGetsTheDefaultCurves)
{
    Chore chore;
    // No file stands behind this name, so there is no object to take a length from and the
    // resource gets 2.0. The time curve's maximum follows that length, while the contribution's is
    // 1.
    Ptr<ChoreResource> resource = chore.GetResource(chore.CreateResource("missing.anm", 0));
    EXPECT_EQ(resource->mResName, "missing.anm");
    EXPECT_EQ(resource->mResLength, 2.0f);
    EXPECT_EQ(resource->GetChore(), &chore);
    KeyframedValue<float>* time = FloatCurve(*resource, "time");
    KeyframedValue<float>* contribution = FloatCurve(*resource, "contribution");
    ASSERT_TRUE(time && contribution);
    EXPECT_EQ(time->GetValueKind(), 1);
    EXPECT_EQ(time->mMaxVal, 2.0f);
    EXPECT_EQ(contribution->GetValueKind(), 2);
    EXPECT_EQ(contribution->mMaxVal, 1.0f);
    EXPECT_TRUE(time->mSamples.IsEmpty());
    // Set up again, the curves are not doubled.
    resource->EnsureTimeAndContributionValues();
    EXPECT_EQ(resource->mControlAnimation.mValues.GetSize(), 2);
}

TEST_F(ChoreEditingTest, ANestedChoreAddsAndBindsItsAgents)
{
    Chore nested;
    nested.AddAgent("hero");
    nested.AddAgent("guard");
    ASSERT_TRUE(WriteFile("inner.chore", nested));

    Chore chore;
    // Differs from the nested "hero" only in case, so it is matched and bound, and only "guard" is
    // added: two agents, not three.
    chore.AddAgent("Hero");
    const int index = chore.CreateResource("inner.chore", Chore::eAddNestedAgents | Chore::eBindNestedAgents);
    ASSERT_EQ(chore.GetAgentCount(), 2);
    EXPECT_EQ(chore.GetAgent(1)->mAgentName, "guard");
    EXPECT_THAT(Indices(*chore.GetAgent(0)), ElementsAre(index));
    EXPECT_THAT(Indices(*chore.GetAgent(1)), ElementsAre(index));

    // With the bind flag alone, the nested agents that this chore lacks are left out: "hero" is
    // not added, and the "guard" already there gets the index.
    Chore bindOnly;
    bindOnly.AddAgent("guard");
    const int again = bindOnly.CreateResource("inner.chore", Chore::eBindNestedAgents);
    EXPECT_EQ(bindOnly.GetAgentCount(), 1);
    EXPECT_THAT(Indices(*bindOnly.GetAgent(0)), ElementsAre(again));
}

TEST_F(ChoreEditingTest, RemovingAResourceFixesEveryAgentsIndices)
{
    Chore chore;
    for (const char* name : {"a.anm", "b.anm", "c.anm", "d.anm", "e.anm"})
        chore.CreateResource(name, 0);
    Ptr<ChoreAgent> first = chore.GetAgent(chore.AddAgent("first"));
    Ptr<ChoreAgent> second = chore.GetAgent(chore.AddAgent("second"));
    for (int i : {1, 2, 4})
        first->AddResourceIndex(i);
    // Adding an index the agent already has changes nothing, so the list stays 1, 2, 4.
    first->AddResourceIndex(2);
    for (int i : {0, 3})
        second->AddResourceIndex(i);
    EXPECT_THAT(Indices(*first), ElementsAre(1, 2, 4));

    // Index 2 disappears from the agents' lists and the higher ones drop by one: 1, 2, 4 becomes
    // 1, 3, and 0, 3 becomes 0, 2. Without the shift, an agent would silently point at its
    // neighbour's resource.
    chore.RemoveResource(2);
    EXPECT_EQ(chore.mNumResources, 4);
    EXPECT_THAT(Indices(*first), ElementsAre(1, 3));
    EXPECT_THAT(Indices(*second), ElementsAre(0, 2));
    // The shifted indices must still reach the same resources as before, "e.anm" and "d.anm".
    EXPECT_EQ(chore.GetResource(first->GetResourceIndex(1))->mResName, "e.anm");
    EXPECT_EQ(chore.GetResource(second->GetResourceIndex(1))->mResName, "d.anm");

    chore.RemoveAgent(0);
    EXPECT_EQ(chore.mNumAgents, 1);
    // The remaining agent moves down to index 0, and a name that is not found gives -1.
    EXPECT_EQ(chore.FindAgent("SECOND"), 0);
    EXPECT_EQ(chore.FindAgent("first"), -1);
    chore.Clear();
    EXPECT_EQ(chore.mNumResources + chore.mNumAgents, 0);
}

TEST_F(ChoreEditingTest, TheBlockingResourceIsMadeOnceAndFollowsItsAgentsName)
{
    Chore chore;
    Ptr<ChoreAgent> agent = chore.GetAgent(chore.AddAgent("hero"));
    // Passing false only looks; it neither creates a resource nor changes the chore.
    EXPECT_FALSE(agent->GetBlockingResource(false));
    EXPECT_EQ(chore.GetResourceCount(), 0);

    Ptr<ChoreResource> blocking = agent->GetBlockingResource(true);
    ASSERT_TRUE(blocking);
    EXPECT_EQ(blocking->mResName, "hero blocking");
    EXPECT_TRUE(blocking->mbIsAgentResource);
    EXPECT_EQ(blocking->mPriority, 100000);
    EXPECT_TRUE(blocking->mFlags.Test(ChoreResource::eResourceBlocking));
    // Unlike a resource made by CreateResource, this one starts without time and contribution
    // curves and without an object handle.
    EXPECT_TRUE(blocking->mControlAnimation.mValues.IsEmpty());
    EXPECT_FALSE(blocking->mhObject.GetHandleObjectInfo());
    // Creating the blocking resource also enters its index in the agent's list.
    EXPECT_THAT(Indices(*agent), ElementsAre(0));
    EXPECT_EQ(agent->GetBlockingResource(true), blocking);
    EXPECT_EQ(agent->GetBlockingResource(false), blocking);
    EXPECT_EQ(chore.GetResourceCount(), 1);

    // The agent's namesake resource and its blocking resource follow a rename.
    chore.CreateResource("hero", 0);
    agent->SetAgentName("Villain");
    EXPECT_EQ(agent->mAgentName, "Villain");
    EXPECT_EQ(blocking->mResName, "Villain blocking");
    EXPECT_EQ(chore.GetResource(1)->mResName, "Villain");
    // The lookup still works after the rename, so no second blocking resource is made.
    EXPECT_EQ(agent->GetBlockingResource(false), blocking);
    EXPECT_EQ(chore.GetResourceCount(), 2);
}

TEST_F(ChoreEditingTest, TheLengthIsTheLatestLastBlockOrCurveEnd)
{
    Chore chore;
    Ptr<ChoreResource> a = chore.GetResource(chore.CreateResource("a.anm", 0));
    Ptr<ChoreResource> b = chore.GetResource(chore.CreateResource("b.anm", 0));
    // Only the last block counts, even when an earlier one ends later.
    a->mBlocks.Add({0.0f, 5.0f});
    a->mBlocks.Add({1.0f, 3.0f});
    b->mbEnabled = false;
    AddKey(*FloatCurve(*b, "time"), 0.0f, 0.0f);
    AddKey(*FloatCurve(*b, "time"), 4.0f, 4.0f);
    // Resource a counts with 3.0, the end of its last block, not with 5.0. Resource b is disabled
    // but its time curve still counts, and its last key at 4.0 is the latest end.
    EXPECT_EQ(chore.ComputeLength(), 4.0f);

    chore.SetLength(3.5f);
    EXPECT_EQ(chore.mLength, 3.5f);
    // Recomputes but never shortens: 3.5 grows to 4.0 here, and after b is removed the computed
    // 3.0 does not replace 4.0.
    chore.SetLength(Chore::kRecomputeKeepLonger);
    EXPECT_EQ(chore.mLength, 4.0f);
    chore.RemoveResource(1);
    chore.SetLength(Chore::kRecomputeKeepLonger);
    EXPECT_EQ(chore.mLength, 4.0f);
    // Zero asks for a plain recomputation, which may also shorten the chore.
    chore.SetLength(0.0f);
    EXPECT_EQ(chore.mLength, 3.0f);
    chore.SetLength(-1.0f);
    EXPECT_EQ(chore.mLength, 3.0f);
}

TEST_F(ChoreEditingTest, TheRemapTableIsACopyAndSurvivesItself)
{
    Map<String, String> table;
    table[String("hero")] = String("guybrush");
    Chore::SetAgentRemapTable(table);
    // Emptying the source afterwards must not reach the stored table.
    table.clear();
    ASSERT_EQ(Chore::GetAgentRemapTable().size(), 1u);
    // A setter that cleared its table before copying would lose everything when handed its own
    // contents.
    Chore::SetAgentRemapTable(Chore::GetAgentRemapTable());
    EXPECT_EQ(Chore::GetAgentRemapTable().at(String("hero")), "guybrush");
    // The table is static and outlives the test, so it is emptied again for the tests that follow.
    Chore::ClearAgentRemapTable();
    EXPECT_TRUE(Chore::GetAgentRemapTable().empty());
}

TEST_F(ChoreEditingTest, DependentResourcesLoadThroughEnabledResourcesOnly)
{
    Chore nested;
    nested.mLength = 2.0f;
    ASSERT_TRUE(WriteFile("inner.chore", nested));
    ASSERT_TRUE(WriteFile("skipped.chore", nested));
    Chore outer;
    outer.CreateResource("inner.chore", 0);
    outer.GetResource(outer.CreateResource("skipped.chore", 0))->SetEnabled(false);
    ASSERT_TRUE(WriteFile("outer.chore", outer));
    // Forces the load below to read the files rather than pick up records already in the cache.
    mpCache->FlushCache();

    Chore* chore = Load("outer.chore");
    ASSERT_TRUE(chore);
    HandleObjectInfo* own = mhLoaded.GetHandleObjectInfo();
    HandleObjectInfo* inner = chore->GetResource(0)->mhObject.GetHandleObjectInfo();
    HandleObjectInfo* skipped = chore->GetResource(1)->mhObject.GetHandleObjectInfo();
    ASSERT_TRUE(own && inner && skipped);
    EXPECT_EQ(chore->GetResource(0)->mResLength, 2.0f);
    // Both nested objects are unloaded first, so that whatever is present afterwards was brought
    // back by the operation. Only the enabled resource's object returns.
    inner->Unload();
    skipped->Unload();
    ASSERT_FALSE(inner->mpObject);
    EXPECT_EQ(PerformMetaOperation(chore, GetMetaClassDescription<Chore>(), nullptr, eMetaOpLoadDependentResources,
                                   nullptr, nullptr),
              eMetaOp_Succeed);
    EXPECT_TRUE(inner->mpObject);
    EXPECT_FALSE(skipped->mpObject);
    // Whatever locking the operation does on the chore's own record has to be undone by the time
    // it ends.
    EXPECT_EQ(own->mLockCount, 0);
}

TEST_F(ChoreEditingTest, AgentsAreFoundWithoutRegardToLetterCase)
{
    Chore chore;
    EXPECT_EQ(chore.AddAgent("hero"), 0);
    // The second spelling finds the first agent and returns its index; the name stays as it was
    // first written.
    EXPECT_EQ(chore.AddAgent("HERO"), 0);
    EXPECT_EQ(chore.AddAgent("guard"), 1);
    DCArray<String> names;
    chore.GetAgentNames(names);
    EXPECT_THAT(std::vector<String>(names.begin(), names.end()), ElementsAre("hero", "guard"));
}

} // namespace
} // namespace chore_test
