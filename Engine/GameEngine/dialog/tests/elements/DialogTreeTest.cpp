/*
 * Tests of the levels above the item: dialogs with their branches, and branches with their enter,
 * exit and ordinary items. The tests build a small tree through one resource, then add, copy, move
 * and remove parts of it, checking both the parent's list and what the resource still holds.
 * Naming is tested along the way, since defaults and copies must avoid names already taken in any
 * case. The last test follows style guides set on a dialog down to the exchanges below it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/resource/DialogResource.h"
#include "dialog/tests/DialogWordsSupport.h"

namespace dialog_test {
namespace {

using testing::ElementsAre;

// Turns an engine array of ids into a standard vector, so ElementsAre can check contents and
// order.
std::vector<int> Ids(const DArray<int>& list)
{
    return std::vector<int>(list.begin(), list.end());
}

class DialogTreeTest : public DialogWordsTest {
protected:
    // Reads the branches by index, so the result shows their order after moves and removals as
    // well as their names.
    std::vector<std::string> BranchNames(const DialogDialog& dialog) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < dialog.GetNumBranches(); ++i)
            names.push_back(dialog.GetBranch(i)->mName.ToStdString());
        return names;
    }

    DialogResource mResource;
};

// Acceptance 1: a new dialog's one branch, found in any case; added branches
// take the next unique default name; a copy beside one of the same name
// takes the next number; moves at the ends refuse.
TEST_F(DialogTreeTest, ANewDialogHasItsStartBranchAndBranchesTakeUniqueNames)
{
    Ptr<DialogDialog> dialog;
    mResource.AddDialog(&dialog);
    EXPECT_EQ(dialog->mName, "dialog 1");
    EXPECT_THAT(BranchNames(*dialog), ElementsAre("START"));
    ASSERT_TRUE(dialog->GetStartBranch());
    EXPECT_EQ(dialog->GetStartBranch().get(), dialog->GetBranch(0).get());
    EXPECT_EQ(dialog->GetStartBranch()->mParentUID, dialog->mUID);
    dialog->GetBranch(0)->mName = "Start";
    EXPECT_TRUE(dialog->GetStartBranch());

    // Taken with a capital letter on purpose: the next default must still skip number 1, giving
    // "branch 2".
    dialog->AddBranch()->mName = "Branch 1";
    EXPECT_EQ(dialog->AddBranch()->mName, "branch 2");
    Ptr<DialogBranch> intro = dialog->AddBranch();
    intro->mName = "Intro";
    intro->mEnterScript = "Enter()";
    intro->AddItem();
    // Blocks the first number for a copy of "Intro". The comparison ignores case, so the copy
    // becomes "Intro2" while keeping the spelling of its source.
    dialog->AddBranch()->mName = "intro1";
    Ptr<DialogBranch> copy = dialog->CopyBranchIn(intro);
    EXPECT_EQ(copy->mName, "Intro2");
    EXPECT_EQ(copy->mEnterScript, "Enter()");
    ASSERT_EQ(copy->mItems.GetSize(), 1);
    // The item is copied too and gets its own id; sharing it would let the removal of one branch
    // empty the other.
    EXPECT_NE(copy->mItems[0], intro->mItems[0]);
    EXPECT_EQ(dialog->CopyBranchIn(Ptr<DialogBranch>()).get(), nullptr);
    EXPECT_THAT(BranchNames(*dialog), ElementsAre("Start", "Branch 1", "branch 2", "Intro", "intro1", "Intro2"));

    // Moves: refused at the ends, one place otherwise.
    EXPECT_FALSE(dialog->MoveBranch(dialog->GetBranch(0), true));
    EXPECT_FALSE(dialog->MoveBranch(copy, false));
    // The copy moves one place, from index 5 to 4, and changes places with "intro1".
    EXPECT_TRUE(dialog->MoveBranch(copy, true));
    EXPECT_THAT(BranchNames(*dialog), ElementsAre("Start", "Branch 1", "branch 2", "Intro", "Intro2", "intro1"));
    // Through the child move: true for its own branch, moved or not.
    EXPECT_TRUE(dialog->MoveChild(dialog->mBranches[0], true));
    EXPECT_FALSE(dialog->MoveChild(999, true));
    EXPECT_EQ(dialog->IndexOfBranch(copy), 4);
    EXPECT_EQ(dialog->FindBranch("INTRO2").get(), copy.get());

    // The top-level creators' names.
    Ptr<DialogDialog> second;
    mResource.AddDialog(&second);
    // Leaves a hole at 2. The next default takes the lowest free number, so the third dialog is
    // "dialog 2" and not "dialog 4".
    second->mName = "Dialog 3";
    Ptr<DialogDialog> third;
    mResource.AddDialog(&third);
    EXPECT_EQ(third->mName, "dialog 2");
    EXPECT_FALSE(mResource.MoveDialog(third.get(), false));
    // Top-level moves find their element by mUID, so the test sets a known value. The dialog is
    // first of three and can move down; 4242 matches nothing.
    dialog->mUID = 41;
    EXPECT_TRUE(mResource.MoveTopLevel(41, false));
    EXPECT_FALSE(mResource.MoveTopLevel(4242, false));
}

// Acceptance 2: a removed branch takes its items, their exchanges and lines
// out of the resource, in reverse list order; an absent child answers false.
TEST_F(DialogTreeTest, RemovingABranchRemovesItsSubtreeInReverseOrder)
{
    Ptr<DialogDialog> dialog;
    mResource.AddDialog(&dialog);
    Ptr<DialogBranch> branch = dialog->GetBranch(0);
    Ptr<DialogItem> first = branch->AddItem();
    Ptr<DialogItem> second = branch->AddItem();
    Ptr<DialogItem> enter = branch->AddEnterItem();
    Ptr<DialogItem> exit = branch->AddExitItem();
    EXPECT_EQ(first->mName, "item 1");
    EXPECT_EQ(second->mName, "item 2");
    EXPECT_EQ(enter->mName, "Enter 1");
    EXPECT_EQ(exit->mName, "Exit 1");
    // Kinds are 0 for enter, 1 for exit and 2 otherwise. An item in none of the lists also gives
    // 2, so that answer does not prove that the branch holds the item.
    EXPECT_EQ(branch->GetItemKind(enter), 0);
    EXPECT_EQ(branch->GetItemKind(exit), 1);
    EXPECT_EQ(branch->GetItemKind(first), 2);
    Ptr<DialogItem> stray;
    mResource.NewItem(Ptr<DialogItem>(), &stray);
    EXPECT_EQ(branch->GetItemKind(stray), 2);
    // One exchange and one line for each item, so the four lines show whether a removal reaches
    // the bottom of the tree.
    for (const Ptr<DialogItem>& item : {first, second, enter, exit})
        item->AddExchange()->AddLine();
    EXPECT_EQ(mResource.mResLines.size(), 4u);

    // The ids are collected while the items are still in place, as the branch and its lists are
    // gone when they are checked.
    const std::vector<int> expected = {second->GetID(), first->GetID(), enter->GetID(), exit->GetID()};
    Ptr<DialogBranch> other = dialog->AddBranch();
    EXPECT_FALSE(dialog->RemoveBranch(Ptr<DialogBranch>()));
    // The item belongs to another branch, and in the next call to another list of its own branch.
    // Both calls answer false and leave the item where it is.
    EXPECT_FALSE(other->RemoveItem(first));
    EXPECT_FALSE(branch->RemoveExitItem(first));
    EXPECT_TRUE(branch->ContainsItemID(first->GetID()));
    EXPECT_TRUE(dialog->RemoveBranch(branch));
    for (int id : expected)
        EXPECT_EQ(mResource.GetResItem(id).get(), nullptr);
    EXPECT_TRUE(mResource.mResLines.empty());
    EXPECT_TRUE(mResource.mResExchanges.empty());
    // The stray was made directly in the resource and hangs under no branch, so the removal does
    // not reach it.
    EXPECT_EQ(mResource.mResItems.size(), 1u); // the stray
    EXPECT_THAT(BranchNames(*dialog), ElementsAre("branch 1"));
    // The pointer is still held here, but the dialog no longer lists the branch, so a second
    // removal answers false.
    EXPECT_FALSE(dialog->RemoveBranch(branch));

    // The dialog's own removal walks its branches from the last.
    dialog->AddBranch();
    dialog->RemoveChildren();
    EXPECT_TRUE(mResource.mResBranches.empty());
    EXPECT_FALSE(dialog->RemoveLastBranch());
}

// Copies, moves and removals must act on the right one of a branch's three lists and leave the
// others alone.
TEST_F(DialogTreeTest, BranchItemListsCopyMoveAndRemove)
{
    Ptr<DialogDialog> dialog;
    mResource.AddDialog(&dialog);
    Ptr<DialogBranch> branch = dialog->GetBranch(0);
    Ptr<DialogItem> ask = branch->AddItem();
    ask->mName = "Ask";
    Ptr<DialogItem> bye = branch->AddItem();
    Ptr<DialogItem> hello = branch->AddEnterItem();
    // This name is in the enter list, while "Ask" is among the ordinary items. The copy must avoid
    // both, so it becomes "Ask2".
    hello->mName = "ask1";
    // A copy into the enter list is named over all three lists.
    Ptr<DialogItem> copy = branch->CopyItemIn(ask, DialogBranch::eEnterItems);
    EXPECT_EQ(copy->mName, "Ask2");
    EXPECT_EQ(branch->IndexOfEnterItem(copy), 1);
    // 3 stands for none of the lists, so nothing is copied and the result is null.
    EXPECT_EQ(branch->CopyItemIn(ask, 3).get(), nullptr);
    EXPECT_EQ(branch->FindEnterItem("ASK2").get(), copy.get());

    EXPECT_FALSE(branch->MoveItem(ask, true));
    EXPECT_THAT(Ids(branch->mItems), ElementsAre(ask->GetID(), bye->GetID()));
    // The caller names no list: the branch finds the item among its enter items and moves it
    // within that list.
    EXPECT_TRUE(branch->MoveItem(copy, true));
    EXPECT_THAT(Ids(branch->mEnterItems), ElementsAre(copy->GetID(), hello->GetID()));
    // Already last, so nothing moves, but the item is the branch's own and the answer is true.
    EXPECT_TRUE(branch->MoveChild(bye->GetID(), false));
    EXPECT_FALSE(branch->MoveChild(999, false));

    // Finds the item in whichever list holds it. After this the copy is the only enter item left,
    // so the next removal succeeds and the one after it fails.
    EXPECT_TRUE(branch->RemoveAnyItem(hello));
    EXPECT_FALSE(branch->RemoveAnyItem(hello));
    EXPECT_TRUE(branch->RemoveLastEnterItem());
    EXPECT_FALSE(branch->RemoveLastEnterItem());
    EXPECT_FALSE(branch->RemoveLastExitItem());
    branch->RemoveItemAt(DialogBranch::eItems, 0);
    EXPECT_THAT(Ids(branch->mItems), ElementsAre(bye->GetID()));
}

// Acceptance 3: a new branch keeps its background chore by the preference,
// true without it.
TEST_F(DialogTreeTest, ANewBranchPersistsItsBackgroundChoreByThePreference)
{
    Ptr<DialogDialog> dialog;
    mResource.AddDialog(&dialog);
    // The preference is read as each branch is made, so each check adds a new one. Without the key
    // the answer is true.
    EXPECT_TRUE(dialog->AddBranch()->mPersistBGChore);
    mpPrefs->SetKeyValue(Symbol("Default Branch Background Chore Persist Across Jumps"), false, true);
    EXPECT_FALSE(dialog->AddBranch()->mPersistBGChore);
    mpPrefs->SetKeyValue(Symbol("Default Branch Background Chore Persist Across Jumps"), true, true);
    EXPECT_TRUE(dialog->AddBranch()->mPersistBGChore);
}

// Acceptance 3: overrides set on a dialog reach its exchanges' actor style
// maps; a duplicate reference is warned about once.
TEST_F(DialogTreeTest, StyleOverridesReachTheExchanges)
{
    // Put straight into the object cache, so the handle to "guard.style" resolves without a file.
    mpEngine->mObjCache.AddObject<StyleGuide>("guard.style", New<StyleGuide>());
    Ptr<DialogDialog> dialog;
    mResource.AddDialog(&dialog);
    dialog->mName = "Gate";
    Ptr<DialogExchange> exchange = dialog->GetBranch(0)->AddItem()->AddExchange();
    // A solo item lies outside the dialog, so its exchange must stay without overrides.
    Ptr<DialogItem> solo;
    mResource.AddSoloItem(&solo);
    Ptr<DialogExchange> soloExchange = solo->AddExchange();

    // The call returns the dialog's own list by reference, so the entries added below are the ones
    // the update reads.
    DCArray<StyleGuideRef>& refs = dialog->AddStyleGuides();
    refs.Add(StyleGuideRef());
    refs[0].mhStyleGuide = Handle<StyleGuide>(String("keeper.style"));
    refs.Add(StyleGuideRef());
    refs[1].mhStyleGuide = Handle<StyleGuide>(String("guard.style"));
    refs.Add(StyleGuideRef());
    // Names keeper's guide again in other letters. It must count as the same actor: the map keeps
    // two entries, the first reference stays, and one warning is printed.
    refs[2].mhStyleGuide = Handle<StyleGuide>(String("KEEPER.style"));
    mCapture.Clear();
    mResource.UpdateAllActorStyleOverrides();
    const Map<String, StyleGuideRef>& map = exchange->GetActorStyleMap();
    EXPECT_EQ(map.size(), 2u);
    ASSERT_TRUE(map.Find(String("keeper")));
    EXPECT_EQ(map.Find(String("keeper"))->mhStyleGuide.GetObjectName(), "keeper.style");
    EXPECT_TRUE(map.Find(String("guard")));
    EXPECT_TRUE(soloExchange->GetActorStyleMap().empty());
    int warnings = 0;
    for (const velmora_test::ConsoleLine& line : mCapture.Lines()) {
        if (line.text.find("has > 1 style guide reference") != std::string::npos) {
            ++warnings;
            EXPECT_EQ(line.channel, "Dialog System");
            EXPECT_EQ(line.text, "DialogBase::UpdateActorStyleOverrides Warning: dialog element \"Gate\" has > 1 "
                                 "style guide reference for actor \"keeper\"");
        }
    }
    EXPECT_EQ(warnings, 1);
    // A refresh asked of an element re-applies them all.
    exchange->ApplyStyleOverrides(Map<String, StyleGuideRef>());
    EXPECT_TRUE(exchange->GetActorStyleMap().empty());
    // Refreshing the solo item leaves the dialog's exchange empty; only the dialog's own refresh,
    // below, restores both entries.
    solo->RefreshStyleGuides(nullptr, 0, true);
    EXPECT_TRUE(exchange->GetActorStyleMap().empty());
    dialog->RefreshStyleGuides(nullptr, 0, true);
    EXPECT_EQ(exchange->GetActorStyleMap().size(), 2u);
}

} // namespace
} // namespace dialog_test
