/*
 * Tests of a dialog item: its playback mode, the name it shows, copying, language-id counts,
 * editing of its exchange list, and visibility. Each test works on one solo item made through a
 * resource. Because the item holds only exchange ids while the resource holds the exchanges and
 * lines, many checks look at both sides: the order of ids in the item and the number of objects
 * left in the resource. Visibility is tested with a replaceable rule service whose answer the test
 * sets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/resource/DialogResource.h"
#include "dialog/tests/DialogWordsSupport.h"
#include "dlg/seams/DlgServicesSeam.h"

namespace dialog_test {
namespace {

using testing::ElementsAre;

// Gives each test a fresh resource and one solo item, made after the base set-up and before any
// preference a test sets.
class DialogItemTest : public DialogWordsTest {
protected:
    void SetUp() override
    {
        DialogWordsTest::SetUp();
        mResource.NewSoloItem(&mpItem, "item 1");
    }

    // The ids in list order, as a standard vector that ElementsAre can compare.
    std::vector<int> Exchanges() const
    {
        return std::vector<int>(mpItem->mExchanges.begin(), mpItem->mExchanges.end());
    }

    // Declared first, so the item pointer is released before the resource goes.
    DialogResource mResource;
    Ptr<DialogItem> mpItem;
};

// Acceptance 5: a new item's playback mode is the preference's when set,
// sequential looping when not.
TEST_F(DialogItemTest, ANewItemTakesThePreferredPlaybackMode)
{
    // This item was made in the set-up, with no preference present, so it shows the fallback.
    EXPECT_EQ(mpItem->mPlaybackMode.mVal, DialogItem::EnumPlaybackMode::eSequentialLooping);
    DialogItem::EnumPlaybackMode mode;
    mode.mVal = DialogItem::EnumPlaybackMode::eShuffleRepeatAll;
    // The preference is read when the resource makes an item. A plainly constructed DialogItem, as
    // in the last check, keeps sequential looping even while it is set.
    mpPrefs->SetKeyValue(Symbol("Default Item Playback Mode"), mode, true);
    Ptr<DialogItem> item;
    mResource.NewSoloItem(&item, "shout");
    EXPECT_EQ(item->mPlaybackMode.mVal, DialogItem::EnumPlaybackMode::eShuffleRepeatAll);
    // Loading takes the file's, whatever the preference.
    EXPECT_EQ(DialogItem().mPlaybackMode.mVal, DialogItem::EnumPlaybackMode::eSequentialLooping);
}

// Acceptance 5: the display-name rule.
TEST_F(DialogItemTest, TheDisplayNameRule)
{
    mWords.mLines[1] = FakeWords::Line{"", "Ask about the key"};
    mWords.mLines[2] = FakeWords::Line{"", "Exchange text"};
    mWords.mLines[3] = FakeWords::Line{"keeper", "First line"};
    struct Case {
        const char* name;
        // A language id, with -1 for no display text; exchangeDisplay works the same way.
        int display;
        int exchangeDisplay;
        bool line;
        const char* expected;
    };
    // A name that is empty, or ends in "item" and a number above zero in any case, counts as a
    // default and gives way to better text: the item's display text, then the exchange's, then the
    // first line's words. "talk item 9" has both display texts set and takes the item's own. "item
    // 0", "Items", "item x" and "item " are not defaults and stay, even with a display text. When
    // no text is found, "Item 3" stands.
    const Case cases[] = {
        {"Greeting", 1, -1, true, "Greeting"},    {"Item 3", -1, -1, true, "First line"},
        {"ITEM 3", -1, 2, true, "Exchange text"}, {"talk item 9", 1, 2, true, "Ask about the key"},
        {"item 0", 1, -1, true, "item 0"},        {"Items", -1, -1, false, "Items"},
        {"item x", 1, -1, false, "item x"},       {"item ", 1, -1, false, "item "},
        {"", 1, -1, false, "Ask about the key"},  {"Item 3", -1, -1, false, "Item 3"},
    };
    for (const Case& c : cases) {
        // The same item serves each case, so the exchange of the previous one must go first.
        mpItem->RemoveChildren();
        mpItem->mName = c.name;
        mpItem->mDispTextProxy.mLangID = c.display;
        if (c.exchangeDisplay >= 0 || c.line) {
            Ptr<DialogExchange> exchange = mpItem->AddExchange();
            exchange->mDispTextProxy.mLangID = c.exchangeDisplay;
            if (c.line)
                exchange->AddLine()->mLangResProxy.mLangID = 3;
        }
        EXPECT_EQ(mpItem->GetName(true), c.expected) << c.name;
    }
    // An exchange without words and without lines gives the name.
    mpItem->RemoveChildren();
    mpItem->mName = "Item 4";
    mpItem->mDispTextProxy.mLangID = -1;
    mpItem->AddExchange();
    EXPECT_EQ(mpItem->GetName(false), "Item 4");
    // With a line that has no words, its empty text.
    mpItem->GetExchange(0)->AddLine();
    // Once a line exists its words are used even when empty; the name is the fallback only while
    // there is no line.
    EXPECT_EQ(mpItem->GetName(false), "");
}

// Acceptance 5: a copy owns new exchanges (and their lines); the user data
// stays.
TEST_F(DialogItemTest, ACopyOwnsNewExchanges)
{
    mpItem->mName = "ask";
    mpItem->mUserData = Symbol("mine");
    mpItem->mbCutscene = true;
    Ptr<DialogExchange> first = mpItem->AddExchange();
    first->AddLine()->mLangResProxy.mLangID = 3;
    mpItem->AddExchange();
    Ptr<DialogItem> copy;
    mResource.NewSoloItem(&copy, "other");
    // Set before copying, to show that the copy keeps its own user data while name, cutscene flag
    // and exchanges come from the source.
    copy->mUserData = Symbol("theirs");
    copy->CopyFrom(*mpItem);
    ASSERT_EQ(copy->GetNumExchanges(), 2);
    EXPECT_NE(copy->mExchanges[0], mpItem->mExchanges[0]);
    EXPECT_NE(copy->mExchanges[1], mpItem->mExchanges[1]);
    // Copied exchanges get ids above the source's, rising in list order, so the copy keeps the
    // order without sharing an id.
    EXPECT_GT(copy->mExchanges[0], mpItem->mExchanges[1]);
    EXPECT_LT(copy->mExchanges[0], copy->mExchanges[1]);
    EXPECT_EQ(copy->GetExchange(0)->GetLine(0)->mLangResProxy.mLangID, 3);
    EXPECT_NE(copy->GetExchange(0)->GetLine(0).get(), first->GetLine(0).get());
    EXPECT_EQ(copy->mName, "ask");
    EXPECT_TRUE(copy->mbCutscene);
    EXPECT_EQ(copy->mUserData, Symbol("theirs"));
    // Two exchanges of the source and two of the copy.
    EXPECT_EQ(mResource.mResExchanges.size(), 4u);
    // Removing the copy's children leaves the source's.
    copy->RemoveChildren();
    EXPECT_EQ(mResource.mResExchanges.size(), 2u);
    // One of the two lines remains, the source's, so removing the copy's exchanges took their line
    // along.
    EXPECT_EQ(mResource.mResLines.size(), 1u);
}

// Acceptance 5: language-id counts include the display texts.
TEST_F(DialogItemTest, LanguageIdCountsIncludeDisplayTexts)
{
    mWords.mLines[5] = FakeWords::Line{"keeper", "Hello"};
    mpItem->mDispTextProxy.mLangID = 5;
    mpItem->AddExchange()->mDispTextProxy.mLangID = 5;
    mpItem->AddExchange()->mDispTextProxy.mLangID = 5;
    // No words are stored for 404, and the counts below leave it out: the map holds id 5 alone,
    // counted once for the item and once for each of its two exchanges.
    mpItem->GetExchange(1)->AddLine()->mLangResProxy.mLangID = 404;
    Map<int, int> counts;
    mpItem->CountLanguageResourceRefs(counts, false, true);
    EXPECT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[5], 3);
    counts.clear();
    mpItem->CountLanguageResourceRefs(counts, true, true);
    EXPECT_TRUE(counts.empty());
    DCArray<int> ids;
    mpItem->CollectLanguageResourceIDs(ids, false, false);
    // The three uses of 5 give a single entry, and 404 adds none.
    EXPECT_EQ(ids.GetSize(), 1);
}

TEST_F(DialogItemTest, ExchangeListEditing)
{
    Ptr<DialogExchange> a = mpItem->AddExchange();
    Ptr<DialogExchange> b = mpItem->AddExchange();
    Ptr<DialogExchange> c = mpItem->CopyExchangeIn(a);
    // A null source gives null and adds nothing, as the list of three below confirms.
    EXPECT_EQ(mpItem->CopyExchangeIn(Ptr<DialogExchange>()).get(), nullptr);
    const int idA = a->GetID(), idB = b->GetID(), idC = c->GetID();
    EXPECT_THAT(Exchanges(), ElementsAre(idA, idB, idC));
    EXPECT_EQ(mpItem->IndexOfExchange(b), 1);
    EXPECT_EQ(a->mParentUID, mpItem->mUID);

    // True moves towards the front and false towards the end. The first exchange cannot go up nor
    // the last one down, so both calls answer false and leave the list alone.
    EXPECT_FALSE(mpItem->MoveExchange(a, true));
    EXPECT_FALSE(mpItem->MoveExchange(c, false));
    EXPECT_TRUE(mpItem->MoveExchange(c, true));
    EXPECT_THAT(Exchanges(), ElementsAre(idA, idC, idB));
    // Moving a child: true when it is this item's, moved or not.
    EXPECT_TRUE(mpItem->MoveChild(idB, false));
    EXPECT_THAT(Exchanges(), ElementsAre(idA, idC, idB));
    EXPECT_FALSE(mpItem->MoveChild(999, false));

    EXPECT_TRUE(mpItem->RemoveExchange(c));
    EXPECT_FALSE(mpItem->RemoveExchange(c));
    EXPECT_EQ(mResource.GetResExchange(idC).get(), nullptr);
    // An index past the end is ignored.
    mpItem->RemoveExchangeAt(7);
    EXPECT_THAT(Exchanges(), ElementsAre(idA, idB));
    EXPECT_TRUE(mpItem->RemoveLastExchange());
    EXPECT_TRUE(mpItem->RemoveLastExchange());
    EXPECT_FALSE(mpItem->RemoveLastExchange());
    EXPECT_TRUE(mResource.mResExchanges.empty());
}

} // namespace
} // namespace dialog_test

namespace dialog_test {
namespace {

// Rules that fail as the test says.
class FailingRules : public DlgServicesSeam {
public:
    // Gives one fixed answer whatever the rule, so a test controls the outcome through mbPass.
    bool RuleTestConditions(Rule&) override { return mbPass; }
    bool mbPass = false;
};

// An item or exchange with a rule is visible when the rule passes; without
// one, always (the item also asks its dependent branch).
TEST_F(DialogItemTest, TheRuleDecidesVisibility)
{
    // Declared before the scoped install, so it still exists when the install ends.
    FailingRules rules;
    ScopedSeam<DlgServicesSeam> install(&rules);
    Ptr<DialogExchange> exchange = mpItem->AddExchange();
    // The service would answer false here, but without a rule it does not decide, so both are
    // visible.
    EXPECT_TRUE(mpItem->IsVisible());
    EXPECT_TRUE(exchange->IsVisible());
    // Called for its side effect: asking for the rule gives the element one, and from then on the
    // service's answer counts.
    mpItem->GetRule();
    exchange->GetRule();
    EXPECT_FALSE(mpItem->IsVisible());
    EXPECT_FALSE(exchange->IsVisible());
    rules.mbPass = true;
    EXPECT_TRUE(mpItem->IsVisible());
    EXPECT_TRUE(exchange->IsVisible());
    // The rule still passes, but no branch has this name, and that alone hides the item.
    mpItem->mDependentVisBranch = "nowhere";
    EXPECT_FALSE(mpItem->IsVisible());
}

} // namespace
} // namespace dialog_test
