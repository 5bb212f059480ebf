/*
 * Checks the bookkeeping of DialogResource in memory, without files. Elements sit in one table per
 * kind under a numeric id, while parents and top-level lists refer to them by that id, so each
 * operation has two sides to keep in step. The cases follow ids from allocation through moving,
 * copying and erasing, and look for elements by name and by their own id, mUID, which is separate
 * from the table id. Many expected numbers rest on the fixture's resource being new for each test,
 * with its counters at their starting values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "dialog/resource/DialogResource.h"
#include "dialog/tests/DialogTestSupport.h"

namespace dialog_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Copies the list into a standard vector, so that the matchers compare order and duplicates as
// well as content.
std::vector<int> Ids(const DArray<int>& list)
{
    return std::vector<int>(list.begin(), list.end());
}

template <class T>
std::vector<int> Keys(const Map<int, Ptr<T>>& table)
{
    std::vector<int> ids;
    for (const auto& [id, element] : table)
        ids.push_back(id);
    return ids;
}

class DialogResourceTablesTest : public DialogTest {
protected:
    // A dialog of two branches, each with an item whose exchange speaks two
    // lines, and a free text.
    int AddTree()
    {
        Ptr<DialogDialog> dialog;
        const int id = mResource.NewDialog(&dialog);
        mResource.mDialogs.Add(id);
        dialog->mUID = 10;
        for (int b = 0; b < 2; ++b) {
            Ptr<DialogBranch> branch;
            // Creating a branch puts it in the table; adding the returned id to the parent's list
            // is what makes it a child. Items and exchanges below follow the same pattern.
            dialog->mBranches.Add(mResource.NewBranch(Ptr<DialogBranch>(), &branch));
            branch->mUID = 20 + b;
            Ptr<DialogItem> item;
            branch->mItems.Add(mResource.NewItem(Ptr<DialogItem>(), &item));
            item->mUID = 30 + b;
            Ptr<DialogExchange> exchange;
            item->mExchanges.Add(mResource.NewExchange(Ptr<DialogExchange>(), &exchange));
            exchange->mUID = 40 + b;
            for (int l = 0; l < 2; ++l)
                exchange->mElems.Add({mResource.NewLine(nullptr), DialogExchange::ExchangeElem::eLine});
        }
        return id;
    }

    DialogResource mResource;
};

TEST_F(DialogResourceTablesTest, IdsCountFromOneAndTwoAllocationsWithoutAStoreGiveOneId)
{
    EXPECT_EQ(mResource.NewDialog(), 1);
    EXPECT_EQ(mResource.NewDialog(), 2);
    EXPECT_EQ(mResource.NextBranchID(), 1);
    // Asking for an id reserves nothing. The answer stays 1 until NewBranch stores a branch under
    // it, and then becomes 2.
    EXPECT_EQ(mResource.NextBranchID(), 1);
    EXPECT_EQ(mResource.NewBranch(Ptr<DialogBranch>()), 1);
    EXPECT_EQ(mResource.NextBranchID(), 2);
    // Each kind has its own id space.
    EXPECT_EQ(mResource.NewSoloItem(nullptr, "shout"), 1);
    EXPECT_EQ(mResource.NewText(nullptr, "sign"), 1);
    // Chore numbers advance first and are never checked.
    EXPECT_EQ(mResource.NextChoreID(), 2);
    // Two calls without a store give 2 and then 3, where the branch counter above repeated its
    // answer. A caller that asks for a chore number has used it up.
    EXPECT_EQ(mResource.NextChoreID(), 3);
}

TEST_F(DialogResourceTablesTest, ACounterAtTheLargestIdWrapsToTheFirstFreeId)
{
    mResource.miNextItemID = DialogResource::kMaxID;
    // The largest id is itself valid and is handed out once. With that entry taken, the next
    // search starts again from the bottom and finds 1 free.
    EXPECT_EQ(mResource.NewItem(Ptr<DialogItem>()), DialogResource::kMaxID);
    EXPECT_EQ(mResource.NextItemID(), 1);
    mResource.NewItem(Ptr<DialogItem>());
    mResource.miNextItemID = DialogResource::kMaxID;
    // The counter is put back on an id that is taken, and 1 is now taken as well, so the search
    // wraps past both and stops at 2.
    EXPECT_EQ(mResource.NextItemID(), 2);
    mResource.miNextChoreID = DialogResource::kMaxID;
    // Advancing from the largest number wraps to 1 directly, with no table to consult.
    EXPECT_EQ(mResource.NextChoreID(), 1);
}

TEST_F(DialogResourceTablesTest, UniqueNamesIgnoreCaseAndStartAtOne)
{
    DialogDialog first(&mResource), second(&mResource);
    // With the base "dialog " the numbers 1 and 2 are both taken once case is ignored, which
    // leaves 3. A comparison that minded case would have accepted "dialog 1".
    first.mName = "Dialog 1";
    second.mName = "dialog 2";
    DCArray<Ptr<DialogDialog>> dialogs;
    dialogs.Add(&first);
    dialogs.Add(&second);
    String name;
    DialogResource::MakeUniqueDialogName(dialogs, "dialog ", name);
    EXPECT_EQ(name, "dialog 3");
    // The number is appended to the base as it stands. The space in "dialog 3" came from the base,
    // so "text" gives "text1".
    DialogResource::MakeUniqueTextName(DCArray<Ptr<DialogText>>(), "text", name);
    EXPECT_EQ(name, "text1");
    DialogItem item(&mResource);
    item.mName = "ITEM1";
    DCArray<Ptr<DialogItem>> items;
    items.Add(&item);
    DialogResource::MakeUniqueItemName(items, "item", name);
    EXPECT_EQ(name, "item2");
}

TEST_F(DialogResourceTablesTest, MovesExchangeNeighboursAndRefuseAtTheEnds)
{
    Ptr<DialogDialog> a, b, c;
    mResource.mDialogs.Add(mResource.NewDialog(&a));
    mResource.mDialogs.Add(mResource.NewDialog(&b));
    mResource.mDialogs.Add(mResource.NewDialog(&c));
    // The flag true moves toward the front of the list and false toward its end. The first dialog
    // cannot go further forward nor the last further back, and a refusal leaves the order as it
    // was.
    EXPECT_FALSE(mResource.MoveDialog(a.get(), true));
    EXPECT_FALSE(mResource.MoveDialog(c.get(), false));
    EXPECT_THAT(Ids(mResource.mDialogs), ElementsAre(1, 2, 3));
    EXPECT_TRUE(mResource.MoveDialog(b.get(), true));
    EXPECT_THAT(Ids(mResource.mDialogs), ElementsAre(2, 1, 3));
    DialogDialog stranger(&mResource);
    // Ids begin at 1, which leaves 0 free to mean that the dialog is not in the resource. A dialog
    // without an id cannot be moved either.
    EXPECT_EQ(mResource.FindDialogID(&stranger), 0);
    EXPECT_FALSE(mResource.MoveDialog(&stranger, false));

    // An element without a parent moves in its top-level list.
    Ptr<DialogText> sign, plaque;
    mResource.mTexts.Add(mResource.NewText(&sign, "sign"));
    mResource.mTexts.Add(mResource.NewText(&plaque, "plaque"));
    EXPECT_TRUE(plaque->MoveInParent(true));
    EXPECT_THAT(Ids(mResource.mTexts), ElementsAre(2, 1));
    // The first move already brought the plaque to the front, so the same request is now refused.
    EXPECT_FALSE(plaque->MoveInParent(true));
    // A solo item in the table but not listed does not move.
    Ptr<DialogItem> loose;
    mResource.NewSoloItem(&loose, "loose");
    EXPECT_FALSE(mResource.MoveSoloItem(loose, false));
}

TEST_F(DialogResourceTablesTest, AnEraseTakesTheChildrenAndAnAbsentIdChangesNothing)
{
    const int dialog = AddTree();
    // Two branches with one exchange each and two lines per exchange make four lines.
    ASSERT_EQ(mResource.mResLines.size(), 4u);
    mResource.mTexts.Add(mResource.NewText(nullptr, "sign"));
    // No dialog has this id. The counts below must show that nothing was erased on its account.
    mResource.RemoveResDialog(42);
    EXPECT_EQ(mResource.mResDialogs.size(), 1u);
    EXPECT_EQ(mResource.mResBranches.size(), 2u);

    // AddTree has already listed the dialog, so its id now stands in the list twice. The empty
    // list below shows that the erase removes both entries.
    mResource.mDialogs.Add(dialog);
    mResource.RemoveResDialog(dialog);
    EXPECT_THAT(Ids(mResource.mDialogs), IsEmpty());
    EXPECT_TRUE(mResource.mResDialogs.empty());
    EXPECT_TRUE(mResource.mResBranches.empty());
    EXPECT_TRUE(mResource.mResItems.empty());
    EXPECT_TRUE(mResource.mResExchanges.empty());
    EXPECT_TRUE(mResource.mResLines.empty());
    // The free text belongs to no dialog, so the erase that emptied the five other tables leaves
    // it in place.
    EXPECT_EQ(mResource.mResTexts.size(), 1u);

    mResource.DeleteAllTexts();
    EXPECT_TRUE(mResource.mResTexts.empty());
    // Deleting all texts empties the table and leaves the counter at 1, but the list still holds
    // the old id. Whoever calls it has to deal with mTexts separately.
    EXPECT_THAT(Ids(mResource.mTexts), ElementsAre(1));
    EXPECT_EQ(mResource.miNextTextID, 1);
}

TEST_F(DialogResourceTablesTest, TheUnreferencedWalksListExactlyTheOrphans)
{
    Ptr<DialogDialog> dialog;
    mResource.NewDialog(&dialog);
    // Setting the counter before each allocation picks the ids and leaves gaps between them. The
    // walk must therefore go by the table's keys and not by position.
    for (int id : {2, 5, 7}) {
        mResource.miNextBranchID = id;
        mResource.NewBranch(Ptr<DialogBranch>());
    }
    dialog->mBranches.Add(2);
    dialog->mBranches.Add(5);
    DArray<int> out;
    // A leftover value that must be gone afterwards: the walk replaces the content of the output
    // list and does not append to it.
    out.Add(99);
    DialogResource::CollectUnreferencedBranchIDs(mResource.mResBranches, mResource.mResDialogs, &out);
    EXPECT_THAT(Ids(out), ElementsAre(7));

    // Items: any of a branch's three lists refers.
    for (int i = 0; i < 4; ++i)
        mResource.NewItem(Ptr<DialogItem>());
    // Items 1, 2 and 4 are each named in a different kind of list, which leaves 3. Branch 7 is an
    // orphan itself, yet its reference to item 4 counts: the walk looks at what the tables hold,
    // not at what can be reached from a dialog.
    mResource.GetResBranch(2)->mItems.Add(1);
    mResource.GetResBranch(5)->mEnterItems.Add(2);
    mResource.GetResBranch(7)->mExitItems.Add(4);
    DialogResource::CollectUnreferencedItemIDs(mResource.mResItems, mResource.mResBranches, &out);
    EXPECT_THAT(Ids(out), ElementsAre(3));

    for (int i = 0; i < 3; ++i)
        mResource.NewExchange(Ptr<DialogExchange>());
    // Item 3 was just reported as an orphan, and still its reference keeps exchange 2 off the
    // result.
    mResource.GetResItem(3)->mExchanges.Add(2);
    DialogResource::CollectUnreferencedExchangeIDs(mResource.mResExchanges, mResource.mResItems, &out);
    EXPECT_THAT(Ids(out), ElementsAre(1, 3));

    // Only line entries refer to lines; a note entry of the same id does not.
    for (int i = 0; i < 3; ++i)
        mResource.NewLine(nullptr);
    mResource.GetResExchange(1)->mElems.Add({1, DialogExchange::ExchangeElem::eLine});
    mResource.GetResExchange(1)->mElems.Add({2, DialogExchange::ExchangeElem::eNote});
    DialogResource::CollectUnreferencedLineIDs(mResource.mResLines, mResource.mResExchanges, &out);
    EXPECT_THAT(Ids(out), ElementsAre(2, 3));
}

TEST_F(DialogResourceTablesTest, TheOwnIdIndexGivesTheWalksAnswers)
{
    AddTree();
    Ptr<DialogText> text;
    mResource.NewText(&text, "sign");
    text->mUID = 20; // the same as a branch: branches come first
    EXPECT_EQ(mResource.FindElementByOwnID(20), mResource.GetResBranch(1).get());
    // Own id 41 belongs to the exchange under the second branch, whose table id is 2.
    EXPECT_EQ(mResource.FindElementByOwnID(41), mResource.GetResExchange(2).get());
    EXPECT_EQ(mResource.FindElementByOwnID(0), nullptr);
    EXPECT_EQ(mResource.FindElementByOwnID(77), nullptr);
    // An id given after the index was built is still found, and a changed
    // one no longer answers.
    mResource.GetResLine(3)->mUID = 77;
    mResource.GetResExchange(2)->mUID = 78;
    EXPECT_EQ(mResource.FindElementByOwnID(77), mResource.GetResLine(3).get());
    EXPECT_EQ(mResource.FindElementByOwnID(41), nullptr);
    EXPECT_EQ(mResource.FindLineByOwnID(77), mResource.GetResLine(3));
    EXPECT_EQ(mResource.FindTextByOwnID(20), text);
    // A removed element leaves the index.
    mResource.RemoveResBranch(1);
    // While the branch existed it hid the text with the same own id; with the branch gone, 20
    // leads to the text. Own id 30 was the branch's item, which went with its parent.
    EXPECT_EQ(mResource.FindElementByOwnID(20), text.get());
    EXPECT_EQ(mResource.FindElementByOwnID(30), nullptr);
}

TEST_F(DialogResourceTablesTest, CopiesAreDeepWithNewIdsAndParents)
{
    const int source = AddTree();
    Ptr<DialogDialog> copy;
    const int id = mResource.AddResDialog(mResource.GetResDialog(source).get(), &copy);
    copy->mUID = 11;
    EXPECT_EQ(id, 2);
    EXPECT_THAT(Ids(copy->mBranches), ElementsAre(3, 4));
    EXPECT_EQ(mResource.mResLines.size(), 8u);
    const Ptr<DialogExchange> exchange = mResource.GetResExchange(mResource.GetResItem(3)->mExchanges[0]);
    ASSERT_TRUE(exchange);
    // A parent is recorded by its own id, not by its table id. The copied exchange must name the
    // copied item here, as the copied line must name the copied exchange.
    EXPECT_EQ(exchange->mParentUID, mResource.GetResItem(3)->mUID);
    ASSERT_EQ(exchange->mElems.GetSize(), 2);
    EXPECT_EQ(exchange->mElems[0].mID, 5);
    EXPECT_EQ(mResource.GetResLine(5)->mParentUID, exchange->mUID);
    // Removing the copy leaves the source whole.
    mResource.mDialogs.Add(id);
    mResource.RemoveResDialog(id);
    EXPECT_EQ(mResource.mResLines.size(), 4u);
    EXPECT_EQ(mResource.mResBranches.size(), 2u);
}

TEST_F(DialogResourceTablesTest, NamesAreFoundIgnoringCaseInListOrder)
{
    Ptr<DialogDialog> greeting;
    mResource.mDialogs.Add(mResource.NewDialog(&greeting));
    greeting->mName = "greeting";
    Ptr<DialogDialog> longer;
    mResource.mDialogs.Add(mResource.NewDialog(&longer));
    longer->mName = "greetings";
    // The two names share a beginning, and "greet" is the start of both. Finding the first and not
    // the last shows that whole names are compared.
    EXPECT_EQ(mResource.FindDialog("GREETING"), greeting);
    EXPECT_FALSE(mResource.FindDialog("greet"));

    // A hidden solo item is passed over when only visible ones count.
    Ptr<DialogBranch> empty;
    mResource.NewBranch(Ptr<DialogBranch>(), &empty);
    empty->mName = "nowhere";
    Ptr<DialogItem> hidden, shown;
    mResource.mSoloItems.Add(mResource.NewSoloItem(&hidden, "shout"));
    // The item depends on a branch that has no items and so does not count as visible. Its name
    // differs from the other's in case alone, which leaves the flag to decide: false gives the
    // first one listed, true passes on to the second.
    hidden->mDependentVisBranch = "nowhere";
    mResource.mSoloItems.Add(mResource.NewSoloItem(&shown, "Shout"));
    EXPECT_EQ(mResource.FindSoloItem("SHOUT", false), hidden);
    EXPECT_EQ(mResource.FindSoloItem("shout", true), shown);

    // A dialog listed twice leaves the list at both places.
    mResource.mDialogs.Add(1);
    mResource.RemoveDialogByName("Greeting");
    EXPECT_THAT(Ids(mResource.mDialogs), ElementsAre(2));
    mResource.mTexts.Add(mResource.NewText(nullptr, "Sign"));
    mResource.RemoveTextByName("sign");
    // Removal by name clears both sides, the table entry and the id in the list.
    EXPECT_TRUE(mResource.mResTexts.empty());
    EXPECT_THAT(Ids(mResource.mTexts), IsEmpty());
}

} // namespace
} // namespace dialog_test
