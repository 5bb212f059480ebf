/*
 * Runs small dialogs through the executor and checks the order in which nodes begin, end, pause
 * and stop. Behaviour() tells a node by name what to do when it is stepped, Log() collects what
 * the nodes did, and end callbacks show who was told about the end of a run. RunDlg creates an
 * instance and returns its ID, Update steps the instances, and finished ones are retired in the
 * same update. Much of the rest is about transitions: jumps, stops and halts are queued on an
 * instance and decided by ProcessPendingTransition, whose flags say which kinds may be acted on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "dlg/runtime/DlgExecutor.h"
#include "dlg/tests/runtime/DlgTestKind.h"

namespace {

using dlg_test::Id;

using dlg_test::Behaviour;
using dlg_test::Log;

// The shared base supplies the executor and a dialog whose nodes A, B, C and D follow each other.
// Unless a test sets a behaviour, a node begins and ends within one step.
class DlgExecutorTest : public dlg_test::DlgRunTest {};

TEST_F(DlgExecutorTest, AChainRunsInOrderAndIsRetiredInTheSameUpdate)
{
    // With false as the last argument nothing is stepped yet, as the empty log below shows. With
    // true the run is stepped within the call, which other tests use to have a node under way at
    // once.
    const int id = mExecutor.RunDlg(NewRun(), Id("A"), false);
    ASSERT_EQ(id, 1);
    std::vector<int> ended;
    mExecutor.FindInstance(id)->AddEndCallback([&](int which) { ended.push_back(which); });
    EXPECT_TRUE(Log().empty());
    mExecutor.Update();
    EXPECT_THAT(Log(),
                testing::ElementsAre("begin A", "end A", "begin B", "end B", "begin C", "end C", "begin D", "end D"));
    EXPECT_THAT(ended, testing::ElementsAre(1));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
    // Every context of the run is gone, and its locks with it.
    EXPECT_EQ(mHandle.GetHandleObjectInfo()->mLockCount, 0);
    EXPECT_EQ(mExecutor.RunDlg(NewRun(), Id("nowhere"), true), UID::InvalidID());
    // The refused start used up an ID as well: the first run had 1, so this one gets 3.
    EXPECT_EQ(mExecutor.RunDlgByName(NewRun(), Symbol("C"), true), 3);
}

TEST_F(DlgExecutorTest, TheModeBitsGiveTheTransitionFlags)
{
    // Mode bit 2 alone gives 5 and bit 4 alone gives 2; together, as mode 6, they give 5 + 2 = 7.
    // Mode bit 1 overrides both, so each odd mode gives 3.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 3}, {2, 5}, {3, 3}, {4, 2}, {5, 3}, {6, 7}, {7, 3}};
    for (const auto& [mode, flags] : cases)
        EXPECT_EQ(DlgExecutor::TransitionFlagsFor(mode), flags) << mode;
}

TEST_F(DlgExecutorTest, InstancesJumpingForeverAreTerminatedAtThePassLimit)
{
    // A and B jump to each other without end, so only the limit can bring this update to a close.
    Behaviour()["A"] = "jump:B";
    Behaviour()["B"] = "jump:A";
    Behaviour()["C"] = "hold";
    const int looping = mExecutor.RunDlg(NewRun(), Id("A"), false);
    const int holding = mExecutor.RunDlg(NewRun(), Id("C"), false);
    mExecutor.Update();
    EXPECT_EQ(mExecutor.FindInstance(looping), nullptr);
    // The limit ends the looping run and spares the one that merely waits on its node.
    ASSERT_NE(mExecutor.FindInstance(holding), nullptr);
    // One node begins in each pass, so the begins of A and B together equal the limit.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "begin A") + std::count(Log().begin(), Log().end(), "begin B"),
              DlgExecutor::kPassLimit);
}

TEST_F(DlgExecutorTest, PauseKeepsTheNodeAndResumeContinuesIt)
{
    Behaviour()["B"] = "hold";
    const int id = mExecutor.RunDlg(NewRun(), Id("A"), true);
    // The run was stepped inside RunDlg: A is over and B holds. The pointer is kept to check later
    // that the instance still has this very node instance.
    const Ptr<DlgNodeInstance> onB = mExecutor.FindInstance(id)->GetCurrentNodeInstance();
    mExecutor.Pause(id);
    // B would now finish at the next step, so if the node is unchanged after the update, the pause
    // is the reason.
    Behaviour()["B"] = "";
    mExecutor.Update();
    EXPECT_EQ(mExecutor.FindInstance(id)->GetCurrentNodeInstance(), onB);
    mExecutor.Resume(id);
    mExecutor.Update();
    EXPECT_EQ(mExecutor.FindInstance(id), nullptr);
    // B begins once. Resuming continues it where it was, and the rest of the chain then runs in
    // the same update.
    EXPECT_THAT(Log(), testing::ElementsAre("begin A", "end A", "begin B", "pause B", "resume B", "end B", "begin C",
                                            "end C", "begin D", "end D"));
}

TEST_F(DlgExecutorTest, StopWithAndWithoutNotifyAndStopAfterNode)
{
    Behaviour()["A"] = "hold";
    std::vector<int> ended;
    const int quiet = mExecutor.RunDlg(NewRun(), Id("A"), true);
    const int told = mExecutor.RunDlg(NewRun(), Id("A"), true);
    mExecutor.FindInstance(quiet)->AddEndCallback([&](int which) { ended.push_back(which); });
    mExecutor.FindInstance(told)->AddEndCallback([&](int which) { ended.push_back(which); });
    // The second argument retires the run at once and the third tells its callbacks. This run goes
    // immediately and in silence; the next one stays listed until the update and is told.
    mExecutor.StopInstance(quiet, true, false);
    mExecutor.StopInstance(told, false, true);
    EXPECT_EQ(mExecutor.FindInstance(quiet), nullptr);
    EXPECT_NE(mExecutor.FindInstance(told), nullptr);
    mExecutor.Update();
    EXPECT_EQ(mExecutor.FindInstance(told), nullptr);
    // Told once: a stopped instance is not stepped again before it goes.
    EXPECT_THAT(ended, testing::ElementsAre(told));

    Log().clear();
    Behaviour()["A"] = "";
    const int stopping = mExecutor.RunDlg(NewRun(), Id("A"), false);
    // Requested before the first step. A still runs to its end, but the chain does not go on to B.
    mExecutor.StopAfterNodeCompletes(stopping, false);
    mExecutor.Update();
    EXPECT_THAT(Log(), testing::ElementsAre("begin A", "end A"));
    EXPECT_EQ(mExecutor.FindInstance(stopping), nullptr);
}

// A run retired at once from inside the walk (a node stopping a run of the
// executor stepping it) leaves the list only when the walk is over: every
// other run is still stepped in that update.
TEST_F(DlgExecutorTest, ARunRetiredDuringTheWalkLeavesWhenItEndsAndNoOtherRunIsSkipped)
{
    // One row for each position of the victim relative to the stopping run, since removing a run
    // from the list during the walk could shift the ones after it.
    struct Case {
        const char* name;
        int victim; // 0, 1, 2: the first, second (the stopping one) or third run
        std::vector<std::string> log;
        int running; // after the update
    };
    // D has no behaviour set and finishes in the same update. With A or C as the victim, one of
    // the two holding runs is left; with D as the victim both are left, so the count is 2, and D
    // is stopped without having begun.
    const Case cases[] = {
        {"an earlier run", 0, {"begin A", "begin C", "stop A", "kill queued", "begin D", "end D"}, 1},
        {"the stopping run itself", 1, {"begin A", "begin C", "stop C", "kill queued", "begin D", "end D"}, 1},
        {"a later run", 2, {"begin A", "begin C", "stop D", "kill queued"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        Behaviour()["A"] = "hold";
        // The runs are created without being stepped because the kill order for C needs the
        // victim's ID, which is known only now. The braces fix the order of creation as A, C, D.
        const int runs[3] = {mExecutor.RunDlg(NewRun(), Id("A"), false), mExecutor.RunDlg(NewRun(), Id("C"), false),
                             mExecutor.RunDlg(NewRun(), Id("D"), false)};
        Behaviour()["C"] = "kill:" + std::to_string(runs[c.victim]);
        std::vector<int> ended;
        mExecutor.FindInstance(runs[c.victim])->AddEndCallback([&](int which) { ended.push_back(which); });
        mExecutor.Update();
        EXPECT_EQ(Log(), c.log);
        // Exactly one entry: the victim is told of its end once, although the walk is still under
        // way at that moment.
        EXPECT_EQ(ended, std::vector<int>{runs[c.victim]});
        EXPECT_EQ(mExecutor.FindInstance(runs[c.victim]), nullptr);
        // The third run is gone in each case, either because D finished or because it was the
        // victim.
        EXPECT_EQ(mExecutor.FindInstance(runs[2]), nullptr);
        EXPECT_EQ(mExecutor.GetRunningCount(), c.running);
        Behaviour()["C"] = "hold";
        // Removes the runs still holding, so the next case starts with an empty executor.
        mExecutor.Clear();
    }
}

TEST_F(DlgExecutorTest, TheBudgetLimitsTheNodeInstancesOfAChain)
{
    Ptr<DlgContext> run = NewRun();
    run->SetNodeCountRemaining(2);
    mExecutor.RunDlg(run, Id("A"), false);
    mExecutor.Update();
    // A and B, besides the one made for the start's veto alone.
    EXPECT_EQ(mFactory.mMade - 1, 2);
    // The third node, C, is not begun once the budget of 2 is spent.
    EXPECT_THAT(Log(), testing::ElementsAre("begin A", "end A", "begin B", "end B"));
}

TEST_F(DlgExecutorTest, ActingOnTheFrontTransitionEmptiesTheQueue)
{
    // The queue to set up, the flags to pass, and what must follow: whether the transition is
    // acted on and how many entries remain.
    struct Case {
        const char* name;
        // Pairs of kind and priority, added in this order.
        std::vector<std::pair<int, int>> queued;
        int flags;
        bool acts;
        int left;
    };
    // A transition that is acted on takes the whole queue with it: the first stop leaves 0 of 3
    // entries. A refused one leaves the queue as it was, so a stop met with flag 1 keeps both.
    const Case cases[] = {
        {"nothing queued", {}, 7, false, 0},
        {"a stop with the stop flag", {{3, 1000}, {1, 500}, {2, 500}}, 2, true, 0},
        {"a stop without it", {{3, 1000}, {1, 500}}, 1, false, 2},
        {"an evaluation stop with its flag", {{2, 500}}, 4, true, 0},
        {"an evaluation stop under the manager", {{2, 500}}, 3, false, 1},
        {"a halt is never acted on", {{4, 2000}, {3, 1000}}, 7, false, 2},
    };
    for (const Case& c : cases) {
        Behaviour()["A"] = "hold";
        // Stepped at once and held on A, so there is a node instance to drop or to keep.
        const int id = mExecutor.RunDlg(NewRun(), Id("A"), true);
        const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
        ASSERT_TRUE(instance) << c.name;
        for (const auto& [kind, priority] : c.queued)
            instance->GetTransitionQueue()->Add(kind, priority);
        EXPECT_EQ(instance->ProcessPendingTransition(c.flags), c.acts) << c.name;
        EXPECT_EQ(instance->GetTransitionQueue()->GetCount(), c.left) << c.name;
        // A stop drops the node without stopping it; a refused one keeps it.
        EXPECT_EQ(instance->GetCurrentNodeInstance() == nullptr, c.acts) << c.name;
        // Also stops the node if the instance still has one, which the count after the loop relies
        // on.
        mExecutor.StopInstance(id, true, false);
    }
    // Six cases, two of which act and drop their node without stopping it. The other four still
    // have A when the instance is stopped.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "stop A"), 4);
}

TEST_F(DlgExecutorTest, OfTwoEqualJumpsTheEarlierIsTakenAndTheOtherDropped)
{
    Behaviour()["A"] = "hold";
    const int id = mExecutor.RunDlg(NewRun(), Id("A"), true);
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    for (const char* target : {"C", "B"})
        instance->GetTransitionQueue()
            ->Add(DlgTransitionQueue::eJump, DlgTransitionQueue::eJumpPriority)
            .mPayload.SetKeyValue(Symbol("jump to node id"), Id(target), true);
    // No dialog in the payload: the jump goes nowhere and the run finishes.
    EXPECT_TRUE(instance->ProcessPendingTransition(1));
    EXPECT_EQ(instance->GetTransitionQueue()->GetCount(), 0);
    EXPECT_EQ(instance->GetCurrentNodeInstance(), nullptr);
    instance->GetTransitionQueue()
        ->Add(DlgTransitionQueue::eJump, DlgTransitionQueue::eJumpPriority)
        .mPayload.SetKeyValue(Symbol("jump to node dlg"), mHandle, true);
    // The dialog and the node ID go into the payload of the same entry. It is the only one in the
    // queue at this point, so Front is the jump added just above.
    instance->GetTransitionQueue()->Front()->mPayload.SetKeyValue(Symbol("jump to node id"), Id("C"), true);
    instance->GetTransitionQueue()
        ->Add(DlgTransitionQueue::eJump, DlgTransitionQueue::eJumpPriority)
        .mPayload.SetKeyValue(Symbol("jump to node id"), Id("B"), true);
    EXPECT_TRUE(instance->ProcessPendingTransition(1));
    ASSERT_TRUE(instance->GetCurrentNodeInstance());
    // Both jumps have the same priority and C was queued first. B's jump also has no dialog, so
    // taking that one would have left no node at all.
    EXPECT_EQ(instance->GetCurrentNodeInstance()->GetNode()->GetID(), Id("C"));
}

TEST_F(DlgExecutorTest, AHaltAtTheFrontKeepsTheInstanceFromAdvancing)
{
    // B ends with a halt in the queue. C is therefore not begun, and the run is retired in this
    // update instead of waiting.
    Behaviour()["B"] = "halt";
    const int id = mExecutor.RunDlg(NewRun(), Id("A"), false);
    mExecutor.Update();
    EXPECT_THAT(Log(), testing::ElementsAre("begin A", "end A", "begin B", "end B"));
    EXPECT_EQ(mExecutor.FindInstance(id), nullptr);
}

TEST_F(DlgExecutorTest, PendingNodesFollowAJumpedChainAndAreDroppedWithAMissingTarget)
{
    // Jumps to D and leaves B pending. D has nothing after it, so the run goes on with B and
    // follows its chain through C to D again. A is stopped, not ended, because the jump leaves it.
    Behaviour()["A"] = "jump:D:B";
    mExecutor.RunDlg(NewRun(), Id("A"), false);
    mExecutor.Update();
    EXPECT_THAT(Log(), testing::ElementsAre("begin A", "stop A", "begin D", "end D", "begin B", "end B", "begin C",
                                            "end C", "begin D", "end D"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);

    Log().clear();
    // The dialog has no node X. The pending B must go with the failed jump; if it stayed, the run
    // would carry on there.
    Behaviour()["A"] = "jump:X:B";
    mExecutor.RunDlg(NewRun(), Id("A"), false);
    mExecutor.Update();
    EXPECT_THAT(Log(), testing::ElementsAre("begin A", "stop A"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
}

TEST_F(DlgExecutorTest, AnInstanceOwnsWhatIsAttachedToIt)
{
    Behaviour()["A"] = "hold";
    const int id = mExecutor.RunDlg(NewRun(), Id("A"), true);
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    // The instance takes over the object with AddObjData, so the test does not delete it.
    auto* attached = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    ASSERT_EQ(instance->AddObjData(Symbol("notes"), attached), attached);
    EXPECT_EQ(instance->GetObjData<PropertySet>(Symbol("notes"), false), attached);
    // The instance is still alive here, and with it the dialog's lock.
    EXPECT_GT(mHandle.GetHandleObjectInfo()->mLockCount, 0);
}

TEST_F(DlgExecutorTest, StopAllStopsEveryNodeQuietlyAndRetiresAtOnce)
{
    Behaviour()["A"] = "hold";
    Behaviour()["C"] = "hold";
    std::vector<int> ended;
    for (const char* start : {"A", "C"}) {
        const int id = mExecutor.RunDlg(NewRun(), Id(start), true);
        mExecutor.FindInstance(id)->AddEndCallback([&](int which) { ended.push_back(which); });
    }
    // The begins from the two starts are dropped, which leaves only what StopAll causes.
    Log().clear();
    mExecutor.StopAll();
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
    EXPECT_THAT(Log(), testing::ElementsAre("stop A", "stop C"));
    EXPECT_TRUE(ended.empty());
    // Repeated on an empty executor, and followed by calls with the unused ID 99: both must pass
    // without effect.
    mExecutor.StopAll();
    mExecutor.StopInstance(99, true, true);
    mExecutor.Pause(99);
    mExecutor.Resume(99);
    EXPECT_EQ(mExecutor.FindInstance(99), nullptr);
}

TEST_F(DlgExecutorTest, AStopRequestedByANodeEndsItsInstanceWhileAnotherRunsOn)
{
    Behaviour()["A"] = "stop";
    Behaviour()["C"] = "hold";
    const int stopping = mExecutor.RunDlg(NewRun(), Id("A"), false);
    const int holding = mExecutor.RunDlg(NewRun(), Id("C"), false);
    mExecutor.Update();
    EXPECT_EQ(mExecutor.FindInstance(stopping), nullptr);
    EXPECT_NE(mExecutor.FindInstance(holding), nullptr);
    // A neither ends nor logs a stop, since a stop carried out from the queue drops the node. The
    // other run still gets its step in the same update.
    EXPECT_THAT(Log(), testing::ElementsAre("begin A", "begin C"));
}

TEST_F(DlgExecutorTest, RunsNestedTooDeepWithinOneUpdateEndWithOneLine)
{
    dlg_test::DlgGraphBuilder(mDlg).Node<DlgNodeText>("N", "none", true);
    // The node starts a further run on itself within the same update, so the runs nest until the
    // executor refuses one.
    Behaviour()["N"] = "nest";
    mExecutor.RunDlg(NewRun(), Id("N"), false);
    mExecutor.Update();
    // The runs up to the limit are all kept; only the start beyond it is refused, and it leaves
    // the one line checked below.
    EXPECT_EQ(mExecutor.GetRunningCount(), DlgExecutor::kMaxNesting);
    const std::string line = "Dialog \"run.dlog\" not started: dialogs nested more than 64 deep.";
    EXPECT_THAT(Texts(), testing::ElementsAre(line));
    EXPECT_EQ(mCapture.Lines().at(0).channel, "");
}

TEST_F(DlgExecutorTest, ARunCanStartOnTheChainOfOneChildOfANode)
{
    dlg_test::DlgGraphBuilder build(mDlg);
    // A choices node with one child C1, whose chain consists of the text node E.
    auto& choices = build.Node<DlgNodeChoices>("CH", "none", true);
    build.Head<DlgChoice>(choices.mChoices, "C1", "E");
    build.Node<DlgNodeText>("E", "C1", true);
    // An unknown child, an unknown node, a node without that child, and a node given as its own
    // child: each must be refused with the invalid ID.
    const std::pair<const char*, const char*> refused[] = {{"CH", "C9"}, {"X", "C1"}, {"A", "C1"}, {"CH", "CH"}};
    for (const auto& [node, child] : refused)
        EXPECT_EQ(mExecutor.RunDlgFromHandle(NewRun(), Id(node), Id(child), true), UID::InvalidID()) << node << child;
    const int id = mExecutor.RunDlgFromChild(NewRun(), Id("CH"), Id("C1"), false);
    ASSERT_NE(id, UID::InvalidID());
    mExecutor.Update();
    // The run starts directly on the child's chain; the choices node itself is not begun.
    EXPECT_THAT(Log(), testing::ElementsAre("begin E", "end E"));
    EXPECT_EQ(mExecutor.FindInstance(id), nullptr);
}

// The run time's objects come from pools: a run stopped from its own node
// (retired at once, its end told) whose end callback starts new runs hands
// its storage on only once nothing holds it, and the stopping node, still
// under way, goes on safely (the sanitizer build poisons free pooled
// storage, so a read of it would be reported).
TEST_F(DlgExecutorTest, ARunStoppedFromItsOwnNodeWhileItsEndStartsOthersLeavesEachItsOwnStorage)
{
    Behaviour()["A"] = "hold";
    Behaviour()["C"] = "hold";
    const int stopping = mExecutor.RunDlg(NewRun(), Id("A"), false);
    // The order needs the run's own ID, so it replaces the hold after RunDlg; the run has not been
    // stepped at that point.
    Behaviour()["A"] = "kill:" + std::to_string(stopping);
    std::vector<int> started;
    // Called inside Update, while the stopping node is still on the stack. Starting twenty runs
    // there asks the pools for storage at the most delicate moment. The captured vector outlives
    // the call.
    mExecutor.FindInstance(stopping)->AddEndCallback([&](int) {
        for (int i = 0; i < 20; ++i)
            started.push_back(mExecutor.RunDlg(NewRun(), Id("C"), false));
    });
    mExecutor.Update();
    ASSERT_EQ(started.size(), 20u);
    EXPECT_EQ(mExecutor.FindInstance(stopping), nullptr);
    // No C has begun: runs started by the callback wait for the next update.
    EXPECT_THAT(Log(), testing::ElementsAre("begin A", "stop A", "kill queued"));
    std::set<const DlgInstance*> addresses;
    for (int id : started) {
        const Ptr<DlgInstance> run = mExecutor.FindInstance(id);
        ASSERT_NE(run, nullptr);
        // The executor keeps these runs alive together, so two equal addresses would mean that
        // storage was handed out twice.
        addresses.insert(run.get());
    }
    EXPECT_EQ(addresses.size(), started.size()) << "every new run has storage of its own";
    mExecutor.Update();
    // The second update steps the new runs, and each stays on its held node.
    EXPECT_EQ(mExecutor.GetRunningCount(), 20);
}

} // namespace
