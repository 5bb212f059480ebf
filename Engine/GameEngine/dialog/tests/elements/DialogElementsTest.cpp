/*
 * Checks the records of the classic dialog elements: which members they list, how they are written
 * and read back, and how elements answer questions that depend on their owner, parent or branch.
 * Most tests write an element to bytes, read those into a fresh one and compare either the fields
 * or a second write. Elements that need relations are placed in the fixture's resource, where the
 * map key is the id and the mUID is what parent links name. The console text is part of the
 * expected result, so a changed message breaks tests here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/tests/DialogTestSupport.h"
#include "dialog/tests/DialogWordsSupport.h"
#include "dlg/rules/Rule.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "propertyset/PropertySet.h"

namespace dialog_test {
namespace {

using dlg_test::MemberNames;

// The resource and the words are members of this class, so they are destroyed before the base
// destructor flushes the cache. Only the text seam is installed here, not the one for line
// lengths.
class DialogElementsTest : public DialogTest {
protected:
    // Reading or writing a line proxy fills its cache from the game language
    // database: one without lines keeps these tests' consoles quiet.
    void SetUp() override
    {
        // With the flag off the language helpers print an error about the missing database, which
        // would upset the tests that compare the console.
        mWords.mbHasDatabase = true;
        mWords.mDatabaseRecord = mpCache->AddObject<PropertySet>(
            "game.langdb", static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New()));
    }

    // An element of the resource under that id, with its mUID.
    template <class T>
    T& Add(Map<int, Ptr<T>>& map, int id, uint32_t uid)
    {
        // The element gets the resource as its owner, which is what lets it find its id and parent
        // later. The map's Ptr keeps it alive, so the returned reference is good as long as the
        // entry stays.
        T* element = new T(&mResource);
        element->mUID = uid;
        map[id] = Ptr<T>(element);
        return *element;
    }

    DialogResource mResource;
    FakeWords mWords;
    ScopedSeam<LocalizationSeam> mInstallWords{&mWords};
};

// The lists are compared in order as well as by name, so moving a member in a description fails
// here just as removing one does.
TEST_F(DialogElementsTest, EachKindListsItsRecordInStoredOrder)
{
    const struct {
        MetaClassDescription* type;
        std::vector<std::string> members;
    } cases[] = {
        {GetMetaClassDescription<DialogBase>(),
         {"mDialogElemType", "mUID", "mhBackgroundChore", "mbHasStyleGuides", "mDependentVisBranch", "mDescriptiveName",
          "mFlags", "mTaskID"}},
        {GetMetaClassDescription<DialogDialog>(), {"Baseclass_DialogBase", "mName", "mBranches"}},
        {GetMetaClassDescription<DialogBranch>(),
         {"Baseclass_DialogBase", "mName", "mItems", "mEnterItemID", "mExitItemID", "mEnterItems", "mExitItems",
          "mEnterScript", "mExitScript", "mPersistBGChore"}},
        {GetMetaClassDescription<DialogItem>(),
         {"Baseclass_DialogBase", "mExchanges", "mName", "mDispTextProxy", "mPlaybackMode", "mEnterScript",
          "mExitScript", "mExitTrigger", "mBranchLink", "mbSpoken", "mbFallbackModeOn", "mFallbackInput",
          "mbResetCurExchangeOnBranchReEntry", "mbAllowAutoActing", "mbCutscene", "mhTexture", "mUserData"}},
        {GetMetaClassDescription<DialogExchange>(),
         {"Baseclass_DialogBase", "mElems", "mBranchLink", "mEnterScript", "mExitScript", "mDispTextProxy",
          "mExitTrigger", "mhChore", "mhTexture", "mNotes"}},
        {GetMetaClassDescription<DialogLine>(), {"Baseclass_DialogBase", "mLangResProxy"}},
        {GetMetaClassDescription<DialogText>(), {"Baseclass_DialogBase", "mName", "mLangResProxy"}},
        {GetMetaClassDescription<DialogExchange::ExchangeElem>(), {"mID", "mType"}},
        {GetMetaClassDescription<DialogItem::EnumPlaybackMode>(), {"mVal", "Baseclass_EnumBase"}},
        {GetMetaClassDescription<LanguageResourceProxy>(), {"mLangID"}},
    };
    for (const auto& c : cases) {
        // Names the type in a failure message, since the cases share one loop.
        SCOPED_TRACE(c.type->mTypeName);
        EXPECT_EQ(MemberNames(c.type), c.members);
    }
    EXPECT_STREQ(GetMetaClassDescription<DArray<DialogExchange::ExchangeElem>>()->mTypeName,
                 "DArray<DialogExchange::ExchangeElem>");
    // The second member is mType. Only this one bit of its flags is checked; the others are free
    // to change.
    EXPECT_EQ(GetMetaClassDescription<DialogExchange::ExchangeElem>()->mFirstMember->mNext->mFlags & 0x40u, 0x40u);
}

TEST_F(DialogElementsTest, OnlyDialogsAndLinesAreMadeThroughTheirDescriptions)
{
    // These descriptions exist for reading, writing and listing members, yet New on them gives
    // null, so callers cannot rely on it for each kind of element.
    for (MetaClassDescription* type : {GetMetaClassDescription<DialogBase>(), GetMetaClassDescription<DialogBranch>(),
                                       GetMetaClassDescription<DialogItem>(), GetMetaClassDescription<DialogExchange>(),
                                       GetMetaClassDescription<DialogText>()})
        EXPECT_EQ(type->New(), nullptr) << type->mTypeName;
    auto* dialog = static_cast<DialogDialog*>(GetMetaClassDescription<DialogDialog>()->New());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mDialogElemType, DialogBase::eDialog);
    EXPECT_EQ(dialog->mUID, 0u);
    EXPECT_FALSE(dialog->HasRule());
    GetMetaClassDescription<DialogDialog>()->Delete(dialog);

    DialogLine source;
    source.mLangResProxy.mLangID = 12;
    source.mUID = 3;
    auto* line = static_cast<DialogLine*>(GetMetaClassDescription<DialogLine>()->New());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->mLangResProxy.mLangID, -1);
    // Destroy ends the object but leaves its memory, and CopyConstruct builds a new one in the
    // same place. The pointer therefore stays usable and needs just the one Delete at the end.
    GetMetaClassDescription<DialogLine>()->Destroy(line);
    GetMetaClassDescription<DialogLine>()->CopyConstruct(line, &source);
    EXPECT_EQ(line->mLangResProxy.mLangID, 12);
    EXPECT_EQ(line->mUID, 3u);
    // Seen through the base, the description and address are the line's.
    void* object = static_cast<DialogBase*>(line);
    MetaClassDescription* type = GetMetaClassDescription<DialogBase>();
    // Both arguments are in and out: they go in as the base's address and description and come
    // back as those of the whole object.
    type->GetDynamicClassDescription(&object, &type);
    EXPECT_EQ(type, GetMetaClassDescription<DialogLine>());
    EXPECT_EQ(object, line);
    GetMetaClassDescription<DialogLine>()->Delete(line);
}

TEST_F(DialogElementsTest, TheBaseWritesTheRuleAndReferencesOnlyWhenItsFlagsSay)
{
    DialogLine line;
    line.mUID = 77;
    line.mDescriptiveName = "greeting";
    line.mDependentVisBranch = "Intro";
    line.mTaskID = 9;
    line.mLangResProxy.mLangID = 5;
    // The bytes of an element with neither rule nor references, used below as the measure for what
    // an empty rule may add: nothing.
    const std::vector<uint8_t> plain = Write(line);

    // An empty rule is dropped, with its bit, whichever way the stream goes.
    line.GetRule();
    EXPECT_EQ(line.GetFlags().mFlags & DialogBase::eHasRule, DialogBase::eHasRule);
    EXPECT_EQ(Write(line), plain);
    EXPECT_FALSE(line.HasRule());
    EXPECT_EQ(line.GetFlags().mFlags, 0u);

    // One condition with one key is enough for the rule to count as filled, so it survives the
    // write this time.
    line.GetRule()->mConditions.GetItem(String(), true)->SetKeyValue(Symbol("has key"), true, true);
    StyleGuideRef reference;
    reference.mhStyleGuide = Handle<StyleGuide>("Bob.style");
    reference.mPaletteClassUID = 4;
    line.AddStyleGuides().Add(reference);
    const std::vector<uint8_t> full = Write(line);
    EXPECT_TRUE(line.mbHasStyleGuides);
    EXPECT_GT(full.size(), plain.size());

    DialogLine read;
    // The target gets an empty rule before the read, so the read has to cope with one that is
    // already there.
    read.GetRule();
    // Starts as true to prove that a good read clears the flag and does not merely leave it alone.
    bool failed = true;
    EXPECT_EQ(Read(read, full, &failed), eMetaOp_Succeed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(read.mUID, 77u);
    EXPECT_EQ(read.mDescriptiveName, "greeting");
    EXPECT_EQ(read.mDependentVisBranch, "Intro");
    EXPECT_EQ(read.mTaskID, 9u);
    EXPECT_EQ(read.mLangResProxy.mLangID, 5);
    ASSERT_TRUE(read.HasRule());
    EXPECT_FALSE(read.GetRule()->IsEmpty());
    ASSERT_NE(read.GetStyleGuides(), nullptr);
    ASSERT_EQ(read.GetStyleGuides()->GetSize(), 1);
    // The handle was made from "Bob.style"; its name comes back in lower case.
    EXPECT_EQ((*read.GetStyleGuides())[0].mhStyleGuide.GetObjectName(), "bob.style");
    EXPECT_EQ((*read.GetStyleGuides())[0].mPaletteClassUID, 4);
    // Writing the element again must give the same bytes, which also covers the parts of the rule
    // that are not compared one by one.
    EXPECT_EQ(Write(read), full);

    // Read over an element with a rule and references, the plain record
    // leaves neither.
    EXPECT_EQ(Read(read, plain), eMetaOp_Succeed);
    EXPECT_FALSE(read.HasRule());
    EXPECT_EQ(read.GetStyleGuides(), nullptr);
}

TEST_F(DialogElementsTest, ABadReferenceCountFailsWithOneLineAndKeepsNothing)
{
    DialogLine line;
    line.AddStyleGuides().Add(StyleGuideRef());
    std::vector<uint8_t> bytes = Write(line);
    // The count follows the base's members, inside the base part's block.
    DialogLine bare;
    // Writing the base alone gives its members without the leading block size. Their length plus
    // the 4 bytes of that size is the offset of the reference count in the full record.
    const std::vector<uint8_t> members =
        WriteAs(static_cast<DialogBase*>(&bare), GetMetaClassDescription<DialogBase>());
    const uint32_t many = 100000;
    uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + 4 + members.size(), 4);
    // Proves that the offset is right before the bytes are changed: one reference was added, so a
    // 1 must be stored there.
    ASSERT_EQ(stored, 1u);
    std::memcpy(bytes.data() + 4 + members.size(), &many, 4);
    DialogLine read;
    bool failed = false;
    // The result is ignored on purpose of the check; what counts is the failure flag, the single
    // message and the state of the element.
    Read(read, bytes, &failed);
    EXPECT_TRUE(failed);
    EXPECT_THAT(Texts(),
                testing::ElementsAre("DialogLine in \"\" cannot be read: 100000 style guide references do not fit."));
    EXPECT_EQ(read.GetStyleGuides(), nullptr);
    EXPECT_FALSE(read.mbHasStyleGuides);

    // Every cut inside the base part (its block's size comes first) fails
    // without keeping a rule or references.
    line.GetRule()->mActions.GetItem("Guard", true)->SetKeyValue(Symbol("alert"), 3, true);
    const std::vector<uint8_t> full = Write(line);
    uint32_t basePart = 0;
    std::memcpy(&basePart, full.data(), 4);
    ASSERT_LT(basePart, full.size());
    // Tries each length below the base part's size: 0 is an empty stream, 1 to 3 cut the size
    // field itself, and larger ones end somewhere in the members, the rule or the references.
    for (size_t size = 0; size < basePart; ++size) {
        SCOPED_TRACE(size);
        DialogLine cut;
        bool cutFailed = false;
        Read(cut, std::vector<uint8_t>(full.begin(), full.begin() + long(size)), &cutFailed);
        EXPECT_TRUE(cutFailed);
        EXPECT_FALSE(cut.HasRule());
        EXPECT_EQ(cut.GetStyleGuides(), nullptr);
    }
}

// Fills fields with values that differ from the defaults where it can, so that a field skipped by
// both the write and the read would show up as its default.
TEST_F(DialogElementsTest, EachKindRoundTripsItsRecord)
{
    DialogDialog dialog;
    dialog.mName = "Gate";
    dialog.mBranches.Add(3);
    dialog.mBranches.Add(1);
    DialogItem item;
    item.mName = "Ask";
    item.mExchanges.Add(8);
    item.mDispTextProxy.mLangID = 40;
    item.mPlaybackMode.mVal = 5;
    item.mExitTrigger = 2;
    item.mbSpoken = false;
    item.mbFallbackModeOn = true;
    item.mFallbackInput = 3;
    item.mUserData = Symbol("tag");
    DialogExchange exchange;
    exchange.mElems.Add({12, DialogExchange::ExchangeElem::eLine});
    exchange.mElems.Add({1, DialogExchange::ExchangeElem::eNote});
    exchange.mhChore = Handle<Chore>("ask.chore");
    Ptr<Note> note;
    // The container makes the note and hands it back through the pointer. It is the first one, so
    // it is found under id 1 after the read.
    exchange.mNotes.AddNote(&note);
    note->mName = "pace";
    DialogText text;
    text.mName = "Sign";
    text.mLangResProxy.mLangID = 41;

    DialogDialog readDialog;
    DialogItem readItem;
    DialogExchange readExchange;
    DialogText readText;
    EXPECT_EQ(Read(readDialog, Write(dialog)), eMetaOp_Succeed);
    EXPECT_EQ(Read(readItem, Write(item)), eMetaOp_Succeed);
    EXPECT_EQ(Read(readExchange, Write(exchange)), eMetaOp_Succeed);
    EXPECT_EQ(Read(readText, Write(text)), eMetaOp_Succeed);
    EXPECT_EQ(readDialog.mName, "Gate");
    // The branches were added as 3 and then 1; the list must keep that order and not sort it.
    EXPECT_EQ(std::vector<int>(readDialog.mBranches.begin(), readDialog.mBranches.end()), std::vector<int>({3, 1}));
    EXPECT_EQ(readItem.mDialogElemType, DialogBase::eItem);
    EXPECT_EQ(readItem.mDispTextProxy.mLangID, 40);
    EXPECT_EQ(readItem.mPlaybackMode.mVal, 5);
    EXPECT_FALSE(readItem.mbSpoken);
    EXPECT_TRUE(readItem.mbFallbackModeOn);
    EXPECT_EQ(readItem.mFallbackInput, 3);
    EXPECT_EQ(readItem.mUserData, Symbol("tag"));
    ASSERT_EQ(readExchange.mElems.GetSize(), 2);
    EXPECT_EQ(readExchange.mElems[1].mType, DialogExchange::ExchangeElem::eNote);
    EXPECT_EQ(readExchange.mhChore.GetObjectName(), "ask.chore");
    ASSERT_NE(readExchange.mNotes.GetNote(1), nullptr);
    EXPECT_EQ(readExchange.mNotes.GetNote(1)->mName, "pace");
    EXPECT_EQ(readText.mName, "Sign");
    EXPECT_EQ(readText.mLangResProxy.mLangID, 41);
    // Comparing the bytes also covers the item's fields that are not checked above, such as its
    // name, exchanges and exit trigger.
    EXPECT_EQ(Write(readItem), Write(item));
    EXPECT_EQ(Write(readExchange), Write(exchange));
    EXPECT_THAT(Texts(), testing::IsEmpty());
}

TEST_F(DialogElementsTest, ABranchMovesItsOlderEnterAndExitItemsIntoItsLists)
{
    DialogBranch branch;
    branch.mName = "Intro";
    // The enter item 7 is also in the list already, while the exit item 9 is not, so the two cases
    // of the move are both covered.
    branch.mEnterItemID = 7;
    branch.mEnterItems.Add(7);
    branch.mExitItemID = 9;
    branch.mExitItems.Add(2);
    DialogBranch read;
    EXPECT_EQ(Read(read, Write(branch)), eMetaOp_Succeed);
    // Zero means that the single id has been moved and will not be moved again.
    EXPECT_EQ(read.mEnterItemID, 0);
    EXPECT_EQ(read.mExitItemID, 0);
    // The 7 is not added twice, and the 9 goes behind the 2 that was there before.
    EXPECT_EQ(std::vector<int>(read.mEnterItems.begin(), read.mEnterItems.end()), std::vector<int>({7}));
    EXPECT_EQ(std::vector<int>(read.mExitItems.begin(), read.mExitItems.end()), std::vector<int>({2, 9}));
}

TEST_F(DialogElementsTest, PlaybackModeNamesRoundTripAndUnknownOnesChangeNothing)
{
    MetaClassDescription* type = GetMetaClassDescription<DialogItem::EnumPlaybackMode>();
    // Both bits have to be set; the mask leaves the remaining flags unchecked.
    EXPECT_EQ(type->mFlags & 0x8008u, 0x8008u);
    DialogItem::EnumPlaybackMode mode;
    const char* const names[] = {"sequential_looping",
                                 "sequential_repeat_final",
                                 "sequential_die_off",
                                 "shuffle_repeat_all",
                                 "shuffle_repeat_final",
                                 "shuffle_die_off",
                                 "first_then_shuffle_repeat_remaining"};
    // A name's place in the array is its value, so the order above is part of the check:
    // "sequential_looping" is 0 and "first_then_shuffle_repeat_remaining" is 6.
    for (int value = 0; value < 7; ++value) {
        String name(names[value]);
        ASSERT_EQ(PerformMetaOperation(&mode, type, nullptr, eMetaOpFromString, nullptr, &name), eMetaOp_Succeed);
        EXPECT_EQ(mode.mVal, value);
        String text;
        ASSERT_EQ(PerformMetaOperation(&mode, type, nullptr, eMetaOpToString, nullptr, &text), eMetaOp_Succeed);
        EXPECT_EQ(text, names[value]);
    }
    // Names are matched with their case, so this one is unknown although its lower-case form is
    // not. The mode keeps the 6 from the last round of the loop.
    String capitals("Shuffle_Die_Off");
    EXPECT_EQ(PerformMetaOperation(&mode, type, nullptr, eMetaOpFromString, nullptr, &capitals), eMetaOp_Fail);
    EXPECT_EQ(mode.mVal, 6);
    // One past the last named value: the conversion fails and the caller's string stays as it was.
    mode.mVal = 7;
    String text("kept");
    EXPECT_EQ(PerformMetaOperation(&mode, type, nullptr, eMetaOpToString, nullptr, &text), eMetaOp_Fail);
    EXPECT_EQ(text, "kept");
    EXPECT_THAT(Texts(), testing::ElementsAre(
                             "MetaOperation_FromString: EnumPlaybackMode - Enum value \"Shuffle_Die_Off\" not found!",
                             "MetaOperation_Totring: EnumPlaybackMode - Value \"7\" not found!"));

    // A stored mode no name stands for fails the item's read.
    mCapture.Clear();
    DialogItem item;
    // Writing does not check the mode, so the 9 reaches the bytes and it is the read that refuses
    // it. The element read into is left with mode 0.
    item.mPlaybackMode.mVal = 9;
    DialogItem read;
    bool failed = false;
    EXPECT_EQ(Read(read, Write(item), &failed), eMetaOp_Fail);
    EXPECT_TRUE(failed);
    EXPECT_EQ(read.mPlaybackMode.mVal, 0);
    EXPECT_THAT(Texts(), testing::ElementsAre("DialogItem in \"\" cannot be read: playback mode 9 is unknown."));
}

TEST_F(DialogElementsTest, ActorOverridesAreKeyedByTheGuidesNameAndTheFirstWins)
{
    DialogItem& item = Add(mResource.mResItems, 1, 10);
    item.mName = "Ask";
    StyleGuideRef first, second, other;
    first.mhStyleGuide = Handle<StyleGuide>("Bob.style");
    // Both guides lead to the key "bob", since case and extension do not count. The first one's
    // class 1 must win over the second one's 2.
    first.mPaletteClassUID = 1;
    second.mhStyleGuide = Handle<StyleGuide>("bob.STYLE");
    second.mPaletteClassUID = 2;
    other.mhStyleGuide = Handle<StyleGuide>("Ann.style");
    item.AddStyleGuides().Add(first);
    item.AddStyleGuides().Add(second);
    Map<String, StyleGuideRef> inherited;
    StyleGuideRef fromParent = other;
    fromParent.mPaletteClassUID = 5;
    // The inherited entry for "bob" must yield to the item's own, while the one for "cy" has no
    // rival and passes through.
    inherited["bob"] = fromParent;
    inherited["cy"] = fromParent;
    Map<String, StyleGuideRef> result;
    mCapture.Clear();
    item.UpdateActorStyleOverrides(inherited, result);
    // Refreshing tries to load the guides, which are not there.
    std::vector<std::string> warnings;
    // Picks out the messages of the function under test, because the failed loading of the guides
    // may print others.
    for (const std::string& text : Texts()) {
        if (text.find("UpdateActorStyleOverrides") != std::string::npos)
            warnings.push_back(text);
    }
    EXPECT_THAT(warnings, testing::ElementsAre("DialogBase::UpdateActorStyleOverrides Warning: dialog element \"Ask\" "
                                               "has > 1 style guide reference for actor \"bob\""));
    // Two entries, "bob" and "cy". The inherited references name the guide "Ann.style", but they
    // keep the keys they came with, so no "ann" appears.
    ASSERT_EQ(result.size(), 2u);
    ASSERT_NE(result.Find("bob"), nullptr);
    EXPECT_EQ(result.Find("bob")->mPaletteClassUID, 1);
    ASSERT_NE(result.Find("cy"), nullptr);
    EXPECT_EQ(result.Find("cy")->mPaletteClassUID, 5);
}

TEST_F(DialogElementsTest, ItemsWhoseBranchesDependOnEachOtherAnswerHidden)
{
    DialogBranch& a = Add(mResource.mResBranches, 1, 1);
    a.mName = "Alpha";
    DialogBranch& b = Add(mResource.mResBranches, 2, 2);
    b.mName = "Beta";
    DialogItem& first = Add(mResource.mResItems, 1, 3);
    first.mName = "first";
    // Branch names are matched without regard to case. The circle is: first needs Beta, Beta holds
    // second, second needs Alpha, and Alpha holds first.
    first.mDependentVisBranch = "beta";
    a.mItems.Add(1);
    DialogItem& second = Add(mResource.mResItems, 2, 4);
    second.mName = "second";
    second.mDependentVisBranch = "ALPHA";
    b.mItems.Add(2);
    EXPECT_FALSE(first.IsVisible());
    EXPECT_THAT(Texts(), testing::ElementsAre("DialogBase::IsDependentVisBranchVisible Warning: dialog element "
                                              "\"first\" depends on its own visibility through branch \"beta\""));
    // The guard is let go: asking again prints again, and nothing else stays.
    mCapture.Clear();
    EXPECT_FALSE(second.IsVisible());
    EXPECT_EQ(Texts().size(), 1u);

    // Without the cycle the dependent item answers as its branch does.
    mCapture.Clear();
    second.mDependentVisBranch = String();
    EXPECT_TRUE(first.IsVisible());
    // Beta's only item is now in fallback mode and no longer makes the branch visible, so first is
    // hidden although nothing in it changed.
    second.mbFallbackModeOn = true;
    EXPECT_FALSE(first.IsVisible());
    // A branch name that the resource does not hold hides the item as well, and no warning is
    // printed for it.
    first.mDependentVisBranch = "Nowhere";
    EXPECT_FALSE(first.IsVisible());
    EXPECT_THAT(Texts(), testing::IsEmpty());
}

TEST_F(DialogElementsTest, ElementsFindTheirParentAndIdThroughTheirOwner)
{
    DialogItem& item = Add(mResource.mResItems, 6, 20);
    DialogExchange& exchange = Add(mResource.mResExchanges, 4, 21);
    // The parent is named by its mUID of 20, not by its id of 6 in the map.
    exchange.mParentUID = 20;
    EXPECT_EQ(exchange.GetParent(), &item);
    // The id is the key under which the owner holds the element, so it is 4 and not the mUID of
    // 21.
    EXPECT_EQ(exchange.GetID(), 4);
    EXPECT_EQ(item.GetID(), 6);
    EXPECT_EQ(item.GetParent(), nullptr);
    DialogExchange loose;
    // Without an owner there is no map to look in, and the answer is 0.
    EXPECT_EQ(loose.GetID(), 0);
    exchange.mParentUID = 99;
    EXPECT_EQ(exchange.GetParent(), nullptr);
    // Neither has a chore of its own, so neither finds one.
    EXPECT_FALSE(exchange.GetBackgroundChore(true).GetHandleObjectInfo());
    EXPECT_EQ(item.GetDefaultProps().GetObjectName(), "default_dialog_item.prop");
}

// An element without a chore of its own plays its parent's, but never its
// grandparent's; a chore that cannot be loaded counts as none.
TEST_F(DialogElementsTest, ABackgroundChoreFallsBackToTheParentsOwnOnly)
{
    // The two chores are put into the cache so that handles to them can be resolved;
    // "missing_bg.chore" is left out for the case below.
    for (const char* name : {"item_bg.chore", "exchange_bg.chore"})
        mpCache->AddObject<Chore>(String(name), static_cast<Chore*>(GetMetaClassDescription<Chore>()->New()));
    DialogItem& item = Add(mResource.mResItems, 6, 20);
    item.mhBackgroundChore = Handle<Chore>("item_bg.chore");
    DialogExchange& exchange = Add(mResource.mResExchanges, 4, 21);
    exchange.mParentUID = 20;
    DialogLine& line = Add(mResource.mResLines, 2, 22);
    line.mParentUID = 21;

    EXPECT_EQ(exchange.GetBackgroundChore(true).GetObjectName(), "item_bg.chore");
    // The argument decides whether the parent is asked at all; with false only the element's own
    // chore counts.
    EXPECT_FALSE(exchange.GetBackgroundChore(false).GetHandleObjectInfo());
    // One level only: the line's parent has no chore of its own.
    EXPECT_FALSE(line.GetBackgroundChore(true).GetHandleObjectInfo());
    // The exchange now names a chore that cannot be loaded. It falls back to the item's, but the
    // line, whose parent is the exchange, still gets nothing.
    exchange.mhBackgroundChore = Handle<Chore>("missing_bg.chore");
    EXPECT_EQ(exchange.GetBackgroundChore(true).GetObjectName(), "item_bg.chore");
    EXPECT_FALSE(line.GetBackgroundChore(true).GetHandleObjectInfo());
    exchange.mhBackgroundChore = Handle<Chore>("exchange_bg.chore");
    EXPECT_EQ(exchange.GetBackgroundChore(true).GetObjectName(), "exchange_bg.chore");
    EXPECT_EQ(line.GetBackgroundChore(true).GetObjectName(), "exchange_bg.chore");
    // Without a parent id, or with one the resource does not hold, nothing.
    line.mParentUID = 0;
    EXPECT_FALSE(line.GetBackgroundChore(true).GetHandleObjectInfo());
    line.mParentUID = 99;
    EXPECT_FALSE(line.GetBackgroundChore(true).GetHandleObjectInfo());
}

TEST_F(DialogElementsTest, TheLanguageHelpersSayWhenThereIsNoDatabase)
{
    // Turns off the database that SetUp provided. The third argument of each helper is the
    // caller's name, which opens the printed message.
    mWords.mbHasDatabase = false;
    DialogLine line;
    // Failing to store gives -1, the same value that a new proxy holds as its id.
    EXPECT_EQ(line.SetLanguageResourceText(3, "Hello", "DialogLine::SetText"), -1);
    String text("kept");
    line.GetLanguageResourceText(3, text, "DialogLine::GetText");
    EXPECT_EQ(text, "kept");
    EXPECT_THAT(Texts(), testing::ElementsAre("Error in DialogLine::SetText, cannot open game language database",
                                              "Error in DialogLine::GetText, cannot open game language database"));
}

TEST_F(DialogElementsTest, CopyFromTakesTheRuleChoreAndBranchButNotTheIdentity)
{
    DialogItem source(&mResource);
    source.mUID = 5;
    source.mDescriptiveName = "src";
    source.mDependentVisBranch = "Intro";
    source.mhBackgroundChore = Handle<Chore>("bg.chore");
    source.GetRule()->mName = "r";
    DialogItem target;
    target.CopyFrom(source);
    // The target was made without an owner and takes over the source's, while its mUID and
    // descriptive name stay at their defaults.
    EXPECT_EQ(target.GetOwner(), &mResource);
    EXPECT_EQ(target.mUID, 0u);
    EXPECT_EQ(target.mDescriptiveName, "");
    EXPECT_EQ(target.mDependentVisBranch, "Intro");
    EXPECT_EQ(target.mhBackgroundChore.GetObjectName(), "bg.chore");
    ASSERT_TRUE(target.HasRule());
    // The rule is copied and not shared, so a later change to one element's rule leaves the
    // other's alone.
    EXPECT_NE(target.GetRule(), source.GetRule());
    EXPECT_EQ(target.GetRule()->mName, "r");
}

TEST_F(DialogElementsTest, TheSmallRecordsKeepTheirStoredForms)
{
    // A proxy is its id alone, -1 when new; a copy keeps the id.
    LanguageResourceProxy proxy;
    EXPECT_EQ(proxy.mLangID, -1);
    const std::vector<uint8_t> none = Write(proxy);
    // The id is stored as four bytes, and -1 has all its bits set.
    EXPECT_EQ(none, std::vector<uint8_t>(4, 0xFF));
    // Larger than 255, so more than one byte of the stored id has to survive the round trip.
    proxy.mLangID = 260;
    LanguageResourceProxy read;
    EXPECT_EQ(Read(read, Write(proxy)), eMetaOp_Succeed);
    EXPECT_EQ(read.mLangID, 260);
    auto* copy = static_cast<LanguageResourceProxy*>(GetMetaClassDescription<LanguageResourceProxy>()->New());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mLangID, -1);
    GetMetaClassDescription<LanguageResourceProxy>()->CopyConstruct(copy, &proxy);
    EXPECT_EQ(copy->mLangID, 260);
    GetMetaClassDescription<LanguageResourceProxy>()->Delete(copy);

    // An int converts into a playback mode.
    DialogItem::EnumPlaybackMode mode;
    const int three = 3;
    ConvertFromInfo info;
    // The request only points at the number, which therefore has to live until the operation is
    // done; the description tells the operation what type it points at.
    info.mpFromObject = &three;
    info.mpFromObjDescription = GetMetaClassDescription<int>();
    EXPECT_EQ(PerformMetaOperation(&mode, GetMetaClassDescription<DialogItem::EnumPlaybackMode>(), nullptr,
                                   eMetaOpConvertFrom, nullptr, &info),
              eMetaOp_Succeed);
    EXPECT_EQ(mode.mVal, 3);

    // A new exchange element is {0, 0}.
    auto* elem =
        static_cast<DialogExchange::ExchangeElem*>(GetMetaClassDescription<DialogExchange::ExchangeElem>()->New());
    ASSERT_NE(elem, nullptr);
    EXPECT_EQ(elem->mID, 0);
    EXPECT_EQ(elem->mType, 0);
    GetMetaClassDescription<DialogExchange::ExchangeElem>()->Delete(elem);

    // Style-guide handles blend through a computed value of their own.
    ComputedValueBase* computed = CreateComputedValue(GetMetaClassDescription<Handle<StyleGuide>>());
    ASSERT_NE(computed, nullptr);
    // The caller owns the value it was given.
    delete computed;

    // Per-actor overrides by value: setting without a value stores a default
    // reference.
    Map<String, StyleGuideRef> overrides;
    StyleGuideRef reference;
    reference.mPaletteClassUID = 8;
    const String bob("bob");
    // Key and value are passed by address, which is why the key needs a named String. The entry is
    // found under that key afterwards.
    overrides.SetElement(0, &bob, &reference, nullptr);
    ASSERT_NE(overrides.Find("bob"), nullptr);
    EXPECT_EQ(overrides.Find("bob")->mPaletteClassUID, 8);
    // A null value does not remove the entry: the 8 set before is replaced by the default class of
    // -1, and the key stays.
    overrides.SetElement(0, &bob, nullptr, nullptr);
    EXPECT_EQ(overrides.Find("bob")->mPaletteClassUID, -1);
    EXPECT_EQ(overrides.Find("ann"), nullptr);
}

} // namespace
} // namespace dialog_test
