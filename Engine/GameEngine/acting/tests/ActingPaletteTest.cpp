/*
 * Tests a palette on its own, without a class around it: how it finds and edits its resources by
 * name, what its two ways of copying carry over, and how it picks resources at random. A pick and
 * its use are separate steps: PickResourceIndex proposes an index and MarkResourceUsed records it,
 * and the next pick depends on that record.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "acting/palettes/ActingPalette.h"
#include "acting/tests/ActingTestSupport.h"
#include "core/math/RandomNumbers.h"

namespace acting_test {
namespace {

using testing::ElementsAre;

// Palettes: their resources, copies and the non-repeating pick.
class ActingPaletteTest : public ActingTest {
protected:
    // Lists the resource names in storage order, so a test sees duplicates and order as well as
    // presence.
    static std::vector<std::string> Names(const ActingPalette& palette)
    {
        std::vector<std::string> names;
        for (const Ptr<ActingResource>& resource : palette.mResourcePtrs)
            names.emplace_back(resource->GetResourceName().c_str());
        return names;
    }
};

TEST_F(ActingPaletteTest, ANewPaletteHasItsDefaults)
{
    ActingPalette palette;
    EXPECT_EQ(palette.mName, "please enter palette name");
    EXPECT_EQ(palette.mActiveDuring.mVal, 2);
    EXPECT_EQ(palette.mTimeBetweenActions.min, 2.0f);
    EXPECT_EQ(palette.mTimeBetweenActions.max, 10.0f);
    // Without preferences the first-action delay stays {0, 0}.
    EXPECT_EQ(palette.mFirstActionDelayRange.max, 0.0f);
    // -1 means the palette belongs to no group; a class sets the membership when it adds a
    // palette. The last picked index uses -1 in the same way, for no pick yet.
    EXPECT_EQ(palette.mGroupMembershipUID, -1);
    EXPECT_EQ(palette.mFirstActionEndRel.mVal, 1);
    EXPECT_EQ(palette.mOverrunAllowed, 1);
    EXPECT_EQ(palette.GetLastPickedIndex(), -1);
}

TEST_F(ActingPaletteTest, ResourcesAreFoundRenamedAndRemovedByName)
{
    ActingPalette palette;
    palette.AddResource("wave.anm");
    palette.AddResource("Nod.chore");
    // The same name in another case is kept as a second entry. Renaming and removing therefore act
    // on every match, which is why both "wave" entries become "shrug.anm" and later go together.
    palette.AddResource("WAVE.anm");
    ASSERT_NE(palette.FindResource("nod.CHORE"), nullptr);
    // The .chore name must have filled the chore handle of the resource.
    EXPECT_NE(palette.FindResource("nod.CHORE")->mResource.mhChore.GetHandleObjectInfo(), nullptr);
    EXPECT_FALSE(palette.HasResource("shrug.anm"));

    // Names are the cache's, which keeps them in lower case.
    palette.RenameResources("Wave.anm", "shrug.anm");
    EXPECT_THAT(Names(palette), ElementsAre("shrug.anm", "nod.chore", "shrug.anm"));
    palette.RemoveResourcesNamed("SHRUG.anm");
    EXPECT_THAT(Names(palette), ElementsAre("nod.chore"));
    // Removing by a resource's own name.
    palette.RemoveResourcesNamed(palette.GetResource(0)->GetResourceName());
    EXPECT_EQ(palette.GetResourceCount(), 0);
}

TEST_F(ActingPaletteTest, ACopyHoldsItsOwnResources)
{
    ActingPalette source;
    source.SetPriority(8);
    source.AddResource("a.anm");
    source.AddResource("b.anm")->SetFadeTime(0.7f);
    auto* copy = new ActingPalette(source);
    EXPECT_NE(copy->GetResource(1), source.GetResource(1));
    EXPECT_EQ(copy->GetResource(1)->GetFadeTime(), 0.7f);
    // The copy's resources must hang under the copy: its new 9 reaches them, while the source's
    // resources still read 8.
    copy->SetPriority(9);
    EXPECT_EQ(copy->GetResource(0)->GetPriority(), 9);
    EXPECT_EQ(source.GetResource(0)->GetPriority(), 8);
    delete copy;
    EXPECT_THAT(Names(source), ElementsAre("a.anm", "b.anm"));
}

TEST_F(ActingPaletteTest, CopyToLeavesTheTargetsOwnSwitches)
{
    ActingPalette source;
    source.mName = "Gestures";
    source.mJunket = 5;
    // Junket and the disable switch are set here but stay 0 in the target, and the target's own
    // overrun setting of 0 survives. Name, group membership and resources are taken over, and the
    // id is 10, from the generator passed in, not the source's.
    source.mDisableAct = 1;
    source.mGroupMembershipUID = 4;
    source.AddResource("point.anm");
    ActingPalette target;
    target.AddResource("old1.anm");
    target.AddResource("old2.anm");
    target.mOverrunAllowed = 0;
    UID::Generator ids;
    ids.miNextUniqueID = 10;
    source.CopyTo(target, ids, Handle<PropertySet>());
    EXPECT_EQ(target.miUniqueID, 10);
    EXPECT_EQ(target.mName, "Gestures");
    EXPECT_EQ(target.mGroupMembershipUID, 4);
    EXPECT_EQ(target.mJunket, 0);
    EXPECT_EQ(target.mDisableAct, 0);
    EXPECT_EQ(target.mOverrunAllowed, 0);
    EXPECT_THAT(Names(target), ElementsAre("point.anm"));
}

TEST_F(ActingPaletteTest, PicksNeverRepeatTheLastOne)
{
    // A fixed seed makes the run repeatable, so a failure at a given pick can be reproduced.
    RandomNumbers::Seed(1234);
    ActingPalette palette;
    for (const char* name : {"a.anm", "b.anm", "c.anm"})
        palette.AddResource(name);
    // -1 equals no valid index, so the first pick passes the check against the previous one.
    int previous = -1;
    int counts[3] = {};
    for (int i = 0; i < 1000; ++i) {
        const int pick = palette.PickResourceIndex();
        // These range checks stop the test before the pick is used as an index into counts.
        ASSERT_GE(pick, 0);
        ASSERT_LT(pick, 3);
        ASSERT_NE(pick, previous) << "pick " << i;
        // Tells the palette that the pick was used. This is what closes a round after three picks
        // and what keeps the first pick of the next round from repeating the last one.
        palette.MarkResourceUsed(pick);
        previous = pick;
        ++counts[pick];
    }
    // Rounds of three use each resource once.
    for (int count : counts)
        EXPECT_GE(count, 333);
}

TEST_F(ActingPaletteTest, PickEdges)
{
    ActingPalette palette;
    // An empty palette answers -1, so callers must check before they use the index.
    EXPECT_EQ(palette.PickResourceIndex(), -1);
    palette.AddResource("only.anm");
    for (int i = 0; i < 3; ++i) {
        // With a single resource the rule against repeats has to give way, or the second pick
        // would find nothing.
        EXPECT_EQ(palette.PickResourceIndex(), 0);
        palette.MarkResourceUsed(0);
    }
    palette.AddResource("second.anm");
    // Clears the used marks but not the memory of the last pick. Index 0 was last, so 1 is the one
    // candidate and the result is certain without a seed.
    palette.ClearUsedResources();
    // Both unused: the one picked last is left out.
    EXPECT_EQ(palette.PickResourceIndex(), 1);
}

} // namespace
} // namespace acting_test
