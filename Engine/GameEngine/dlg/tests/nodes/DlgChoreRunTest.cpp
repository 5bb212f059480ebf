/*
 * Runs dialogs whose middle node plays a chore, either a real one loaded from a mounted folder or
 * one generated from an exchange's lines. A test builds the chain with Make, sets the node's
 * fields, calls Done and then Start, and fetches the controller through Playing. From there it
 * drives two clocks by hand: PlaybackController::UpdateAll moves the chore, and mExecutor.Update
 * lets the dialog react, in that order within a frame. Which node names were visited shows whether
 * the dialog has moved on to AFTER.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animation/controllers/PlaybackController.h"
#include "dlg/kinds/DlgExchangeChoreAgentRemap.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/localization/LanguageRes.h"
#include "dlg/nodes/DlgNodeInstanceExchange.h"
#include "dlg/tests/nodes/DlgKindsRunTest.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Platform/os/PosixFileSystem.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "support/TempDir.h"

namespace dlg_test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

// velmora-chore writes it from crossfade.chore.txt beside it (the tool's
// test keeps the two in step): 6 s long, the crossfade keyed at 2 s and 4 s.
const char* const kCrossfadeFixture = VELMORA_SOURCE_DIR "/Engine/GameEngine/dlg/tests/data/Crossfade.chore";

// F: S -> K (a chore or an exchange node) -> AFTER, with the fixture chore
// loadable by name from a mounted folder.
class DlgChoreRunTest : public DlgKindsRunTest {
public:
    void SetUp() override
    {
        DlgKindsRunTest::SetUp();
        mpDirectory = new DirectoryPosix;
        mpDirectory->Init(PosixFileSystem::ToEngineFolder(mDir.path()), false, 0);
        mFileSys.AddDirectory(mpDirectory, false);
        mFileSys.SetLocation(FileSysBase::eGameDataLocation, mpDirectory);
        mpCache = std::make_unique<ObjCacheMgr>();
        const std::string fixture = velmora_test::TempDir::ReadFile(kCrossfadeFixture);
        // An empty fixture stops the test here, since otherwise the failure would look like a
        // chore that does not load.
        ASSERT_FALSE(fixture.empty());
        // The name must match the one Crossfade() asks for, which is lower case, unlike the
        // fixture's own file name.
        mDir.WriteFile("crossfade.chore", fixture);
    }
    void TearDown() override
    {
        // References are released first: the executor's runs, the dialog handle and the held
        // controller. Only then can DeleteUnreferenced drop the loaded objects, which happens
        // while the cache still exists. The directory is taken out of the file system before it is
        // deleted.
        mExecutor.Clear();
        mHandle = Handle<Dlg>();
        mpPlaying.reset();
        ClearExchangeChoreAgentRemap();
        PlaybackController::EndAll();
        HandleObjectInfo::DeleteUnreferenced();
        mpCache.reset();
        mFileSys.RemoveDirectory(mpDirectory);
        delete mpDirectory;
        DlgKindsRunTest::TearDown();
    }

    // The returned node is still open to changes; its chore, priority or lines have to be set
    // before Done and Start.
    template <class Kind>
    Kind& Make()
    {
        Chain("F", "S");
        Node<DlgNodeStart>("S", "FC", true);
        Kind& kind = Node<Kind>("K", "S");
        Node<DlgNodeText>("AFTER", "K");
        return kind;
    }
    // The controller of the node the run is on; held by the fixture too.
    PlaybackController* Playing(int id)
    {
        // The result is null when the run has ended or its current node plays no chore. The raw
        // pointer stays valid after the node hands on because mpPlaying shares ownership, but the
        // next call to Playing replaces that hold.
        const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
        auto* player =
            instance ? dynamic_cast<DlgNodeInstanceChorePlayer*>(instance->GetCurrentNodeInstance().get()) : nullptr;
        mpPlaying = player ? player->GetController() : Ptr<PlaybackController>();
        return mpPlaying.get();
    }
    static Handle<Chore> Crossfade() { return Handle<Chore>(String("crossfade.chore")); }
    bool AfterSeen() const
    {
        const auto& seen = NodeNameVisitor::Seen();
        return std::find(seen.begin(), seen.end(), "AFTER") != seen.end();
    }

    velmora_test::TempDir mDir;
    FileSysBase mFileSys;
    DirectoryPosix* mpDirectory = nullptr;
    std::unique_ptr<ObjCacheMgr> mpCache;
    Ptr<PlaybackController> mpPlaying;
};

TEST_F(DlgChoreRunTest, TheNodeHandsOnAtTheCrossfadeAndTheChoreFadesOutOverTheRest)
{
    auto& chore = Make<DlgNodeChore>();
    chore.mChore = Crossfade();
    chore.mPriority = 50;
    Done();
    const int id = Start("S");
    PlaybackController* controller = Playing(id);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mPriority, 50);
    EXPECT_FLOAT_EQ(
        dynamic_cast<DlgNodeInstanceChorePlayer*>(mExecutor.FindInstance(id)->GetCurrentNodeInstance().get())
            ->GetCrossfadeTime(),
        4.0f)
        << "the last key counts";
    // At half a second a frame the clock reaches 4.0 after eight frames; the limit of 40 keeps a
    // stuck clock from hanging the test. AFTER must not have been seen at the start of any of
    // these frames, the last of which begins at 3.5 s.
    for (int frame = 0; frame < 40 && controller->GetTime() < 4.0f; ++frame) {
        EXPECT_FALSE(AfterSeen()) << "at " << controller->GetTime() << " s";
        PlaybackController::UpdateAll(0.5f, 0.5f);
        mExecutor.Update();
    }
    EXPECT_FLOAT_EQ(controller->GetTime(), 4.0f);
    EXPECT_TRUE(AfterSeen()) << "the next node begins in the frame the crossfade fires";
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
    // The priority goes up by one, from 50 to 51, as the chore starts to fade.
    EXPECT_EQ(controller->mPriority, 51);
    EXPECT_TRUE(controller->mFlags & PlaybackController::eFadingOut);
    // The fade lasts for what is left of the chore: 6 s less the 4 s already played.
    EXPECT_FLOAT_EQ(controller->mFadeDuration, 2.0f);
    EXPECT_FALSE(controller->mFlags & PlaybackController::eDone) << "the chore plays on while it fades";
    // Ten frames add 5 s, well past the 2 s that remain.
    for (int frame = 0; frame < 10; ++frame)
        PlaybackController::UpdateAll(0.5f, 0.5f);
    EXPECT_TRUE(controller->mFlags & PlaybackController::eDone);
}

TEST_F(DlgChoreRunTest, PauseAndResumeReachTheController)
{
    auto& chore = Make<DlgNodeChore>();
    chore.mChore = Crossfade();
    chore.mLooping = true;
    Done();
    const int id = Start("S");
    PlaybackController* controller = Playing(id);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->mFlags & PlaybackController::eLooping);
    mExecutor.Pause(id);
    EXPECT_TRUE(controller->mFlags & PlaybackController::ePaused);
    mExecutor.Resume(id);
    EXPECT_FALSE(controller->mFlags & PlaybackController::ePaused);
    mExecutor.StopInstance(id, true, false);
    EXPECT_TRUE(controller->mFlags & PlaybackController::eDone) << "a stopped dialog stops its chore";
    // Resuming a run that was already stopped must not bring its chore back.
    mExecutor.Resume(id);
    EXPECT_TRUE(controller->mFlags & PlaybackController::eDone);
}

TEST_F(DlgChoreRunTest, EvaluationsPlayNothingAndOnlyTheCountingOneCounts)
{
    Make<DlgNodeChore>().mChore = Crossfade();
    Done();
    const int before = PlaybackController::GetCount();
    // An evaluation goes through the chain within Start, with no update needed, because it does
    // not wait for a chore to play.
    Start("S", DlgContext::eEvaluation);
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "K", "AFTER"));
    EXPECT_EQ(Count("K"), 0);
    // The first evaluation's run is dropped before the second begins; the count then goes from 0
    // to 1, all of it from the counting mode.
    mExecutor.Clear();
    Start("S", DlgContext::eCountingEvaluation);
    EXPECT_EQ(Count("K"), 1);
    EXPECT_EQ(PlaybackController::GetCount(), before);
}

TEST_F(DlgChoreRunTest, AChoreThatDoesNotLoadCompletesAtOnce)
{
    // With nothing to play there is nothing to wait for, so the dialog reaches AFTER within Start,
    // and the visit to K is still counted.
    Make<DlgNodeChore>().mChore = Handle<Chore>(String("missing.chore"));
    Done();
    Start("S");
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "K", "AFTER"));
    EXPECT_EQ(Count("K"), 1);
}

TEST_F(DlgChoreRunTest, AnExchangesPriorityIsTruncatedTowardZero)
{
    // -2.9 becomes -2 and not -3, which tells truncation from rounding down. 1e20 does not fit an
    // int, and converting it directly would be undefined in C++, so the largest int is expected.
    for (const auto& [priority, played] : {std::pair{2.9f, 2}, {-2.9f, -2}, {9900.0f, 9900}, {1e20f, INT32_MAX}}) {
        Rebuild();
        auto& exchange = Make<DlgNodeExchange>();
        exchange.mhChore = Crossfade();
        exchange.mPriority = priority;
        Done();
        PlaybackController* controller = Playing(Start("S"));
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->mPriority, played) << priority;
        EXPECT_FALSE(controller->mFlags & PlaybackController::eLooping);
    }
}

TEST_F(DlgChoreRunTest, TheExchangeRemapRenamesTheChoresAgents)
{
    Map<String, String> remap;
    // The key is the agent's name inside the fixture chore. The map is shared state that must be
    // set before the dialog starts, and TearDown clears it for the next test.
    remap[String("hall.scene")] = String("keeper");
    SetDlgExchangeChoreAgentRemap(remap);
    Make<DlgNodeExchange>().mhChore = Crossfade();
    Done();
    Start("S");
    EXPECT_THAT(Texts(), Contains("Remapping chore agent \"hall.scene\" to world agent \"keeper\""));
}

// A line of the dialog's own database, spoken by `speaker`, on an exchange
// entry of its own.
void AddSpokenLine(Dlg& dlg, DlgNodeExchange& exchange, uint32_t id, const char* speaker, const char* text,
                   float length)
{
    LanguageRes& line = dlg.GetLangDB()->mLanguageResources[ULong32(id)];
    line.mID = id;
    line.mLengthOverride = length;
    LanguageResLocal words;
    words.mPrefix = speaker;
    words.mText = text;
    line.mLocalData.Add(words);
    // Two ids are in play: the entry refers to the line by the id the exchange's collection gives
    // it, and the line refers to its text by the database id. For the first line added with text
    // 11 these are 1 and 11.
    DlgLine& entry = exchange.GetLines()->AddLine();
    entry.mLangResProxy.mID = id;
    exchange.mEntries.Add(DlgNodeExchange::Entry{entry.miUniqueID, DlgNodeExchange::Entry::eLine});
}

TEST_F(DlgChoreRunTest, AnExchangeWithoutAChorePlaysAGeneratedOneForItsLines)
{
    auto& exchange = Make<DlgNodeExchange>();
    // The keeper's line pauses two seconds after it; a line no database holds
    // is left out; the narrator, in no world, keeps its own name.
    AddSpokenLine(D(), exchange, 11, "Keeper", "Hello {pause 2} there", 1.5f);
    // This line has an id but no text reference, so no resource can be found for it, and it must
    // leave neither an agent nor a gap in the timing.
    const int missing = exchange.GetLines()->AddLine().miUniqueID;
    exchange.mEntries.Add(DlgNodeExchange::Entry{missing, DlgNodeExchange::Entry::eLine});
    AddSpokenLine(D(), exchange, 12, "Narrator", "The end.", 1.0f);
    Done();
    const int id = Start("S");
    EXPECT_THAT(Texts(), Contains("Generating temp chore for Dialog Exchange Node \"kinds.dlog: \""));
    EXPECT_THAT(Texts(), Not(Contains("Playback Controller has zero length!")));
    PlaybackController* controller = Playing(id);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mPriority, 9900);
    EXPECT_TRUE(controller->mFlags & PlaybackController::eGeneratedChore);
    Chore* generated = controller->GetObjData<Chore>(Symbol("Exchange-generated chore"), false);
    ASSERT_NE(generated, nullptr);
    ASSERT_EQ(generated->GetAgentCount(), 2);
    ASSERT_EQ(generated->GetResourceCount(), 2);
    struct Placed {
        const char* agent;
        const char* resource;
        float start, end;
    };
    // The first line runs from 0 to 1.5 s. Its pause of 2 s moves the next start to 3.5 s, and 1.0
    // s of speech ends at 4.5 s, which is also the chore's length.
    const Placed expected[] = {{"Keeper", "11.lang", 0.0f, 1.5f}, {"Narrator", "12.lang", 3.5f, 4.5f}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].resource);
        const Ptr<ChoreAgent> agent = generated->GetAgent(i);
        EXPECT_EQ(agent->mAgentName, expected[i].agent);
        ASSERT_EQ(agent->GetResourceCount(), 1);
        // An agent holds indices into the chore's resource list and not the resources themselves,
        // so the lookup goes through the chore.
        const Ptr<ChoreResource> resource = generated->GetResource(agent->GetResourceIndex(0));
        EXPECT_EQ(resource->mResName, expected[i].resource);
        ASSERT_EQ(resource->mBlocks.GetSize(), 1);
        EXPECT_FLOAT_EQ(resource->mBlocks[0].mStartTime, expected[i].start);
        EXPECT_FLOAT_EQ(resource->mBlocks[0].mEndTime, expected[i].end);
    }
    EXPECT_FLOAT_EQ(generated->mLength, 4.5f);
    // While it plays, the generated chore is registered with a handle object info; after the
    // dialog has moved on, the same call gives null.
    EXPECT_NE(generated->GetHandleObjectInfo(), nullptr);
    int frames = 0;
    // 4.5 s in steps of 0.1 s takes about 45 frames. The lower bound of 44 below leaves one frame
    // for rounding in the summed float time, and the limit of 100 ends the loop if the dialog
    // never moves on.
    for (; frames < 100 && !AfterSeen(); ++frames) {
        PlaybackController::UpdateAll(0.1f, 0.1f);
        mExecutor.Update();
    }
    EXPECT_TRUE(AfterSeen());
    EXPECT_GE(frames, 44) << "the exchange keeps control while its lines play";
    EXPECT_EQ(generated->GetHandleObjectInfo(), nullptr) << "the cache may drop it";
}

TEST_F(DlgChoreRunTest, AnExchangeWhoseLinesNoDatabaseHoldsPlaysAnEmptyChore)
{
    auto& exchange = Make<DlgNodeExchange>();
    // The entry exists but its text cannot be found. That still produces a chore and a controller,
    // of length zero, unlike an exchange without any entries.
    const int line = exchange.GetLines()->AddLine().miUniqueID;
    exchange.mEntries.Add(DlgNodeExchange::Entry{line, DlgNodeExchange::Entry::eLine});
    Done();
    const int id = Start("S");
    PlaybackController* controller = Playing(id);
    ASSERT_NE(controller, nullptr);
    Chore* generated = controller->GetObjData<Chore>(Symbol("Exchange-generated chore"), false);
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(generated->GetResourceCount(), 0);
    EXPECT_FLOAT_EQ(generated->mLength, 0.0f);
    // A zero-length chore still needs an update before its end is noticed, so a few frames are
    // allowed.
    for (int frame = 0; frame < 3 && !AfterSeen(); ++frame) {
        PlaybackController::UpdateAll(0.1f, 0.1f);
        mExecutor.Update();
    }
    EXPECT_TRUE(AfterSeen()) << "an empty chore ends as soon as it plays";
}

TEST_F(DlgChoreRunTest, AnExchangeWithNeitherChoreNorLinesCompletesQuietly)
{
    // With no entries the generator is not even started, hence no message, and the node completes
    // within Start.
    Make<DlgNodeExchange>();
    Done();
    Start("S");
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "K", "AFTER"));
    EXPECT_THAT(Texts(), Not(Contains(testing::HasSubstr("Generating"))));
}

TEST_F(DlgChoreRunTest, StoppingADialogWhileAnExchangePlaysStopsItsController)
{
    // Both sources of a chore are covered. The generated one has zero length, but no update runs
    // between Start and the stop, so its controller is still playing when the dialog is stopped.
    for (const bool generated : {false, true}) {
        Rebuild();
        auto& exchange = Make<DlgNodeExchange>();
        if (generated) {
            const int line = exchange.GetLines()->AddLine().miUniqueID;
            exchange.mEntries.Add(DlgNodeExchange::Entry{line, DlgNodeExchange::Entry::eLine});
        } else {
            exchange.mhChore = Crossfade();
        }
        Done();
        const int id = Start("S");
        PlaybackController* controller = Playing(id);
        ASSERT_NE(controller, nullptr);
        mExecutor.StopInstance(id, true, false);
        EXPECT_TRUE(controller->mFlags & PlaybackController::eDone) << generated;
        EXPECT_TRUE(controller->mFlags & PlaybackController::eTimeChanged) << generated;
        EXPECT_FALSE(AfterSeen());
        // The fixture's hold is given up before the dialog is rebuilt for the next pass, so
        // controller must not be used from here on.
        mpPlaying.reset();
        PlaybackController::UpdateAll(0.1f, 0.1f);
    }
}

} // namespace
} // namespace dlg_test
