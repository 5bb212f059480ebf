#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "dialog/tests/run/DialogRunTestSupport.h"

namespace dialog_run_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using velmora_test::ConsoleLine;

// Acceptance 1: the manager's lines on "Dialog System", -1, nothing created.
TEST_F(DialogRunTest, RequestsThatCannotRunAreRefusedWithTheirLine)
{
    struct Case {
        Handle<DialogResource> resource;
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {Handle<DialogResource>(), "Intro", "Invalid handle to DialogResource"},
        {Handle<DialogResource>("missing.dlg"), "Intro", "Invalid handle to DialogResource"},
        {Talk(), "both", "Error: Dialog resource \"talk.dlg\" has both a dialog and solo item with name \"both\""},
        {Talk(), "Nobody",
         "Error: Dialog resource \"talk.dlg\" has neither a dialog nor solo item with name \"Nobody\""},
    };
    for (const Case& c : cases) {
        mCapture.Clear();
        EXPECT_EQ(Manager().RunDialog(c.resource, String(c.name), String()), -1) << c.line;
        std::vector<ConsoleLine> lines;
        for (const ConsoleLine& line : mCapture.Lines())
            if (line.channel == "Dialog System")
                lines.push_back(line);
        EXPECT_THAT(lines, ElementsAre(ConsoleLine{0, "Dialog System", c.line}));
        EXPECT_FALSE(Manager().IsActive());
    }
    // No id was used up.
    EXPECT_EQ(Run("Intro"), 1);
}

// Acceptance 2: both ids handed out, only the second begins, with its id; a
// waiter on the first wakes as it is dropped.
TEST_F(DialogRunTest, TheSecondOfTwoRequestsInOneFrameIsTheOneThatBegins)
{
    const int first = Run("Intro");
    Wait(first);
    const int second = Run("outro");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_THAT(mWoken, ElementsAre(1));
    EXPECT_EQ(Manager().GetDialogInstance(first), nullptr);
    EXPECT_EQ(Manager().GetStartId(), second);
    EXPECT_THAT(mBegun, IsEmpty()) << "nothing begins before the update";

    Manager().Update();
    EXPECT_THAT(mBegun, ElementsAre(2));
    EXPECT_EQ(Manager().GetCurrentId(), 2);
    EXPECT_TRUE(Manager().IsInstanceRunning(2));
    EXPECT_FALSE(Manager().IsInstanceRunning(1));
}

// Acceptance 2: a solo item runs beside the current dialog, which stays
// current; a solo item whose spoken flag is off begins without the callbacks.
TEST_F(DialogRunTest, ASoloItemRunsBesideTheCurrentDialog)
{
    const int dialog = Run("Intro");
    const int item = Run("BARK");
    EXPECT_TRUE(Manager().IsPending(item));
    EXPECT_EQ(Manager().GetPendingSoloItem(item)->mName, "Bark");
    EXPECT_EQ(Manager().GetPendingSoloItem(dialog), nullptr);
    Manager().Update();
    EXPECT_TRUE(Manager().IsInstanceRunning(dialog));
    EXPECT_TRUE(Manager().IsInstanceRunning(item));
    EXPECT_EQ(Manager().GetCurrentId(), dialog);
    EXPECT_EQ(Manager().GetCurrentInstanceId(), dialog);
    EXPECT_EQ(Manager().GetCurrentInstance(), Manager().GetDialogInstance(dialog));
    EXPECT_EQ(Manager().CountSoloItemInstances(), 1) << "the solo item plays";
    Manager().AdvanceCurrentLine(dialog);
    Manager().AdvanceCurrentLine(99);
    Manager().AdvanceAllCurrentLines();
    EXPECT_THAT(mBegun, ElementsAre(dialog, item));

    mpResource->FindSoloItem(String("Bark"), false)->mbSpoken = false;
    const int quiet = Run("Bark");
    Manager().Update();
    EXPECT_TRUE(Manager().IsInstanceRunning(quiet));
    EXPECT_THAT(mBegun, ElementsAre(dialog, item)) << "no begin for an item that is not spoken";
}

// Acceptance 2: the counter skips ids that are running and wraps to 1; past
// a wrap it skips waiting and pending ids too.
TEST_F(DialogRunTest, IdsSkipRunningRunsAndWrap)
{
    EXPECT_EQ(Run("Intro"), 1);
    Manager().Update();
    ASSERT_TRUE(Manager().IsInstanceRunning(1));
    Manager().SetNextId(INT_MAX);
    EXPECT_EQ(Run("Bark"), INT_MAX);
    EXPECT_EQ(Run("Bark"), 2) << "1 is running";
    Manager().SetNextId(1);
    EXPECT_EQ(Run("Bark"), 3) << "a pending id is skipped too";
    Manager().SetNextId(1);
    EXPECT_EQ(Run("Outro"), 4);
    Manager().SetNextId(4);
    EXPECT_EQ(Run("Outro"), 5) << "so is the waiting one";
}

// A dialog whose start branch offers nothing: the first update begins it and
// leaves the branch; the next pops the branch, which ends the dialog, stops
// the run (its waiters wake) and reaps it with the dialog-end callbacks.
TEST_F(DialogRunTest, ARunWithNothingToPlayEndsAtItsSecondUpdate)
{
    const int id = Run("Intro");
    Wait(id);
    Manager().Update();
    EXPECT_THAT(mWoken, ElementsAre());
    EXPECT_FALSE(Manager().GetDialogInstance(id)->IsFinished());
    Manager().Update();
    EXPECT_THAT(mWoken, ElementsAre(id));
    EXPECT_THAT(mEnded, ElementsAre(id));
    EXPECT_FALSE(Manager().IsActive());
    EXPECT_EQ(Manager().GetCurrentId(), -1);
    EXPECT_EQ(Manager().GetCurrentInstanceId(), -1);

    // A run whose end is not to be told ends silently.
    const int quiet = Run("Outro");
    Manager().Update();
    Manager().GetDialogInstance(quiet)->SetEndNotification(false);
    Manager().Update();
    EXPECT_FALSE(Manager().IsActive());
    EXPECT_THAT(mEnded, ElementsAre(id));
}

// Acceptance 4: a waiter wakes whichever way a run that never started is
// dropped; Reset (every scene change runs one) wakes the waiters of every
// run it deletes, running or not, and calls no dialog callback.
TEST_F(DialogRunTest, WaitersWakeWhenARunThatNeverStartedIsDropped)
{
    const int waiting = Run("Intro");
    const int pending = Run("Bark");
    Wait(waiting);
    Wait(pending);
    EXPECT_TRUE(Manager().StopInstance(pending));
    EXPECT_TRUE(Manager().StopInstance(waiting));
    EXPECT_FALSE(Manager().StopInstance(waiting));
    EXPECT_THAT(mWoken, ElementsAre(pending, waiting));
    EXPECT_FALSE(Manager().IsActive());

    mWoken.clear();
    const int a = Run("Intro");
    const int b = Run("Bark");
    Wait(a);
    Wait(b);
    Manager().StopAll();
    EXPECT_THAT(mWoken, ElementsAre(a, b));
    EXPECT_FALSE(Manager().IsActive());

    mWoken.clear();
    const int c = Run("Intro");
    Wait(c);
    Manager().Update();
    mWoken.clear();
    const int d = Run("Bark");
    Wait(d);
    Manager().Reset();
    EXPECT_THAT(mWoken, ElementsAre(c, d)) << "the running run, then the pending one";
    EXPECT_FALSE(Manager().IsActive());
    Manager().Update();
    EXPECT_THAT(mEnded, IsEmpty());

    mWoken.clear();
    const int e = Run("Intro");
    Wait(e);
    Manager().Reset();
    EXPECT_THAT(mWoken, ElementsAre(e)) << "a run waiting to start";
    Manager().Update();
    EXPECT_THAT(mBegun, ElementsAre(c)) << "only the run that was begun before the resets";
    EXPECT_THAT(mEnded, IsEmpty());
}

// Acceptance 4: StopAll between a continue request and the next update stops
// the run and reaps it once; nothing is begun for the continue.
TEST_F(DialogRunTest, StopAllAfterAContinueReapsTheRunOnce)
{
    const int id = Run("Intro");
    Manager().Update();
    mBegun.clear();
    mCapture.Clear();
    EXPECT_TRUE(Manager().QueueContinue(id, String("Outro"), String()));
    EXPECT_FALSE(Manager().QueueContinue(id + 1, String("Outro"), String()));
    EXPECT_EQ(Manager().GetDialogInstance(id), Manager().GetDialogInstance(id));
    Manager().StopAll();
    EXPECT_EQ(Manager().GetStartId(), -1);
    Manager().Update();
    Manager().Update();
    EXPECT_THAT(mEnded, ElementsAre(id));
    EXPECT_THAT(mBegun, IsEmpty());
    EXPECT_FALSE(Manager().IsActive());
}

// A continue asked of a run that ends before the next update is dropped with
// it, never started on a run already deleted.
TEST_F(DialogRunTest, AContinueOfARunThatEndsMeanwhileIsDropped)
{
    const int id = Run("Intro");
    Manager().Update();
    mBegun.clear();
    EXPECT_TRUE(Manager().QueueContinue(id, String("Outro"), String()));
    EXPECT_TRUE(Manager().StopInstance(id));
    Manager().Update();
    EXPECT_THAT(mEnded, ElementsAre(id));
    EXPECT_THAT(mBegun, IsEmpty());
    EXPECT_EQ(Manager().GetStartId(), -1);
    EXPECT_FALSE(Manager().IsActive());
}

// A script woken by a stop may reset the manager while the update is under
// way; the runs go once the update is over.
TEST_F(DialogRunTest, AResetFromAStopCallbackLeavesTheUpdateSound)
{
    class ResetOnCall : public FunctionBase {
    public:
        bool IsEqual(const FunctionBase* other) const override { return other == this; }
        void Call(void*, MetaClassDescription*) override { DialogManager::Get()->Reset(); }
    };
    const int first = Run("Bark");
    const int second = Run("Bark");
    Manager().Update();
    Manager().GetDialogInstance(first)->GetStopCallbacks().Add(new ResetOnCall);
    Manager().StopInstance(first);
    EXPECT_FALSE(Manager().IsActive());
    EXPECT_EQ(Manager().GetDialogInstance(second), nullptr);
    Manager().Update();
    EXPECT_THAT(mEnded, IsEmpty());
}

// A dialog-begin callback that stops, drops or resets the runs an update is
// starting: the solo items after it never begin, and their waiters wake.
TEST_F(DialogRunTest, RunsDiscardedByABeginCallbackNeverBegin)
{
    class OnFirstBegin : public FunctionBase {
    public:
        explicit OnFirstBegin(int what) : mWhat(what) {}
        bool IsEqual(const FunctionBase* other) const override { return other == this; }
        void Call(void* id, MetaClassDescription*) override
        {
            if (mDone)
                return;
            mDone = true;
            DialogManager& manager = *DialogManager::Get();
            if (mWhat == 0)
                manager.StopAll();
            else if (mWhat == 1)
                manager.StopInstance(*static_cast<int*>(id) + 1);
            else
                manager.Reset();
        }

    private:
        int mWhat;
        bool mDone = false;
    };
    const char* const what[] = {"StopAll", "StopInstance of the next", "Reset"};
    for (int w = 0; w < 3; ++w) {
        mBegun.clear();
        mWoken.clear();
        auto* begin = new OnFirstBegin(w);
        DialogUI::Get()->GetCallbacks(DialogUI::eDialogBegin).Add(begin);
        const int first = Run("Bark");
        const int second = Run("Bark");
        const int third = Run("Bark");
        for (int id : {first, second, third})
            Wait(id);
        Manager().Update();
        if (w == 1) {
            EXPECT_THAT(mBegun, ElementsAre(first, third)) << what[w];
            EXPECT_THAT(mWoken, ElementsAre(second)) << what[w];
        } else {
            EXPECT_THAT(mBegun, ElementsAre(first)) << what[w];
            EXPECT_THAT(mWoken, ElementsAre(first, second, third)) << what[w];
        }
        DialogUI::Get()->GetCallbacks(DialogUI::eDialogBegin).Delete(begin);
        Manager().StopAll();
        Manager().Update();
        Manager().Update();
        EXPECT_FALSE(Manager().IsActive()) << what[w];
    }
}

// Acceptance 6: a run that ends releases the mood statuses it owns, and no
// others.
TEST_F(DialogRunTest, ARunThatEndsReleasesTheMoodsItOwns)
{
    const int id = Run("Intro");
    Manager().Update();
    EXPECT_EQ(Manager().GetCurrentInstanceId(), id);
    ASSERT_TRUE(Request(1, "Alice", mpCalm, -1, id));
    ASSERT_TRUE(Request(1, "Bob", mpCalm, -1, id + 40));
    FadeInFully();
    Manager().Update();
    EXPECT_THAT(ChainOf("Alice"), IsEmpty());
    EXPECT_EQ(ChainOf("Bob").size(), 1u);
    EXPECT_EQ(Manager().GetCurrentInstanceId(), -1);
}

// The run-time state keys queued for a check go when their set is empty.
TEST_F(DialogRunTest, EmptyRunTimeStateIsRemovedAtTheNextUpdate)
{
    PropertySet* store = dialog_logic_props::GetDialogLogicProps().GetObject();
    ASSERT_NE(store, nullptr);
    const Handle<PropertySet> empty = Cache().AddObject<PropertySet>(
        "empty_state.prop", static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New()));
    auto* held = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    held->SetKeyValue(Symbol("dlg visible"), false, true);
    const Handle<PropertySet> full = Cache().AddObject<PropertySet>("full_state.prop", held);
    store->SetKeyValue(Symbol("empty state"), empty, true);
    store->SetKeyValue(Symbol("full state"), full, true);
    store->SetKeyValue(Symbol("number"), 3, true);
    for (const char* name : {"empty state", "full state", "number", "absent"})
        Manager().QueueRuntimeStateCheck(String(name));
    Manager().Update();
    EXPECT_EQ(store->GetKeyValuePtr<Handle<PropertySet>>(Symbol("empty state"), false), nullptr);
    EXPECT_NE(store->GetKeyValuePtr<Handle<PropertySet>>(Symbol("full state"), false), nullptr);
    EXPECT_NE(store->GetKeyValuePtr<int>(Symbol("number"), false), nullptr);

    dialog_logic_props::ClearDialogLogicProps();
    EXPECT_EQ(store->GetNumKeys(false), 0);
}

// The remap is a copy; Reset forgets it.
TEST_F(DialogRunTest, TheChoreAgentRemapIsCopiedAndForgottenAtReset)
{
    Map<String, String> remap;
    remap[String("A")] = String("B");
    Manager().SetChoreAgentRemap(remap);
    remap[String("C")] = String("D");
    EXPECT_EQ(Manager().GetChoreAgentRemap().size(), 1u);
    Manager().SetChoreAgentRemap(Manager().GetChoreAgentRemap());
    EXPECT_EQ(Manager().GetChoreAgentRemap().size(), 1u);
    Manager().Reset();
    EXPECT_TRUE(Manager().GetChoreAgentRemap().empty());
}

} // namespace
} // namespace dialog_run_test
