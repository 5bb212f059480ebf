/*
 * Tests the editing and batch operations of DialogResource: naming and pasting, then work on
 * language ids across a whole resource, export of line texts and scans over a folder of files. A
 * case builds a small tree with the creators, gives its proxies language ids and plants the
 * matching words with Words. The operations then read those words through the localization seams,
 * so what the fake database holds at that moment affects the result. Messages are caught by the
 * base fixture and compared as text. The helper Speak ties a new line to an id, whether or not
 * words exist for it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/resource/DialogResource.h"
#include "dialog/tests/DialogWordsSupport.h"
#include "meta/MetaStream.h"

namespace dialog_test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

std::vector<int> Ids(const DCArray<int>& list)
{
    return std::vector<int>(list.begin(), list.end());
}

class DialogResourceToolsTest : public DialogWordsTest {
protected:
    void SetUp() override
    {
        DialogWordsTest::SetUp();
        // The export rows carry this name in their second column.
        mResource.mName = "talk.dlg";
    }

    // A line of `exchange` speaking language resource `id`.
    static Ptr<DialogLine> Speak(const Ptr<DialogExchange>& exchange, int id)
    {
        Ptr<DialogLine> line = exchange->AddLine();
        line->mLangResProxy.mLangID = id;
        return line;
    }

    // Planting an id a second time replaces its words, which is how a case changes the database
    // halfway through.
    void Words(int id, const char* speaker, const char* text) { mWords.mLines[id] = FakeWords::Line{speaker, text}; }

    DialogResource mResource;
};

// Acceptance 4: names from the bases over the existing names; pasted solo
// items and texts keep their names when the postfix preferences are off.
TEST_F(DialogResourceToolsTest, CreatorsAndPasteNameTheirElements)
{
    Ptr<DialogItem> item;
    mResource.AddSoloItem(&item);
    EXPECT_EQ(item->mName, "item 1");
    Ptr<DialogText> text;
    mResource.AddText(&text);
    EXPECT_EQ(text->mName, "text 1");
    text->mName = "Sign";
    text->mLangResProxy.mLangID = 7;
    EXPECT_THAT(std::vector<int>(mResource.mTexts.begin(), mResource.mTexts.end()), ElementsAre(text->GetID()));

    Ptr<DialogDialog> intro;
    mResource.AddDialog(&intro);
    intro->mName = "Intro";
    // A dialog made by AddDialog already has a branch, so index 0 is valid at once.
    intro->GetBranch(0)->AddItem()->AddExchange();
    Ptr<DialogDialog> other;
    mResource.AddDialog(&other);
    other->mName = "Intro1";
    DialogResource elsewhere;
    // The target resource holds no dialogs, so the name is free and stays unchanged. The exchange
    // counted next shows that the paste brought the children along.
    Ptr<DialogDialog> pasted = elsewhere.PasteDialog(*intro);
    EXPECT_EQ(pasted->mName, "Intro");
    EXPECT_EQ(elsewhere.mResExchanges.size(), 1u);
    // Here "Intro" and "Intro1" are both taken, so the first free number is 2.
    pasted = mResource.PasteDialog(*intro);
    EXPECT_EQ(pasted->mName, "Intro2");
    EXPECT_EQ(mResource.mDialogs.GetSize(), 3);
    EXPECT_NE(pasted->GetBranch(0).get(), intro->GetBranch(0).get());

    // The postfix is added to the full old name: "item 1" followed by 1 gives "item 11", not "item
    // 2".
    EXPECT_EQ(mResource.PasteSoloItem(item)->mName, "item 11");
    Ptr<DialogText> sign = mResource.PasteText(text);
    EXPECT_EQ(sign->mName, "Sign1");
    EXPECT_EQ(sign->mLangResProxy.mLangID, 7);
    // With these preferences off the pasted elements keep their names, even though the resource
    // then holds two of the same name.
    mpPrefs->SetKeyValue(Symbol("Dialog - Postfix Solo Items"), false, true);
    mpPrefs->SetKeyValue(Symbol("Dialog - Postfix Text Items"), false, true);
    EXPECT_EQ(mResource.PasteSoloItem(item)->mName, "item 1");
    EXPECT_EQ(mResource.PasteText(text)->mName, "Sign");
    // The original and two pastes make three, for the solo items and the texts alike.
    EXPECT_EQ(mResource.mSoloItems.GetSize(), 3);
    EXPECT_EQ(mResource.mTexts.GetSize(), 3);
    // Pasting an empty pointer is allowed and answers with an empty pointer.
    EXPECT_EQ(mResource.PasteText(Ptr<DialogText>()).get(), nullptr);
}

// Acceptance 5: replacing an id changes every proxy holding it; counting an
// id used by a line and a display text answers two.
TEST_F(DialogResourceToolsTest, ReplacingAndCountingLanguageIds)
{
    Words(5, "keeper", "Hello.");
    Words(9, "keeper", "Hello again.");
    Ptr<DialogItem> item;
    mResource.AddSoloItem(&item);
    item->mDispTextProxy.mLangID = 5;
    Ptr<DialogExchange> exchange = item->AddExchange();
    exchange->mDispTextProxy.mLangID = 5;
    Ptr<DialogLine> line = Speak(exchange, 5);
    Ptr<DialogLine> kept = Speak(exchange, 6);
    Ptr<DialogText> text;
    mResource.AddText(&text);
    text->mLangResProxy.mLangID = 5;
    // The four uses are the item's display text, the exchange's display text, one line and the
    // free text. The other line holds 6 and does not count.
    EXPECT_EQ(mResource.CountLanguageResourceIDUses(5), 4);
    item->mDispTextProxy.mLangID = 6;
    text->mLangResProxy.mLangID = 6;
    EXPECT_EQ(mResource.CountLanguageResourceIDUses(5), 2);

    // Just the exchange's display text and its first line still hold 5. Proxies with 6 must come
    // through unchanged.
    mResource.ReplaceLanguageResourceID(5, 9);
    EXPECT_EQ(exchange->mDispTextProxy.mLangID, 9);
    EXPECT_EQ(line->mLangResProxy.mLangID, 9);
    EXPECT_EQ(kept->mLangResProxy.mLangID, 6);
    EXPECT_EQ(mResource.CountLanguageResourceIDUses(9), 2);
    EXPECT_EQ(mResource.CountLanguageResourceIDUses(5), 0);
    // The second replacement reaches the kinds of proxy that the first had no match in: an item's
    // display text and a free text.
    mResource.ReplaceLanguageResourceID(6, 5);
    EXPECT_EQ(item->mDispTextProxy.mLangID, 5);
    EXPECT_EQ(text->mLangResProxy.mLangID, 5);

    DCArray<int> ids;
    mResource.CollectAllLanguageResourceIDs(ids, false);
    // Five proxies now hold two different ids, and each id is reported once, in the order it is
    // first met. The item's own display text comes first with 5, then the exchange brings 9.
    EXPECT_THAT(Ids(ids), ElementsAre(5, 9));
    ids.Clear();
    // Lines report theirs whatever the flags say.
    mResource.CollectAllLanguageResourceIDs(ids, true);
    // With the flag set the item's 5 no longer leads. The two lines hold 9 and 5 in that order,
    // which gives this result.
    EXPECT_THAT(Ids(ids), ElementsAre(9, 5));
}

// Refreshing reads each held line again from the game database; a line the
// database no longer holds keeps its cached words.
TEST_F(DialogResourceToolsTest, RefreshingReadsTheHeldLinesAgain)
{
    // A refresh needs a database to read from, so the fake has to report one and supply a record
    // for it.
    mWords.mbHasDatabase = true;
    mWords.mDatabaseRecord = mpEngine->mObjCache.AddObject<PropertySet>("game.langdb", New<PropertySet>());
    Words(5, "keeper", "Hello.");
    Words(6, "keeper", "Welcome.");
    Ptr<DialogItem> item;
    mResource.AddSoloItem(&item);
    item->mDispTextProxy.mLangID = 6;
    Ptr<DialogExchange> exchange = item->AddExchange();
    Ptr<DialogLine> line = Speak(exchange, 5);
    // Setting a language id does not fetch any words. Until the refresh the proxy has nothing
    // cached and reads as empty.
    EXPECT_EQ(line->mLangResProxy.GetText(false), "");

    mResource.RefreshAllLanguageResources();
    EXPECT_EQ(line->mLangResProxy.GetText(false), "Hello.");
    EXPECT_EQ(item->mDispTextProxy.GetText(false), "Welcome.");

    // One line gets new words and the other disappears, so a single refresh shows both outcomes.
    Words(5, "keeper", "Hello again.");
    mWords.mLines.erase(6);
    mCapture.Clear();
    mResource.RefreshAllLanguageResources();
    EXPECT_EQ(line->mLangResProxy.GetText(false), "Hello again.");
    EXPECT_EQ(item->mDispTextProxy.GetText(false), "Welcome.");
    // A line that is gone from the database is passed over in silence here, whereas sharing warns
    // about it.
    EXPECT_THAT(Texts(), ElementsAre());
}

// Acceptance 5: sharing with a database flags the ids it holds and warns of
// the others; without a database it says so and answers false.
TEST_F(DialogResourceToolsTest, SharingAllLanguageResources)
{
    Words(5, "keeper", "Hello.");
    Ptr<DialogItem> item;
    mResource.AddSoloItem(&item);
    Ptr<DialogExchange> exchange = item->AddExchange();
    Speak(exchange, 5);
    Speak(exchange, 8);
    // A line the database lacks is no id of the resource; one it drops
    // between the walk and the sharing is warned about.
    mWords.mLines[8] = FakeWords::Line{"keeper", "Gone soon."};
    struct Dropping : FakeWords {
        bool GetLanguageResource(int id, String& prefix, String& text, bool& shared) override
        {
            // The first question about id 8 raises the counter to 1 and is answered from the
            // planted words. The second raises it to 2 and is refused, so the line vanishes after
            // the walk has collected its id.
            if (id == 8 && ++mAsked > 1)
                return false;
            return FakeWords::GetLanguageResource(id, prefix, text, shared);
        }
        int mAsked = 0;
    } words;
    // The words are copied because this object replaces the fixture's fake as the database, and it
    // must start with the same lines.
    words.mLines = mWords.mLines;
    words.mbHasDatabase = true;
    words.mDatabaseRecord = mpEngine->mObjCache.AddObject<PropertySet>("game.langdb", New<PropertySet>());
    {
        // Both seams are pointed at one object, so the ids it is asked to share are judged against
        // the same words it serves. The inner scope puts the former seams back before the checks
        // that follow.
        ScopedSeam<LocalizationSeam> useWords(&words);
        ScopedSeam<DialogLocalizationSeam> useShare(&words);
        mCapture.Clear();
        // An id that cannot be shared costs a warning but does not make the whole call fail.
        EXPECT_TRUE(mResource.ShareAllLanguageResources());
    }
    EXPECT_THAT(words.mSharedIds, ElementsAre(5));
    EXPECT_THAT(Texts(), ElementsAre("Warning, bad Language Resource ID: 8 found in ShareAllLanguageResources"));
    EXPECT_EQ(mCapture.Lines()[0].channel, "");

    // The stand-in has no database.
    LocalizationSeam standIn;
    ScopedSeam<LocalizationSeam> useStandIn(&standIn);
    mCapture.Clear();
    EXPECT_FALSE(mResource.ShareAllLanguageResources());
    EXPECT_THAT(Texts(), ElementsAre("DialogResource::ShareAllLanguageResources Error, unable to open language "
                                     "database"));
}

// Acceptance 6: the export numbers the non-empty texts across the dialogs
// (enter items, items, exit items per branch) and then the solo items.
TEST_F(DialogResourceToolsTest, ExportLineTextsNumbersInTheTreesOrder)
{
    Words(1, "keeper", "Enter.");
    Words(2, "keeper", "Item.");
    Words(3, "keeper", "Exit.");
    Words(4, "stranger", "Not an actor.");
    Words(5, "keeper", "Second dialog.");
    Words(6, "guard", "Solo.");
    Ptr<DialogDialog> first;
    mResource.AddDialog(&first);
    Ptr<DialogBranch> branch = first->GetBranch(0);
    // Listed out of order on purpose: exit and items before enter.
    Speak(branch->AddExitItem()->AddExchange(), 3);
    Ptr<DialogExchange> items = branch->AddItem()->AddExchange();
    Speak(items, 2);
    Speak(items, 4);
    Speak(branch->AddEnterItem()->AddExchange(), 1);
    Ptr<DialogItem> solo;
    mResource.AddSoloItem(&solo);
    Speak(solo->AddExchange(), 6);
    Ptr<DialogDialog> second;
    mResource.AddDialog(&second);
    // This dialog is added after the solo item, yet its line is exported before the solo item's,
    // because the dialogs are walked first.
    Speak(second->GetBranch(0)->AddItem()->AddExchange(), 5);

    // The flags are passed by pointer, and a null pointer further down means that nothing is
    // filtered.
    const uint32_t onlyActors = DialogLine::eExportOnlyActors;
    DCArray<String> rows;
    mResource.ExportLineTexts(rows, &onlyActors);
    std::vector<std::string> texts;
    for (const String& row : rows)
        texts.push_back(row.ToStdString());
    EXPECT_THAT(texts,
                ElementsAre("1\ttalk.dlg\tkeeper\tEnter.\t000010\tfalse", "2\ttalk.dlg\tkeeper\tItem.\t000020\tfalse",
                            "3\ttalk.dlg\tkeeper\tExit.\t000030\tfalse",
                            "5\ttalk.dlg\tkeeper\tSecond dialog.\t000040\tfalse",
                            "6\ttalk.dlg\tguard\tSolo.\t000050\tfalse"));
    rows.Clear();
    mResource.ExportLineTexts(rows, nullptr);
    // Without the filter the stranger's line joins the five others.
    EXPECT_EQ(rows.GetSize(), 6);

    Set<String> chores;
    items->mhChore = Handle<Chore>(String("talk.chore"));
    mResource.CollectChoreNames(chores);
    EXPECT_THAT(chores, ElementsAre(String("talk.chore")));
    // The second "b" stays, since a single match is replaced. A pattern that does not occur
    // returns the string unchanged.
    EXPECT_EQ(DialogResource::ReplaceFirst("a-b-b", "b", "c"), "a-c-b");
    EXPECT_EQ(DialogResource::ReplaceFirst("abc", "x", "y"), "abc");
}

// Acceptance 6: a scan over the folder's "dlg" files collects the ids of the
// ones that load and skips the damaged one.
TEST_F(DialogResourceToolsTest, AScanSkipsADamagedFile)
{
    Words(11, "keeper", "One.");
    Words(12, "keeper", "Two.");
    Words(21, "guard", "Three.");
    // Builds a separate resource for each file, with one solo item whose exchange speaks the given
    // ids. ASSERT_TRUE below needs the lambda to return nothing.
    const auto write = [&](const char* name, std::vector<int> lines) {
        DialogResource resource;
        Ptr<DialogItem> item;
        resource.AddSoloItem(&item);
        Ptr<DialogExchange> exchange = item->AddExchange();
        for (int id : lines)
            Speak(exchange, id);
        ASSERT_TRUE(
            MetaStream::WriteObjectFile(FolderFile(name), &resource, GetMetaClassDescription<DialogResource>()));
    };
    write("first.dlg", {11, 12});
    // The extension is in capitals to show that the scan ignores case, and id 12 is repeated to
    // give the two files an id in common.
    write("second.DLG", {12, 21});
    mDir.WriteFile("broken.dlg", "not a dialog resource at all");
    // Has a wrong extension, so the scan must not pick it up.
    mDir.WriteFile("notes.txt", "12");

    DCArray<int> ids;
    DialogResource::CollectLanguageResourceIDsInAllResources(ids, false);
    // Id 12 is held by both files but appears once. The matcher leaves the order open because it
    // depends on the order in which the files are visited.
    EXPECT_THAT(Ids(ids), UnorderedElementsAre(11, 12, 21));
    Map<int, int> counts;
    DialogResource::CountLanguageResourceRefsInAllResources(counts);
    // The counts add up over the files, one use of 12 in each.
    EXPECT_EQ(counts[12], 2);
    EXPECT_EQ(counts[11], 1);
    Map<String, DArray<int>> byFile;
    // Planted under a file that the scan will visit. The list must end as 11 and 12, which shows
    // that old content is replaced and not extended.
    byFile[String("first.dlg")].Add(99);
    DialogResource::CollectLanguageResourceIDsPerResource(byFile, false);
    // There are entries for the two files that load; the damaged one gets none, not even an empty
    // list.
    EXPECT_EQ(byFile.size(), 2u);
    ASSERT_TRUE(byFile.Find(String("first.dlg")));
    const DArray<int>& first = *byFile.Find(String("first.dlg"));
    EXPECT_THAT(std::vector<int>(first.begin(), first.end()), ElementsAre(11, 12));
}

} // namespace
} // namespace dialog_test
