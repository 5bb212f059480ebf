#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/run/DialogCompatibility.h"
#include "dialog/seams/DialogLocalizationSeam.h"
#include "dialog/tests/run/DialogPlayTestSupport.h"
#include "dlg/tests/DlgRuleAnswers.h"
#include "lua.h"
#include "shell/GameEngine.h"

namespace dialog_run_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using velmora_test::ConsoleLine;

// "Talk": START offers Ask, Jump (to Second), Lost (to a branch that does
// not exist) and Leave (ends the dialog); Second offers Back (leaves the
// branch). Scripts note their branch.
class DialogBranchFlowTest : public DialogPlayTest {
protected:
    void SetUp() override
    {
        DialogPlayTest::SetUp();
        mTalk = NewDialog("Talk");
        mStart = NewBranch(mTalk, "START");
        mStart->mEnterScript = "Note('enter START')";
        mStart->mExitScript = "Note('exit START')";
        mAsk = NewItem(mStart, DialogBranch::eItems, "Ask");
        mJump = NewItem(mStart, DialogBranch::eItems, "Jump");
        mJump->mBranchLink = "Second";
        mLost = NewItem(mStart, DialogBranch::eItems, "Lost");
        mLost->mBranchLink = "Nowhere";
        mLeave = NewItem(mStart, DialogBranch::eItems, "Leave");
        mLeave->mExitTrigger = DialogBranchInstance::eExitDialog;
        mSecond = NewBranch(mTalk, "Second");
        mSecond->mEnterScript = "Note('enter Second')";
        mBack = NewItem(mSecond, DialogBranch::eItems, "Back");
        mBack->mExitTrigger = DialogBranchInstance::eExitBranch;
    }

    DialogInstance* RunOf(int id) { return Manager().GetDialogInstance(id); }
    std::vector<std::string> Choices(int id)
    {
        std::vector<std::string> names;
        DialogInstance* run = RunOf(id);
        for (int i = 0; run && i < run->GetNumChoices(); ++i)
            names.push_back(run->GetChoiceName(i).ToStdString());
        return names;
    }
    // Chooses, then lets the item play to its end (its timed text is done at
    // the first frame, the item ends at the next).
    void Choose(int id, int index)
    {
        RunOf(id)->SelectChoice(index);
        Frames(2);
    }
    std::vector<int> Priorities(int id, const char* chore)
    {
        const auto found = RunOf(id)->GetBGChores().find(String(chore));
        if (found == RunOf(id)->GetBGChores().end())
            return {};
        return std::vector<int>(found->second.mPriorityStack.begin(), found->second.mPriorityStack.end());
    }
    static std::string E(const char* event, int id) { return std::string(event) + " " + std::to_string(id); }

    Ptr<DialogDialog> mTalk;
    Ptr<DialogBranch> mStart;
    Ptr<DialogBranch> mSecond;
    Ptr<DialogItem> mAsk;
    Ptr<DialogItem> mJump;
    Ptr<DialogItem> mLost;
    Ptr<DialogItem> mLeave;
    Ptr<DialogItem> mBack;
};

// Acceptance 3: the choices are offered, a choice plays, the same choices are
// offered again.
TEST_F(DialogBranchFlowTest, AChoicePlaysAndTheSameChoicesAreOfferedAgain)
{
    RecordEvents();
    const int id = Run("Talk");
    Frame();
    EXPECT_THAT(ScriptLog(),
                ElementsAre(E("DialogBegin", id), E("BranchBegin", id), "enter START", E("NewChoice", id)));
    EXPECT_THAT(Choices(id), ElementsAre("Ask", "Jump", "Lost", "Leave"));
    EXPECT_EQ(RunOf(id)->GetChoiceUserdata(7), Symbol()) << "out of range";
    // The queries ask temporary instances, which leave no state behind.
    mJump->mUserData = Symbol("jump");
    mJump->mhTexture = Handle<Z6Texture>("jump.d3dtx");
    EXPECT_EQ(RunOf(id)->GetChoiceUserdata(1), Symbol("jump"));
    EXPECT_EQ(RunOf(id)->GetChoiceTexture(1).GetObjectName(), "jump.d3dtx");
    EXPECT_EQ(RunOf(id)->GetChoiceDispText(1), "");
    EXPECT_EQ(RunOf(id)->GetChoiceFirstLine(1), "");
    Manager().Update();
    EXPECT_FALSE(HasState(*mJump));
    RunOf(id)->SelectChoice(-1);
    RunOf(id)->SelectChoice(9);
    EXPECT_EQ(RunOf(id)->GetCurrentItemInstance(), nullptr);

    Lua("log = {}");
    RunOf(id)->SelectChoice(0);
    EXPECT_EQ(RunOf(id)->GetCurrentItemInstance()->GetItem(), mAsk);
    Frames(2);
    EXPECT_THAT(ScriptLog(), ElementsAre(E("ItemBegin", id), E("ExchangeBegin", id), E("ExchangeEnd", id),
                                         E("ItemEnd", id), E("NewChoice", id)));
    EXPECT_THAT(Choices(id), ElementsAre("Ask", "Jump", "Lost", "Leave"));
    EXPECT_EQ(RunOf(id)->GetCurrentItemInstance(), nullptr);
}

// Acceptance 3: a jump from START to Second and Second's exit return to
// START without its enter script or branch-begin callbacks; an exit trigger
// ends the dialog.
TEST_F(DialogBranchFlowTest, AJumpAndItsExitReturnWithoutEnteringAgainAndAnExitTriggerEndsTheDialog)
{
    RecordEvents();
    const int id = Run("Talk");
    Frame();
    Lua("log = {}");
    Choose(id, 1);
    EXPECT_THAT(ScriptLog(), ElementsAre(E("ItemBegin", id), E("ExchangeBegin", id), E("ExchangeEnd", id),
                                         E("ItemEnd", id), E("BranchBegin", id), "enter Second", E("NewChoice", id)));
    EXPECT_EQ(RunOf(id)->GetActiveDialogInstance()->GetBranchDepth(), 2);
    EXPECT_THAT(Choices(id), ElementsAre("Back"));

    Lua("log = {}");
    Choose(id, 0);
    EXPECT_THAT(ScriptLog(), ElementsAre(E("ItemBegin", id), E("ExchangeBegin", id), E("ExchangeEnd", id),
                                         E("ItemEnd", id), E("BranchEnd", id), E("NewChoice", id)));
    EXPECT_EQ(RunOf(id)->GetActiveDialogInstance()->GetBranchDepth(), 1);
    EXPECT_THAT(Choices(id), ElementsAre("Ask", "Jump", "Lost", "Leave"));

    Lua("log = {}");
    Choose(id, 3);
    EXPECT_THAT(ScriptLog(), ElementsAre(E("ItemBegin", id), E("ExchangeBegin", id), E("ExchangeEnd", id),
                                         E("ItemEnd", id), "exit START", E("BranchEnd", id), E("DialogEnd", id)));
    EXPECT_FALSE(Manager().IsActive());
}

// Acceptance 3: a jump to a branch that does not exist prints its line and
// leaves the branch (here the last, so the dialog ends).
TEST_F(DialogBranchFlowTest, AJumpToAMissingBranchPrintsItsLineAndPops)
{
    const int id = Run("Talk");
    Frame();
    mCapture.Clear();
    Choose(id, 2);
    EXPECT_THAT(mCapture.Lines(),
                testing::Contains(ConsoleLine{
                    0, "Dialog System", "Error, attempt to jump to branch Nowhere failed, unable to find branch"}));
    EXPECT_FALSE(Manager().IsActive());
}

// A script's jump request made while an item plays wins over the item's own
// link; made while none plays, it is taken at the next update.
TEST_F(DialogBranchFlowTest, AScriptsJumpRequestWinsOverTheItemsLink)
{
    const int id = Run("Talk");
    Frame();
    RunOf(id)->SelectChoice(2);
    RunOf(id)->GetTopBranchInstance()->RequestJump(String("Second"));
    Frames(2);
    EXPECT_EQ(RunOf(id)->GetTopBranchInstance()->GetElement(), mSecond);

    RunOf(id)->GetTopBranchInstance()->RequestJump(String("START"));
    Frame();
    EXPECT_EQ(RunOf(id)->GetActiveDialogInstance()->GetBranchDepth(), 3);
    EXPECT_EQ(RunOf(id)->GetTopBranchInstance()->GetElement(), mStart);
}

// A script's set branch points the named dialog's stack at the branch and
// begins nothing; an unknown dialog changes nothing; an unknown branch
// empties the stack, and the dialog ends at its next update.
TEST_F(DialogBranchFlowTest, SetActiveBranchReplacesTheStackWithoutBeginning)
{
    RecordEvents();
    const int id = Run("Talk");
    Frame();
    Choose(id, 1);
    Lua("log = {}");
    RunOf(id)->SetActiveBranch(String("talk"), String("START"));
    EXPECT_EQ(RunOf(id)->GetActiveDialogInstance()->GetBranchDepth(), 1);
    EXPECT_EQ(RunOf(id)->GetTopBranchInstance()->GetElement(), mStart);
    EXPECT_EQ(RunOf(id)->GetNumChoices(), 0) << "nothing begun";
    RunOf(id)->SetActiveBranch(String("Nobody"), String("START"));
    EXPECT_EQ(RunOf(id)->GetDialogInstanceCount(), 1);
    Frame();
    EXPECT_THAT(ScriptLog(), IsEmpty());
    EXPECT_TRUE(Manager().IsActive());

    RunOf(id)->SetActiveBranch(String("Talk"), String("Missing"));
    EXPECT_EQ(RunOf(id)->GetActiveDialogInstance()->GetBranchDepth(), 0);
    Frame();
    EXPECT_THAT(ScriptLog(), ElementsAre(E("DialogEnd", id)));
    EXPECT_FALSE(Manager().IsActive());
}

// The run's own callbacks set its branch while the branch and item instances
// whose calls fire them are on the stack: the set waits for the step (the
// start, the choice, the exchange's end, the update) to be over, nothing is
// deleted under a call, and the stack is then the new branch alone.
TEST_F(DialogBranchFlowTest, ABranchSetFromTheRunsOwnCallbacksTakesEffectAfterTheStep)
{
    lua_register(ScriptManager::GetState(), "SetSecond", [](lua_State* L) -> int {
        if (DialogInstance* run = DialogManager::Get()->GetDialogInstance(int(lua_tonumber(L, 1))))
            run->SetActiveBranch(String("Talk"), String("Second"));
        return 0;
    });
    const DialogUI::Event events[] = {DialogUI::eBranchBegin, DialogUI::eItemBegin, DialogUI::eExchangeBegin,
                                      DialogUI::eExchangeEnd, DialogUI::eItemEnd,   DialogUI::eNewChoice};
    for (DialogUI::Event event : events) {
        SCOPED_TRACE(int(event));
        for (int other = 0; other < DialogUI::eEventCount; ++other)
            DialogUI::Get()->SetCallback(DialogUI::Event(other), String());
        ASSERT_EQ(Lua("sets = 0\n"
                      "function SetOnce(id) if sets == 0 then sets = 1; SetSecond(id); Note('set') end end"),
                  "");
        DialogUI::Get()->SetCallback(event, String("SetOnce"));
        const int id = Run("Talk");
        Frame();
        if (event != DialogUI::eBranchBegin && event != DialogUI::eNewChoice) {
            RunOf(id)->SelectChoice(0);
            Frames(2);
        }
        ASSERT_NE(RunOf(id), nullptr);
        EXPECT_THAT(ScriptLog(), testing::Contains("set"));
        EXPECT_EQ(RunOf(id)->GetActiveDialogInstance()->GetBranchDepth(), 1);
        EXPECT_EQ(RunOf(id)->GetTopBranchInstance()->GetElement(), mSecond);
        EXPECT_EQ(RunOf(id)->GetCurrentItemInstance(), nullptr);
        Frames(2);
        EXPECT_TRUE(DialogManager::Get()->StopInstance(id));
        Frames(2);
        EXPECT_FALSE(Manager().IsActive());
        Lua("log = {}");
    }
}

// An exit trigger that ends the dialog still ends it after the branch's exit
// item has played.
TEST_F(DialogBranchFlowTest, AnExitItemDoesNotTurnTheEndOfTheDialogIntoALeave)
{
    NewItem(mSecond, DialogBranch::eExitItems, "Farewell");
    mBack->mExitTrigger = DialogBranchInstance::eExitDialog;
    const int id = Run("Talk");
    Frame();
    Choose(id, 1);
    Choose(id, 0);
    ASSERT_NE(RunOf(id), nullptr);
    EXPECT_EQ(RunOf(id)->GetCurrentItemInstance()->GetItem()->mName, "Farewell");
    Frames(2);
    EXPECT_FALSE(Manager().IsActive());
}

// Acceptance 4: the run's chores at the priorities of the conventions: the
// dialog -998, its first branch -978, an item 10 above its branch, the
// exchange 9900; a pushed branch 20 above the one below.
TEST_F(DialogBranchFlowTest, ChoresPlayAtTheirLevelsPriorities)
{
    for (const char* name : {"dialog_bg.chore", "start_bg.chore", "ask_bg.chore", "second_bg.chore", "line.chore"})
        AddChore(name, 0);
    mTalk->mhBackgroundChore = Handle<Chore>("dialog_bg.chore");
    mStart->mhBackgroundChore = Handle<Chore>("start_bg.chore");
    mAsk->mhBackgroundChore = Handle<Chore>("ask_bg.chore");
    mSecond->mhBackgroundChore = Handle<Chore>("second_bg.chore");
    mAsk->GetExchange(0)->mhChore = Handle<Chore>("line.chore");
    const int id = Run("Talk");
    Frame();
    EXPECT_THAT(Priorities(id, "dialog_bg.chore"), ElementsAre(-998));
    EXPECT_THAT(Priorities(id, "start_bg.chore"), ElementsAre(-978));

    RunOf(id)->SelectChoice(0);
    EXPECT_THAT(Priorities(id, "ask_bg.chore"), ElementsAre(-968));
    const Ptr<PlaybackController> line = RunOf(id)->GetCurrentItemInstance()->GetController();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->mPriority, 9900);
    EXPECT_FALSE(line->mFlags & PlaybackController::eLooping);
    EXPECT_EQ(DialogUI::Get()->FindTimedTextByID(id), nullptr) << "a chore, no timed text";

    line->End();
    EXPECT_EQ(RunOf(id)->GetCurrentItemInstance()->GetController(), nullptr) << "its completion ends the exchange";
    Frame();
    EXPECT_THAT(Priorities(id, "ask_bg.chore"), IsEmpty()) << "the item's chore ends with it";
    RunOf(id)->SelectChoice(1);
    Frames(2);
    EXPECT_THAT(Priorities(id, "second_bg.chore"), ElementsAre(-958));
}

// A choice made while an item plays replaces it; the item cut short gives
// its background chore back and its exchange's chore is let go of.
TEST_F(DialogBranchFlowTest, AnItemCutShortByAChoiceGivesItsChoreBack)
{
    AddChore("ask_bg.chore", 0);
    AddChore("line.chore", 0);
    mAsk->mhBackgroundChore = Handle<Chore>("ask_bg.chore");
    mAsk->GetExchange(0)->mhChore = Handle<Chore>("line.chore");
    const int id = Run("Talk");
    Frame();
    RunOf(id)->SelectChoice(0);
    const Ptr<PlaybackController> line = RunOf(id)->GetCurrentItemInstance()->GetController();
    ASSERT_TRUE(line);
    EXPECT_THAT(Priorities(id, "ask_bg.chore"), ElementsAre(-968));
    const int hooked = line->mCompletionCallbacks.GetCount();
    RunOf(id)->SelectChoice(3);
    EXPECT_EQ(RunOf(id)->GetCurrentItemInstance()->GetItem(), mLeave);
    Frame();
    EXPECT_THAT(Priorities(id, "ask_bg.chore"), IsEmpty());
    EXPECT_EQ(line->mCompletionCallbacks.GetCount(), hooked - 1) << "unhooked";
    Frame();
    EXPECT_FALSE(Manager().IsActive()) << "the choice that replaced it played to its end";
}

// Acceptance 4: without persistence a jump stops the branch's chore; with it
// the chore plays on under the jumped-to branch and is not asked for twice.
TEST_F(DialogBranchFlowTest, AJumpStopsTheBranchChoreUnlessItPersists)
{
    AddChore("start_bg.chore", 0);
    mStart->mhBackgroundChore = Handle<Chore>("start_bg.chore");
    for (bool persist : {false, true}) {
        mStart->mPersistBGChore = persist;
        const int id = Run("Talk");
        Frame();
        const Ptr<PlaybackController> chore = RunOf(id)->GetBGChores().begin()->second.mChorePBC;
        ASSERT_TRUE(chore);
        Choose(id, 1);
        ASSERT_EQ(RunOf(id)->GetTopBranchInstance()->GetElement(), mSecond);
        if (persist) {
            EXPECT_THAT(Priorities(id, "start_bg.chore"), ElementsAre(-978));
            EXPECT_FALSE(chore->mFlags & PlaybackController::eDone);
        } else {
            EXPECT_THAT(Priorities(id, "start_bg.chore"), IsEmpty());
            EXPECT_TRUE(chore->mFlags & PlaybackController::eDone);
        }
        Choose(id, 0);
        EXPECT_THAT(Priorities(id, "start_bg.chore"), ElementsAre(-978)) << "back in START, asked for once";
        Manager().StopAll();
        Frame();
        EXPECT_FALSE(Manager().IsActive());
    }
}

// Behaviour bit 4 (issue 122's path through element instances): a dialog and
// its branch naming one chore ask for it twice and it plays once; without
// the bit the branch does not ask.
TEST_F(DialogBranchFlowTest, BehaviourBitFourAsksForASharedChoreAtBothLevels)
{
    AddChore("shared.chore", 0);
    mTalk->mhBackgroundChore = Handle<Chore>("shared.chore");
    mStart->mhBackgroundChore = Handle<Chore>("shared.chore");
    int id = Run("Talk");
    Frame();
    EXPECT_THAT(Priorities(id, "shared.chore"), ElementsAre(-998));
    Manager().StopAll();
    Frame();

    Manager().SetBehaviorFlag(DialogManager::eBGChoreBehaviorVersion2);
    id = Run("Talk");
    Frame();
    EXPECT_THAT(Priorities(id, "shared.chore"), ElementsAre(-998, -978));
    const Ptr<PlaybackController> chore = RunOf(id)->GetBGChores().begin()->second.mChorePBC;
    EXPECT_EQ(chore->mPriority, -978);
    Choose(id, 3);
    EXPECT_FALSE(Manager().IsActive());
    EXPECT_TRUE(chore->mFlags & PlaybackController::eDone);
}

// Issue 122's chore-flag risk, settled: the bit of value 4 loops a
// background chore, and every chore the engine makes has it (it names it
// eChoreNew), so a chore made at run time loops as a background chore; a
// chore stored without the bit plays once. Exchange chores never loop.
TEST_F(DialogBranchFlowTest, TheBitOfValueFourLoopsBackgroundChoresButNeverExchanges)
{
    auto* made = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    made->mLength = 10.0f;
    ASSERT_TRUE(made->mFlags.Test(Chore::eChoreNew));
    Cache().AddObject<Chore>(String("made.chore"), made);
    AddChore("stored.chore", 0);
    AddChore("line.chore", Chore::eChoreNew);
    mStart->mhBackgroundChore = Handle<Chore>("made.chore");
    mSecond->mhBackgroundChore = Handle<Chore>("stored.chore");
    mJump->GetExchange(0)->mhChore = Handle<Chore>("line.chore");
    const int id = Run("Talk");
    Frame();
    EXPECT_TRUE(RunOf(id)->GetBGChores().find(String("made.chore"))->second.mChorePBC->mFlags &
                PlaybackController::eLooping);
    RunOf(id)->SelectChoice(1);
    const Ptr<PlaybackController> line = RunOf(id)->GetCurrentItemInstance()->GetController();
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->mFlags & PlaybackController::eLooping);
    line->End();
    Frame();
    EXPECT_FALSE(RunOf(id)->GetBGChores().find(String("stored.chore"))->second.mChorePBC->mFlags &
                 PlaybackController::eLooping);
}

// Acceptance 5: an item that is not visible ends at once without item
// callbacks; with behaviour bit 2 its end step still runs.
TEST_F(DialogBranchFlowTest, AnInvisibleItemEndsAtOnceAndBitTwoStillRunsItsEnd)
{
    dlg_test::RuleAnswers rules;
    rules.mHolds["hidden"] = false;
    const Ptr<DialogItem> hidden = NewItem(mStart, DialogBranch::eEnterItems, "Hidden");
    hidden->GetRule()->mName = "hidden";
    hidden->mExitScript = "Note('exit Hidden')";
    // Bit 1: the first enter item is taken whatever its visibility.
    Manager().SetBehaviorFlag(DialogManager::eBCEnterItemBehavior);
    RecordEvents();
    for (bool bitTwo : {false, true}) {
        if (bitTwo)
            Manager().SetBehaviorFlag(DialogManager::eBCItemExecuteBehavior);
        Manager().StopAll();
        Frame();
        Lua("log = {}");
        const int id = Run("Talk");
        Frame();
        EXPECT_EQ(RunOf(id)->GetCurrentItemInstance()->GetItem(), hidden);
        Frame();
        if (bitTwo) {
            EXPECT_THAT(ScriptLog(), ElementsAre(E("DialogBegin", id), E("BranchBegin", id), "enter START",
                                                 "exit Hidden", E("ItemEnd", id), E("NewChoice", id)));
            EXPECT_THAT(rules.mPerformed, ElementsAre("then hidden")) << "the item's rule actions run at its end";
        } else {
            EXPECT_THAT(ScriptLog(),
                        ElementsAre(E("DialogBegin", id), E("BranchBegin", id), "enter START", E("NewChoice", id)));
            EXPECT_THAT(rules.mPerformed, IsEmpty());
        }
    }
}

// Acceptance 5: pausing the run holds the exchange's chore and stops the
// background chores; resuming plays them on.
TEST_F(DialogBranchFlowTest, PauseAndResumeReachThePlayingChores)
{
    AddChore("start_bg.chore", 0);
    AddChore("line.chore", 0);
    mStart->mhBackgroundChore = Handle<Chore>("start_bg.chore");
    mAsk->GetExchange(0)->mhChore = Handle<Chore>("line.chore");
    const int id = Run("Talk");
    Frame();
    RunOf(id)->SelectChoice(0);
    Frame();
    const Ptr<PlaybackController> line = RunOf(id)->GetCurrentItemInstance()->GetController();
    ASSERT_TRUE(line);
    const float before = line->GetTime();
    RunOf(id)->Pause();
    EXPECT_TRUE(line->IsPaused());
    EXPECT_FALSE(RunOf(id)->HasBGChore(String("start_bg.chore")));
    Frames(2);
    EXPECT_FLOAT_EQ(line->GetTime(), before);
    RunOf(id)->Resume();
    EXPECT_FALSE(line->IsPaused());
    EXPECT_TRUE(RunOf(id)->HasBGChore(String("start_bg.chore")));
    Frames(2);
    EXPECT_GT(line->GetTime(), before);
}

// Notes the runs whose subtitle a script asked to cut short.
class AdvanceRecorder : public DialogLocalizationSeam {
public:
    void AdvanceSubtitleOfRun(int runId) override { mRuns.push_back(runId); }
    std::vector<int> mRuns;
    ScopedSeam<DialogLocalizationSeam> mInstalled{this};
};

// An advance request reaches the current item of the run, which cuts its
// line's subtitle short at its next update; a run without a current item
// and an unknown id do nothing.
TEST_F(DialogBranchFlowTest, AnAdvanceRequestCutsTheCurrentLineShortAtTheNextUpdate)
{
    AdvanceRecorder subtitles;
    AddChore("line.chore", 0);
    mAsk->GetExchange(0)->mhChore = Handle<Chore>("line.chore");
    const int id = Run("Talk");
    Frame();
    Manager().AdvanceCurrentLine(id);
    Manager().AdvanceCurrentLine(id + 100);
    Frame();
    EXPECT_THAT(subtitles.mRuns, IsEmpty()) << "no item plays";

    RunOf(id)->SelectChoice(0);
    Manager().AdvanceCurrentLine(id);
    EXPECT_THAT(subtitles.mRuns, IsEmpty()) << "taken at the next update";
    Frame();
    EXPECT_THAT(subtitles.mRuns, ElementsAre(id));
    Manager().AdvanceAllCurrentLines();
    Frame();
    EXPECT_THAT(subtitles.mRuns, ElementsAre(id, id));
}

// One compatibility table holds the rule tied to one game's name: for that
// game a branch's first exit item plays whatever its state.
TEST_F(DialogBranchFlowTest, TheCompatibilityTableTiesTheExitItemRuleToItsGame)
{
    EXPECT_TRUE(dialog_compatibility::GameHasRule(String("tosk1"), dialog_compatibility::eExitItemWithoutTests));
    EXPECT_FALSE(dialog_compatibility::GameHasRule(String("Tosk2"), dialog_compatibility::eExitItemWithoutTests));
    EXPECT_FALSE(dialog_compatibility::GameHasRule(String(), dialog_compatibility::eExitItemWithoutTests));

    dlg_test::RuleAnswers rules;
    rules.mHolds["hidden"] = false;
    const Ptr<DialogItem> bye = NewItem(mStart, DialogBranch::eExitItems, "Bye");
    bye->GetRule()->mName = "hidden";
    for (const char* game : {"Other", "TOSK1"}) {
        GameEngine::SetGameName(game);
        const int id = Run("Talk");
        Frame();
        Choose(id, 3);
        if (std::string(game) == "Other") {
            EXPECT_FALSE(Manager().IsActive()) << "no exit item: the dialog ended";
        } else {
            ASSERT_NE(RunOf(id), nullptr);
            EXPECT_EQ(RunOf(id)->GetCurrentItemInstance()->GetItem(), bye);
            Frame();
            EXPECT_FALSE(Manager().IsActive());
        }
    }
}

} // namespace
} // namespace dialog_run_test
