/*
 * Exercises a palette class as the owner of its groups and palettes, through editing, copying,
 * storing and loading. Groups and palettes draw their ids from one counter in the class, and a
 * palette names its group by id, so the tests follow both numbers together. Overrides pass from
 * class to palette to resource, and copies and loads must rebuild those links inside the new
 * class. The loading tests write a class, sometimes after spoiling its ids by hand, read it into a
 * fresh one and compare both the repaired state and the exact console lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "acting/palettes/ActingPaletteClass.h"
#include "acting/tests/ActingTestSupport.h"
#include "propertyset/PropertySet.h"

namespace acting_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Palette classes: editing keeps ids unique, the default group and every
// palette's group; copies own what they hold; loading repairs what it can.
class ActingPaletteClassTest : public ActingTest {
protected:
    // Gives the names in storage order as std::string, so one ElementsAre checks the count, the
    // order and the text together.
    static std::vector<std::string> GroupNames(const ActingPaletteClass& c)
    {
        std::vector<std::string> names;
        for (const Ptr<ActingPaletteGroup>& group : c.mPaletteGroupPtrs)
            names.emplace_back(group->mName.c_str());
        return names;
    }
    // Ids in storage order; they need not match the indexes, since removal leaves gaps and does
    // not renumber.
    static std::vector<int> PaletteIds(const ActingPaletteClass& c)
    {
        std::vector<int> ids;
        for (const Ptr<ActingPalette>& palette : c.mPalettePtrs)
            ids.push_back(palette->miUniqueID);
        return ids;
    }
};

TEST_F(ActingPaletteClassTest, ANewClassHasItsDefaultGroup)
{
    ActingPaletteClass c;
    EXPECT_EQ(c.mName, "please enter class name");
    // A new class has no id of its own yet. The counter below is for its contents: the default
    // group took 1, so the next id is 2.
    EXPECT_EQ(c.miUniqueID, -1);
    EXPECT_THAT(GroupNames(c), ElementsAre("Default"));
    ASSERT_NE(c.GetDefaultPaletteGroup(), nullptr);
    EXPECT_EQ(c.GetDefaultPaletteGroup()->miUniqueID, 1);
    EXPECT_EQ(c.mDefaultPaletteGroupID, 1);
    EXPECT_EQ(c.GetDefaultPaletteGroup()->mWeight, 1.0f);
    EXPECT_EQ(c.miNextUniqueID, 2);
}

// Generated names skip those in use without regard to case: "new group 1" blocks "New Group 1", so
// the first empty name becomes "New Group 2" and the next "New Group 3". Index and id differ: the
// group at index 3 has id 4, because ids start at 1 with the default group.
TEST_F(ActingPaletteClassTest, NewGroupsTakeTheFirstFreeName)
{
    ActingPaletteClass c;
    c.AddPaletteGroup("new group 1");
    c.AddPaletteGroup(String());
    c.AddPaletteGroup(String());
    EXPECT_THAT(GroupNames(c), ElementsAre("Default", "new group 1", "New Group 2", "New Group 3"));
    EXPECT_EQ(c.FindPaletteGroup("NEW GROUP 3"), c.GetPaletteGroup(3));
    EXPECT_EQ(c.GetPaletteGroup(3)->miUniqueID, 4);
}

TEST_F(ActingPaletteClassTest, PalettesJoinTheDefaultGroupAndInheritFromTheClass)
{
    ActingPaletteClass c;
    c.SetFadeTime(0.8f);
    ActingPalette* a = c.AddPalette();
    ActingPalette* b = c.AddPalette();
    ASSERT_TRUE(a && b);
    // The default group already holds id 1, so the palettes get 2 and 3 from the same counter. An
    // id is therefore unique across groups and palettes of a class, not just within one kind.
    EXPECT_EQ(a->mGroupMembershipUID, 1);
    EXPECT_EQ(a->miUniqueID, 2);
    EXPECT_EQ(b->miUniqueID, 3);
    EXPECT_EQ(b->GetFadeTime(), 0.8f);
    DCArray<Ptr<ActingPalette>> ofDefault;
    c.GetPalettesOfGroup(ofDefault, 1);
    EXPECT_EQ(ofDefault.GetSize(), 2);
    // The argument is an id, not an index: 2 removes the first palette and ends the life of what
    // `a` points to. An id that matches nothing, such as 99, changes nothing.
    c.RemovePalette(2);
    c.RemovePalette(99);
    EXPECT_THAT(PaletteIds(c), ElementsAre(3));
}

TEST_F(ActingPaletteClassTest, RemovingTheDefaultGroupIsRefused)
{
    ActingPaletteClass c;
    // Id 1 is the default group. The refusal comes before the delete flag matters, and it is
    // reported with a single warning.
    c.RemovePaletteGroup(1, true);
    EXPECT_THAT(GroupNames(c), ElementsAre("Default"));
    EXPECT_THAT(Texts(), ElementsAre("Warning: Removing the default Acting Palette Group is not permitted"));
}

TEST_F(ActingPaletteClassTest, RemovingAGroupMovesOrDestroysItsPalettes)
{
    // Runs the same removal with both flags. In each round the ids are Default 1, Arms 2, kept 3
    // and moved 4. With false, palette 4 goes to group 1; with true, it is destroyed and just 3
    // remains.
    for (const bool deletePalettes : {false, true}) {
        SCOPED_TRACE(deletePalettes);
        ActingPaletteClass c;
        const int arms = c.AddPaletteGroup("Arms")->miUniqueID;
        ActingPalette* kept = c.AddPalette();
        ActingPalette* moved = c.AddPalette();
        moved->mGroupMembershipUID = arms;
        // Taken before the removal, because `moved` may point to a destroyed palette afterwards.
        // The lookup by id below does not depend on the old pointer.
        const int movedId = moved->miUniqueID;
        c.RemovePaletteGroup(arms, deletePalettes);
        EXPECT_THAT(GroupNames(c), ElementsAre("Default"));
        if (deletePalettes) {
            EXPECT_THAT(PaletteIds(c), ElementsAre(kept->miUniqueID));
        } else {
            ASSERT_NE(c.FindPaletteByUID(movedId), nullptr);
            EXPECT_EQ(c.FindPaletteByUID(movedId)->mGroupMembershipUID, 1);
        }
    }
    EXPECT_THAT(Texts(), IsEmpty());
}

// Built with two groups, palettes with resources and overrides; every object
// is deleted once whichever copy goes first (the sanitizer checks).
TEST_F(ActingPaletteClassTest, CopiesOwnTheirPalettesGroupsAndResources)
{
    // Source and copy are on the heap so the test can choose the order in which they go: source
    // first, then copy, while the assigned class lives on. A pointer shared between them would be
    // used after its deletion or deleted twice.
    auto* source = new ActingPaletteClass;
    source->mName = "Happy";
    source->SetPriority(20);
    source->AddPaletteGroup("Arms");
    for (int i = 0; i < 3; ++i) {
        ActingPalette* palette = source->AddPalette();
        palette->AddResource("wave.anm")->SetFadeTime(0.1f);
        palette->AddResource("nod.chore");
    }
    auto* copy = new ActingPaletteClass(*source);
    ActingPaletteClass assigned;
    // Assigns from the copy, not from the source, so a copy must itself be a complete thing to
    // copy from. The assignment also has to replace the default group that `assigned` was built
    // with.
    assigned = *copy;
    delete source;

    for (ActingPaletteClass* c : {copy, &assigned}) {
        EXPECT_EQ(c->mName, "Happy");
        EXPECT_THAT(GroupNames(*c), ElementsAre("Default", "Arms"));
        ASSERT_EQ(c->GetPaletteCount(), 3);
        ActingPalette* palette = c->GetPalette(2);
        ASSERT_EQ(palette->GetResourceCount(), 2);
        EXPECT_EQ(palette->GetResource(1)->GetResourceName(), "nod.chore");
        // The copies inherit from their own class.
        EXPECT_EQ(palette->GetResource(1)->GetPriority(), 20);
        // The resource sets no priority, so it must find the new 21 through its palette and then
        // this class. A link still leading to the class copied from would go on reading 20 or
        // reach a deleted set.
        c->SetPriority(21);
        EXPECT_EQ(palette->GetResource(1)->GetPriority(), 21);
    }
    delete copy;
    // Read after both other classes are gone: the resource's own 0.1 must be held by the assigned
    // class alone.
    EXPECT_EQ(assigned.GetPalette(0)->GetResource(0)->GetFadeTime(), 0.1f);
}

TEST_F(ActingPaletteClassTest, CopyToKeepsTheIdsAndGivesTheTargetAFreshOne)
{
    ActingPaletteClass source;
    source.mName = "Angry";
    source.mAlternateNames.Add(String("Mad"));
    const int arms = source.AddPaletteGroup("Arms")->miUniqueID;
    ActingPalette* palette = source.AddPalette();
    palette->mGroupMembershipUID = arms;
    palette->AddResource("stomp.anm");
    UID::Generator guideIds;
    // Starting at 40 keeps the guide's ids well apart from those inside the class, where Arms is 2
    // and the palette is 3, so a mix-up shows in the numbers.
    guideIds.miNextUniqueID = 40;

    ActingPaletteClass target;
    // Gives the target a palette of its own, which the copy must replace and not add to.
    target.AddPalette();
    source.CopyTo(target, guideIds, Handle<PropertySet>());
    EXPECT_EQ(target.mName, "Angry");
    EXPECT_EQ(target.mAlternateNames.GetSize(), 1);
    EXPECT_THAT(GroupNames(target), ElementsAre("Default", "Arms"));
    EXPECT_EQ(target.GetPaletteGroup(1)->miUniqueID, arms);
    // The palette draws a new id while it is copied, but ends with the source's id 3. Group ids
    // are kept in the same way, so the membership and default group ids copied with them still
    // point to the right groups.
    EXPECT_THAT(PaletteIds(target), ElementsAre(palette->miUniqueID));
    EXPECT_EQ(target.GetPalette(0)->mGroupMembershipUID, arms);
    EXPECT_EQ(target.GetPalette(0)->GetResource(0)->GetResourceName(), "stomp.anm");
    EXPECT_EQ(target.mDefaultPaletteGroupID, source.mDefaultPaletteGroupID);
    // The palette's CopyTo took 40; the class takes the next.
    EXPECT_EQ(target.miUniqueID, 41);
}

TEST_F(ActingPaletteClassTest, AClassReadsBackAsWritten)
{
    ActingPaletteClass source;
    source.mName = "Sad";
    source.mInstantChange = true;
    source.SetFadeTime(0.4f);
    ActingPaletteGroup* slump = source.AddPaletteGroup("Slump");
    slump->mIdle.SetName("slump_idle.anm");
    slump->mIdleTransitionKind.mVal = 2;
    slump->mTransition3 = "sigh";
    // Sets fields of several kinds away from their usual values, so that a member left out of the
    // stored form shows up as a difference after the read.
    slump->mCenterOffset5 = 0.5f;
    ActingPalette* palette = source.AddPalette();
    palette->mName = "Sighs";
    palette->mGroupMembershipUID = slump->miUniqueID;
    palette->mActiveDuring.mVal = ActingPalette::EnumActiveDuring::eListening;
    palette->mJunket = 9;
    palette->AddResource("sigh.anm")->SetPriority(3);
    const std::vector<uint8_t> bytes = Write(source);

    ActingPaletteClass read;
    ASSERT_TRUE(Read(read, bytes));
    // An intact class must load without a console line; any text here would mean that a repair was
    // made to good data.
    EXPECT_THAT(Texts(), IsEmpty());
    EXPECT_EQ(read.mName, "Sad");
    EXPECT_TRUE(read.mInstantChange);
    EXPECT_TRUE(read.mFlags.Test(ActingPaletteClass::kCurrentVersion));
    // The counter is stored too. Here ids 1 to 3 are in use, so a read class that began again at a
    // lower number would hand out duplicates.
    EXPECT_EQ(read.miNextUniqueID, source.miNextUniqueID);
    EXPECT_THAT(GroupNames(read), ElementsAre("Default", "Slump"));
    const ActingPaletteGroup& group = *read.GetPaletteGroup(1);
    EXPECT_EQ(group.mIdle.GetName(), "slump_idle.anm");
    EXPECT_EQ(group.mIdleTransitionKind.mVal, 2);
    EXPECT_EQ(group.mTransition3, "sigh");
    EXPECT_EQ(group.mCenterOffset5, 0.5f);
    ASSERT_EQ(read.GetPaletteCount(), 1);
    ActingPalette& p = *read.GetPalette(0);
    EXPECT_EQ(p.mName, "Sighs");
    EXPECT_EQ(p.miUniqueID, palette->miUniqueID);
    EXPECT_EQ(p.mGroupMembershipUID, slump->miUniqueID);
    EXPECT_EQ(p.mActiveDuring.mVal, 3);
    EXPECT_EQ(p.mJunket, 9);
    ASSERT_EQ(p.GetResourceCount(), 1);
    EXPECT_EQ(p.GetResource(0)->GetResourceName(), "sigh.anm");
    EXPECT_EQ(p.GetResource(0)->GetPriority(), 3);
    // Re-linked after the load: the resource reads the class's fade time.
    EXPECT_EQ(p.GetResource(0)->GetFadeTime(), 0.4f);
}

// Group ids 2 and 3 with a stored default of 7, a palette in the missing
// group 9 and a palette and a group without ids.
TEST_F(ActingPaletteClassTest, LoadingRepairsIdsAndGroupsWithItsLines)
{
    ActingPaletteClass source;
    source.mName = "Calm";
    // Removes the automatic default group, so the three groups added next are the whole list and
    // their ids can be replaced by hand.
    source.ClearPaletteGroups();
    source.AddPaletteGroup("Still")->miUniqueID = 2;
    source.AddPaletteGroup("Breathe")->miUniqueID = 3;
    source.AddPaletteGroup("Lost")->miUniqueID = 0;
    source.mDefaultPaletteGroupID = 7;
    source.AddPalette()->mGroupMembershipUID = 9;
    ActingPalette* unnamed = source.AddPalette();
    unnamed->mName = "Blink";
    // -1 here and 0 on the group "Lost" both count as having no id.
    unnamed->miUniqueID = -1;
    unnamed->mGroupMembershipUID = 3;
    // Marks where the repair starts numbering. The palette "Blink" gets 20 and the group "Lost"
    // gets 21, because palettes are repaired before groups; the order of the first two lines shows
    // the same.
    source.miNextUniqueID = 20;

    ActingPaletteClass read;
    ASSERT_TRUE(Read(read, Write(source)));
    EXPECT_THAT(Texts(),
                ElementsAre("Warning: While serializing ActingPalette \"Blink\", unique ID not found.  Updating...",
                            "Warning: While serializing ActingPaletteGroup \"Lost\", unique ID not found.  Updating...",
                            "ActingPaletteClass::MetaOperation_Serialize: Warning, no default palette group specified "
                            "in ActingPaletteClass \"Calm\", setting \"Still\" as default.",
                            "Updated Acting Palette Class: \"Calm\" to most recent version."));
    // No group has the stored default 7, so the first group, "Still" with id 2, becomes the
    // default. The palette in the unknown group 9 is then moved to 2, while "Blink" stays in group
    // 3, which exists. Membership can be settled only once the default is known.
    EXPECT_EQ(read.mDefaultPaletteGroupID, 2);
    EXPECT_EQ(read.GetPalette(0)->mGroupMembershipUID, 2);
    EXPECT_EQ(read.GetPalette(1)->miUniqueID, 20);
    EXPECT_EQ(read.GetPalette(1)->mGroupMembershipUID, 3);
    EXPECT_EQ(read.GetPaletteGroup(2)->miUniqueID, 21);
}

TEST_F(ActingPaletteClassTest, AClassStoredWithoutGroupsGetsTheDefaultGroup)
{
    ActingPaletteClass source;
    source.mName = "Bare";
    source.ClearPaletteGroups();
    source.AddPalette();
    ActingPaletteClass read;
    ASSERT_TRUE(Read(read, Write(source)));
    EXPECT_THAT(GroupNames(read), ElementsAre("Default"));
    // The source palette was added while the class had no groups. After the load it must belong to
    // the group that the load itself created, and only the update line is printed.
    EXPECT_EQ(read.GetPalette(0)->mGroupMembershipUID, read.mDefaultPaletteGroupID);
    EXPECT_THAT(Texts(), ElementsAre("Updated Acting Palette Class: \"Bare\" to most recent version."));
}

// Every cut of a stored class, and counts past the end, fail with one line
// and leave the class with no half-read palette and a default group.
TEST_F(ActingPaletteClassTest, BadStoredClassesFailWithOneLine)
{
    ActingPaletteClass source;
    source.mName = "Torn";
    // Keys on the class, the palette and the first resource put stored override sets at all three
    // levels, so the cuts also fall inside those; the second resource covers the form without
    // keys.
    source.SetPriority(4);
    ActingPalette* palette = source.AddPalette();
    palette->SetFadeTime(0.3f);
    palette->AddResource("a.anm")->SetPriority(1);
    palette->AddResource("b.anm");
    const std::vector<uint8_t> whole = Write(source);

    // Runs from an empty stream to one that lacks just the last byte. The whole length is left
    // out, as that one must succeed.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Without this the lines of earlier cuts would add up and the count of one below would
        // fail from the second round on.
        mCapture.Clear();
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        ActingPaletteClass read;
        EXPECT_FALSE(Read(read, bytes));
        // Holds for every cut, even the one that lost a single byte at the end: a failed load
        // gives up all palettes and does not keep a partial list.
        EXPECT_EQ(read.GetPaletteCount(), 0);
        EXPECT_THAT(GroupNames(read), ElementsAre("Default"));
        EXPECT_EQ(CountLinesStartingWith("Acting"), 1) << mCapture.Text();
    }
}

} // namespace
} // namespace acting_test
