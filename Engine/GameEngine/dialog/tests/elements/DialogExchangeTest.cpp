/*
 * Tests of how a dialog exchange keeps its lines and notes in order and turns the lines into a
 * timed chore. Each test starts with one exchange inside a solo item; lines get their words from a
 * fake word table keyed by language id, so that table and the id on the line must agree. The chore
 * tests then save an empty chore, point the exchange at it, generate, and read back the resource
 * names, starts and agents. Random gaps are pinned by seeding the generator or checked as a range,
 * and warnings are read from the captured console.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/RandomNumbers.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/tests/DialogWordsSupport.h"
#include "dlg/notes/Note.h"
#include "meta/MetaStream.h"

namespace dialog_test {
namespace {

using testing::ElementsAre;
using Elem = DialogExchange::ExchangeElem;

// Flattens the entry list into (id, type) pairs, so that one ElementsAre checks order, ids and
// types together. The tests expect type 1 for a line and type 2 for a note.
std::vector<std::pair<int, int>> Entries(const DialogExchange& exchange)
{
    std::vector<std::pair<int, int>> out;
    for (const Elem& elem : exchange.mElems)
        out.emplace_back(elem.mID, elem.mType);
    return out;
}

// Gives each test a resource with one solo item and one exchange in it. The exchange is made
// through the item, so its lines are registered in mResource, where the tests look for them by id.
class DialogExchangeTest : public DialogWordsTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, since the resource and item below are made in the
        // environment it prepares.
        DialogWordsTest::SetUp();
        mResource.mName = "talk.dlg";
        Ptr<DialogItem> item;
        mResource.NewSoloItem(&item, "greeting");
        mpExchange = item->AddExchange();
    }

    // A line of the exchange with words of its own under `id`.
    Ptr<DialogLine> Line(int id, const char* speaker, const char* text, float length = 2.0f)
    {
        // The words are stored under the id before the line points at it. Using an id twice
        // overwrites the earlier words, so lines sharing an id also share speaker, text and
        // length.
        mWords.mLines[id] = FakeWords::Line{speaker, text, length};
        Ptr<DialogLine> line = mpExchange->AddLine();
        line->mLangResProxy.mLangID = id;
        return line;
    }

    // An empty chore file for the exchange, loaded.
    Chore* UseChore(const char* name = "talk.chore")
    {
        // The chore goes through a file because the generator saves its result, and a test can
        // then read that file again. The write is checked with EXPECT, as the fatal ASSERT macros
        // cannot be used in a function that returns a value.
        Chore empty;
        EXPECT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &empty, GetMetaClassDescription<Chore>()));
        mpExchange->mhChore = Handle<Chore>(String(name));
        return mpExchange->mhChore.GetObject();
    }

    // Each voice resource's name and start.
    static std::vector<std::pair<std::string, float>> Starts(const Chore& chore)
    {
        // Resources come out in chore order, which the tests compare with the order of the lines.
        // A resource without blocks gives -1, a value no placed line has, so it cannot pass for a
        // start at zero.
        std::vector<std::pair<std::string, float>> out;
        for (int i = 0; i < chore.GetResourceCount(); ++i) {
            const Ptr<ChoreResource> resource = chore.GetResource(i);
            out.emplace_back(resource->mResName.ToStdString(),
                             resource->mBlocks.GetSize() ? resource->mBlocks[0].mStartTime : -1.0f);
        }
        return out;
    }

    // The gap the generator draws next after Seed(seed).
    static float Gap(uint32_t seed)
    {
        // Seeds, draws once to work out the gap, then seeds again so that the code under test
        // draws the same number. This holds only if the gap is the first draw after the call. With
        // a draw from 0 to kMax the result lies between 0.25 and 0.35.
        RandomNumbers::Seed(seed);
        const float gap = 0.25f + 0.1f * float(RandomNumbers::Draw()) / float(RandomNumbers::kMax);
        RandomNumbers::Seed(seed);
        return gap;
    }

    // Declared before the exchange pointer, so it is destroyed after that pointer is released.
    DialogResource mResource;
    Ptr<DialogExchange> mpExchange;
};

// Acceptance 1: the index-th line skips notes and counts are of lines only.
TEST_F(DialogExchangeTest, LinesAndNotesAreEntriesInOrderAndLineIndexesSkipNotes)
{
    Ptr<DialogLine> first = Line(5, "keeper", "One.");
    Ptr<Note> note = mpExchange->AddNote();
    Ptr<DialogLine> second = Line(9, "keeper", "Two.");
    // The ids are read now because the checks after removal look the lines up by id.
    const int firstId = first->GetID();
    const int secondId = second->GetID();
    EXPECT_THAT(Entries(*mpExchange),
                ElementsAre(std::pair(firstId, 1), std::pair(note->miUniqueID, 2), std::pair(secondId, 1)));
    EXPECT_EQ(mpExchange->GetNumLines(), 2);
    // The entries are line, note, line, so line index 1 is the third entry. Index 2 would be that
    // entry's place in the whole list, but as a line index it is one past the end and gives null,
    // as does -1.
    EXPECT_EQ(mpExchange->GetLine(1).get(), second.get());
    EXPECT_EQ(mpExchange->GetLine(2).get(), nullptr);
    EXPECT_EQ(mpExchange->GetLine(-1).get(), nullptr);
    DArray<int> ids;
    // Asks for the type 2 entries, so just the note's id comes back although two lines surround
    // it.
    mpExchange->GetElemIDsOfType(2, ids);
    EXPECT_THAT(std::vector<int>(ids.begin(), ids.end()), ElementsAre(note->miUniqueID));
    EXPECT_TRUE(mpExchange->ContainsLineID(secondId));
    EXPECT_FALSE(mpExchange->ContainsLineID(note->miUniqueID + 100));
    EXPECT_EQ(second->mParentUID, mpExchange->mUID);

    // The name: the display text, else the first line's words.
    EXPECT_EQ(mpExchange->GetName(false), "One.");
    // Until here the exchange has no display text and takes its name from the first line, "One.";
    // once the display text points at id 70, those words win over the line's.
    mWords.mLines[70] = FakeWords::Line{"", "Greeting"};
    mpExchange->mDispTextProxy.mLangID = 70;
    EXPECT_EQ(mpExchange->GetName(true), "Greeting");

    // Removing by index and from the end; each line leaves the resource.
    mpExchange->RemoveLineAt(0);
    // Taking a line out of the exchange must also drop it from the resource, or the resource would
    // keep a line that no exchange lists.
    EXPECT_EQ(mResource.GetResLine(firstId).get(), nullptr);
    EXPECT_THAT(Entries(*mpExchange), ElementsAre(std::pair(note->miUniqueID, 2), std::pair(secondId, 1)));
    // The note now stands before the remaining line, so this removes the last entry of its type
    // and not the last entry of the list. The second call finds no note and answers false, with
    // the line untouched.
    EXPECT_TRUE(mpExchange->RemoveLastNote());
    EXPECT_FALSE(mpExchange->RemoveLastNote());
    EXPECT_EQ(mpExchange->mNotes.GetNumNotes(), 0);
    EXPECT_TRUE(mpExchange->RemoveLastLine());
    EXPECT_FALSE(mpExchange->RemoveLastLine());
    EXPECT_TRUE(mResource.mResLines.empty());
}

// Acceptance 1: RemoveChildren takes the lines out of the resource and
// deletes the notes; CopyFrom makes new lines and keeps the note ids;
// TakeEntriesFrom moves them.
TEST_F(DialogExchangeTest, RemoveChildrenCopyFromAndTakeEntriesFrom)
{
    Line(5, "keeper", "One.");
    // Only the id is kept: the test follows the note from one exchange to the next by it.
    const int noteId = mpExchange->AddNote()->miUniqueID;
    Line(9, "guard", "Two.");
    mpExchange->mBranchLink = "end";

    Ptr<DialogExchange> copy;
    // Passing a source makes the new exchange a copy. Its entries keep their order, but each line
    // is a new object with a new id, because both sets of lines live in the one resource. The note
    // can keep its id, as each exchange has its own mNotes.
    mResource.NewExchange(mpExchange, &copy);
    ASSERT_EQ(copy->mElems.GetSize(), 3);
    EXPECT_EQ(copy->mElems[1].mID, noteId);
    EXPECT_EQ(copy->mElems[1].mType, 2);
    EXPECT_TRUE(copy->mNotes.HasNote(noteId));
    EXPECT_NE(copy->mElems[0].mID, mpExchange->mElems[0].mID);
    EXPECT_NE(copy->mElems[2].mID, mpExchange->mElems[2].mID);
    EXPECT_EQ(copy->GetLine(1)->mLangResProxy.mLangID, 9);
    EXPECT_EQ(copy->mBranchLink, "end");
    EXPECT_EQ(copy->GetCachedID(), mResource.FindExchangeID(copy.get()));
    // Two source lines and two copied ones make 4.
    EXPECT_EQ(mResource.mResLines.size(), 4u);

    Ptr<DialogExchange> taker;
    // A null source gives an exchange with no lines of its own, so the two counted after the take
    // are the ones from the copy.
    mResource.NewExchange(Ptr<DialogExchange>(), &taker);
    taker->TakeEntriesFrom(*copy);
    EXPECT_EQ(copy->mElems.GetSize(), 0);
    EXPECT_EQ(copy->mNotes.GetNumNotes(), 0);
    ASSERT_EQ(taker->GetNumLines(), 2);
    EXPECT_EQ(taker->GetLine(0)->mLangResProxy.mLangID, 5);
    EXPECT_TRUE(taker->mNotes.HasNote(noteId));
    // Still 4: taking hands over the existing lines and leaves the copy empty, where copying would
    // have made 6.
    EXPECT_EQ(mResource.mResLines.size(), 4u);

    taker->RemoveChildren();
    EXPECT_EQ(taker->mElems.GetSize(), 0);
    EXPECT_EQ(taker->mNotes.GetNumNotes(), 0);
    // The taker's two lines are gone from the resource, and the source exchange's two remain,
    // which shows that the copy never shared lines with it.
    EXPECT_EQ(mResource.mResLines.size(), 2u);
}

// Counting adds up each reference to an id, while collecting lists an id once however often it is
// used.
TEST_F(DialogExchangeTest, LanguageIdsOfTheDisplayTextAndTheLines)
{
    Line(5, "keeper", "One.");
    Line(5, "keeper", "One again.");
    mpExchange->mDispTextProxy.mLangID = 5;
    Map<int, int> counts;
    mpExchange->CountLanguageResourceRefs(counts, false, true);
    // Two lines and the display text all use id 5, which makes 3.
    EXPECT_EQ(counts[5], 3);
    counts.clear();
    // With the first flag true and the second false, none of these three references is counted.
    mpExchange->CountLanguageResourceRefs(counts, true, false);
    EXPECT_TRUE(counts.empty());
    DCArray<int> ids;
    mpExchange->CollectLanguageResourceIDs(ids, false, false);
    EXPECT_EQ(ids.GetSize(), 1);
}

// Acceptance 2: the first line at zero, a random gap after each line without
// pauses, and the chore saved.
TEST_F(DialogExchangeTest, LinesWithoutPausesFollowEachOtherAfterARandomGap)
{
    Line(1, "keeper", "Welcome.", 2.0f);
    Line(2, "keeper", "Come in.", 3.0f);
    UseChore();
    // Comes after the chore is set up and directly before generating, so that no other draw can
    // shift the random sequence the expected gap depends on.
    const float gap = Gap(77);
    mpExchange->GenerateChoreContents(nullptr);
    Chore* chore = mpExchange->mhChore.GetObject();
    ASSERT_NE(chore, nullptr);
    const auto starts = Starts(*chore);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], std::pair(std::string("1.langres"), 0.0f));
    EXPECT_EQ(starts[1].first, "2.langres");
    // The first line lasts 2 seconds, so the second starts at 2 plus the gap, somewhere from 2.25
    // to 2.35.
    EXPECT_FLOAT_EQ(starts[1].second, 2.0f + gap);
    EXPECT_GE(starts[1].second, 2.25f);
    EXPECT_LE(starts[1].second, 2.35f);
    EXPECT_EQ(chore->GetResource(1)->mResLength, 3.0f);
    // The chore ends with its last line: 2 seconds, the gap, then 3 seconds. No gap is added after
    // the final line.
    EXPECT_FLOAT_EQ(chore->mLength, 5.0f + gap);

    // What was saved reads back the same.
    mpEngine->mObjCache.FlushCachedObject(mpExchange->mhChore.GetHandleObjectInfo());
    const Handle<Chore> again(String("talk.chore"));
    ASSERT_NE(again.GetObject(), nullptr);
    EXPECT_EQ(Starts(*again.GetObject()), starts);
}

// Acceptance 2: pauses at the start of a line delay it exactly, pauses
// inside a line delay the next; a pause without a length takes the
// preference, or 1 without it.
TEST_F(DialogExchangeTest, PauseDirectionsPlaceLinesExactly)
{
    // In the first case the second line starts at 2 + 2 = 4, with no random gap added to the
    // pause. A bare pause lasts 1, giving 3, or the preferred 0.5, giving 2.5. In the last case
    // the second line starts at 2 + 1 = 3, and the third at 3 + 2 + 0.25 + 0.5 = 5.75, so a
    // closing pause and the next line's opening pause add up.
    struct Case {
        const char* name;
        const char* second;
        const char* third;
        bool preference;
        float secondStart;
        // Above zero this is an exact time and below zero a random gap. Zero means measured from
        // the second line: its start plus its 2 seconds plus the inner pause of 1.5, needed
        // because that start is itself random.
        float thirdStart;
    };
    // Every line lasts 2 seconds; a start of -1 is one after a random gap.
    const Case cases[] = {
        {"pause at the start", "{pause 2} Come in.", "Sit.", false, 4.0f, -1.0f},
        {"pause inside", "Come {pause 1.5} in.", "Sit.", false, -1.0f, 0.0f},
        {"default length", "{pause} Come in.", "Sit.", false, 3.0f, -1.0f},
        {"preferred length", "{pause} Come in.", "Sit.", true, 2.5f, -1.0f},
        {"both ends", "{pause 1} Come in. {pause 0.25}", "{pause 0.5} Sit.", false, 3.0f, 5.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The exchange is shared by all the cases, so the lines of the previous one must go first
        // or the count of three would fail.
        mpExchange->RemoveChildren();
        Line(1, "keeper", "Welcome.");
        Line(2, "keeper", c.second);
        Line(3, "keeper", c.third);
        // The key is removed when a case does not want it, since a value set by an earlier case
        // would otherwise still be there.
        if (c.preference)
            mpPrefs->SetKeyValue<float>(Symbol("Acting-Command Pause Default Length"), 0.5f, true);
        else
            mpPrefs->RemoveKey(Symbol("Acting-Command Pause Default Length"));
        UseChore();
        RandomNumbers::Seed(5);
        mpExchange->GenerateChoreContents(nullptr);
        const auto starts = Starts(*mpExchange->mhChore.GetObject());
        ASSERT_EQ(starts.size(), 3u);
        EXPECT_EQ(starts[0].second, 0.0f);
        if (c.secondStart >= 0.0f)
            EXPECT_FLOAT_EQ(starts[1].second, c.secondStart);
        else {
            // The first line ends at 2 and the gap adds 0.25 to 0.35.
            EXPECT_GE(starts[1].second, 2.25f);
            EXPECT_LE(starts[1].second, 2.35f);
        }
        if (c.thirdStart > 0.0f)
            EXPECT_FLOAT_EQ(starts[2].second, c.thirdStart);
        else if (c.thirdStart == 0.0f)
            EXPECT_FLOAT_EQ(starts[2].second, starts[1].second + 2.0f + 1.5f);
        else {
            // Compared as a difference, because the second line's start varies from case to case:
            // 2 seconds of speech plus a gap of 0.25 to 0.35.
            EXPECT_GE(starts[2].second - starts[1].second, 2.25f);
            EXPECT_LE(starts[2].second - starts[1].second, 2.35f);
        }
    }
}

// Acceptance 3: speakers to agents through the actor map, one agent each,
// an unmapped speaker warned about and used as its agent; the speaker's
// style guide loaded once.
TEST_F(DialogExchangeTest, SpeakersBecomeAgentsAndAStyleGuideLoadsOnce)
{
    // "KEEPER" here and "keeper" below must end up on the same agent, so finding the agent must
    // not depend on case.
    Line(1, "KEEPER", "Welcome.");
    Line(2, "stranger", "Hello.");
    Line(3, "sfx", "{pause 3} *creak*");
    Line(4, "keeper", "Come in.");
    Map<String, StyleGuideRef> overrides, cache;
    DCArray<DialogExchange::LineInfo> infos;
    mCapture.Clear();
    mpExchange->CollectLineInfos(overrides, cache, infos);
    // Four lines give three infos: the "sfx" line gets none, so index 2 is the fourth line and
    // info indexes are not line indexes.
    ASSERT_EQ(infos.GetSize(), 3);
    EXPECT_EQ(infos[0].mAgentName, "Keeper_Agent");
    EXPECT_EQ(infos[1].mAgentName, "stranger");
    EXPECT_EQ(infos[2].mAgentName, "Keeper_Agent");
    // Keeper speaks twice but leaves one cache entry, and both infos share one reference. The
    // stranger has no guide, and the failed search leaves no entry behind.
    EXPECT_EQ(cache.size(), 1u);
    ASSERT_NE(infos[0].mpStyleGuideRef, nullptr);
    EXPECT_EQ(infos[0].mpStyleGuideRef, infos[2].mpStyleGuideRef);
    EXPECT_EQ(infos[1].mpStyleGuideRef, nullptr);
    EXPECT_THAT(Texts(), testing::Contains("Warning: no actor to agent map set up for agent \"stranger\""));
    EXPECT_THAT(Texts(), testing::Contains("DialogExchange::GenerateChoreContents: Error, Unable to locate style "
                                           "guide for actor stranger."));

    // A given override is used instead of loading.
    Map<String, StyleGuideRef> given;
    // The key decides who gets the guide: "stranger" is given keeper's here.
    given[String("stranger")].mhStyleGuide = Handle<StyleGuide>(String("keeper.style"));
    DCArray<DialogExchange::LineInfo> again;
    Map<String, StyleGuideRef> fresh;
    mpExchange->CollectLineInfos(given, fresh, again);
    // The info points at the entry in the caller's own map and not at a copy, so that map must
    // outlive the infos.
    EXPECT_EQ(again[1].mpStyleGuideRef, given.Find(String("stranger")));

    UseChore();
    mpExchange->GenerateChoreContents(nullptr);
    Chore* chore = mpExchange->mhChore.GetObject();
    ASSERT_EQ(chore->GetAgentCount(), 2);
    EXPECT_EQ(chore->GetAgent(0)->mAgentName, "Keeper_Agent");
    EXPECT_EQ(chore->GetAgent(1)->mAgentName, "stranger");
    // Resource indexes follow the placed lines: 0 and 2 are keeper's, 1 is the stranger's. The
    // "sfx" line takes no index.
    EXPECT_THAT(std::vector<int>(chore->GetAgent(0)->mResources.begin(), chore->GetAgent(0)->mResources.end()),
                ElementsAre(0, 2));
    EXPECT_EQ(chore->GetAgent(0)->mAABinding.mActorName, Symbol("keeper"));
    EXPECT_EQ(chore->GetAgent(1)->mAABinding.mActorName, Symbol("stranger"));
}

// Acceptance 3: an agent bound to one actor that speaks another's line keeps
// the first, with one warning.
TEST_F(DialogExchangeTest, AnAgentBoundToOneActorKeepsItWithAWarning)
{
    mpEngine->mObjCache.FindObject("actors.aam");
    // The mapper is changed in the object cache, so the generator sees the extra actor without a
    // new file. The cast relies on "actors.aam" holding an ActorAgentMapper.
    auto* actors = static_cast<ActorAgentMapper*>(mpEngine->mObjCache.FindObject("actors.aam")->mpObject);
    // Two actors now lead to "Keeper_Agent", which is the clash this test needs.
    actors->mActorAgentMap.SetKeyValue<String>(Symbol("double"), String("Keeper_Agent"), true);
    Line(1, "keeper", "Welcome.");
    Line(2, "double", "Welcome again.");
    Line(3, "double", "And again.");
    UseChore("hall.chore");
    mCapture.Clear();
    mpExchange->GenerateChoreContents(nullptr);
    Chore* chore = mpExchange->mhChore.GetObject();
    ASSERT_EQ(chore->GetAgentCount(), 1);
    EXPECT_EQ(chore->GetAgent(0)->mAABinding.mActorName, Symbol("keeper"));
    std::vector<std::string> warnings;
    for (const velmora_test::ConsoleLine& line : mCapture.Lines()) {
        // Other console output may be captured as well, so the lines are picked by how they begin.
        if (line.text.rfind("Warning - In Chore", 0) == 0) {
            EXPECT_EQ(line.channel, "");
            warnings.push_back(line.text);
        }
    }
    EXPECT_THAT(warnings, ElementsAre("Warning - In Chore \"hall.chore\", Chore agent \"Keeper_Agent\" is associated "
                                      "with more than one actor: \"keeper\" and \"double\".  Chore will use "
                                      "\"keeper\".",
                                      "Warning - In Chore \"hall.chore\", Chore agent \"Keeper_Agent\" is associated "
                                      "with more than one actor: \"keeper\" and \"double\".  Chore will use "
                                      "\"keeper\"."));
}

// Acceptance 4: nothing placed keeps the chore and its file; a chore handle
// that does not resolve prints its line and changes nothing.
TEST_F(DialogExchangeTest, AChoreIsNeverEmptiedAndABadHandleChangesNothing)
{
    // This chore starts with an agent and a resource, so that a run which places nothing has
    // something to lose.
    Chore chore;
    chore.AddAgent("Keeper_Agent");
    chore.CreateResource("old.anm", 0);
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("kept.chore"), &chore, GetMetaClassDescription<Chore>()));
    // The raw content is kept, so the later comparison shows a rewrite of the file as well as a
    // change to the object in memory.
    const std::string before = velmora_test::TempDir::ReadFile(mDir.path() + "/kept.chore");
    mpExchange->mhChore = Handle<Chore>(String("kept.chore"));
    // A line the database does not hold.
    Ptr<DialogLine> line = mpExchange->AddLine();
    // No words are stored under 404, so the line cannot be placed. It stays in the exchange for
    // the later runs, which pass over it and start the next line at zero.
    line->mLangResProxy.mLangID = 404;
    mpExchange->GenerateChoreContents(nullptr);
    EXPECT_EQ(mpExchange->mhChore.GetObject()->GetResourceCount(), 1);
    EXPECT_EQ(mpExchange->mhChore.GetObject()->GetAgentCount(), 1);
    EXPECT_EQ(velmora_test::TempDir::ReadFile(mDir.path() + "/kept.chore"), before);

    // Regenerating replaces the old voice resources only.
    Line(1, "keeper", "Welcome.");
    // Now one line can be placed, and the chore is filled anew: "1.langres" is its only resource
    // afterwards, and "old.anm" is no longer among them.
    mpExchange->GenerateChoreContents(nullptr);
    EXPECT_THAT(Starts(*mpExchange->mhChore.GetObject()), ElementsAre(std::pair(std::string("1.langres"), 0.0f)));
    // A second run must replace the resource of the first and not add another beside it.
    mpExchange->GenerateChoreContents(nullptr);
    EXPECT_EQ(mpExchange->mhChore.GetObject()->GetResourceCount(), 1);

    // No such chore was written, so the handle does not resolve. The three calls below each print
    // one line, in call order, and return without a chore to work on.
    mpExchange->mhChore = Handle<Chore>(String("missing.chore"));
    mCapture.Clear();
    mpExchange->GenerateChoreContents(nullptr);
    DCArray<DialogExchange::LineInfo> infos;
    mpExchange->PrepChoreAgents(infos);
    mpExchange->AutoActChoreAgents(infos);
    std::vector<velmora_test::ConsoleLine> lines;
    for (const velmora_test::ConsoleLine& printed : mCapture.Lines()) {
        if (printed.channel == "Dialog System")
            lines.push_back(printed);
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "DialogExchange::GenerateChoreContentsError, GenerateChore called with invalid chore "
                             "handle");
    EXPECT_EQ(lines[1].text, "DialogExchange::PrepChoreAgents Error - PrepChoreAgents called with a bad chore "
                             "handle");
    EXPECT_EQ(lines[2].text, "DialogExchange::AutoActChoreAgents: Error, called with invalid chore handle");
}

// The record has a registered type name but no described members, so generic code can create and
// delete it without seeing its fields.
TEST_F(DialogExchangeTest, TheLineInfoRecordIsOpaque)
{
    MetaClassDescription* type = GetMetaClassDescription<DialogExchange::LineInfo>();
    EXPECT_STREQ(type->mTypeName, "DialogExchange::LineInfo");
    EXPECT_EQ(type->mFirstMember, nullptr);
    // The description hands back an untyped pointer, so the cast must name the same type. A new
    // record has to start with an empty name and null pointers.
    auto* info = static_cast<DialogExchange::LineInfo*>(type->New());
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->mAgentName.empty());
    EXPECT_EQ(info->mpStyleGuideRef, nullptr);
    EXPECT_EQ(info->mpLangResProxy, nullptr);
    // Made by the description's New, so it is released by the matching Delete.
    type->Delete(info);
}

} // namespace
} // namespace dialog_test
