/*
 * Checks what belongs to a single dialog context and what a whole run shares. A context made by
 * NewRun gets a fresh ID; one copied from it keeps the ID and works on the same runtime state,
 * transition queue, post-exit calls and execution counts, while its dialog lock and its visited
 * mark are its own. The tests usually change something through one context and read it through the
 * other. They also cover the node budget, snapshots of the queue, and a default-made context,
 * which has no shared state and lets the calls pass without effect.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dlg/runtime/DlgContext.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/runtime/DlgQueued.h"
#include "resource/ObjCacheMgr.h"

namespace {

using dlg_test::DlgTest;

using dlg_test::Queued;

class DlgContextTest : public DlgTest {
protected:
    // Starts a separate run: each call takes the next ID from the fixture's generator. Without an
    // argument the context gets no instance properties from the test.
    Ptr<DlgContext> NewRun(Ptr<PropertySet> props = Ptr<PropertySet>())
    {
        return Ptr<DlgContext>(new DlgContext(mDlg, DlgContext::eLiveRun, &mIds, props));
    }

    // Declared before mDlg, which is initialized from it; members are built in the order of
    // declaration. It is made with a null object, so the tests work on the record and its lock
    // count without a dialog being given.
    HandleObjectInfo* mRecord = HandleObjectInfo::Create(String("scene.dlog"), GetMetaClassDescription<Dlg>(), nullptr);
    Handle<Dlg> mDlg{mRecord};
    // Contexts receive its address. As a fixture member it outlives those made inside a test, and
    // a fresh one for each test makes the IDs start at 1.
    UID::Generator mIds;
};

TEST_F(DlgContextTest, CopiesShareTheIdTheStateAndTheQueue)
{
    Ptr<DlgContext> first = NewRun();
    Ptr<DlgContext> second = NewRun();
    EXPECT_EQ(first->miUniqueID, 1);
    EXPECT_EQ(second->miUniqueID, 2);
    // An empty handle means that the copy stays on its source's dialog, as the record check below
    // confirms. Passing a valid handle replaces the dialog, which the lock test does.
    Ptr<DlgContext> copy(new DlgContext(*first, Handle<Dlg>()));
    EXPECT_EQ(copy->miUniqueID, 1);
    EXPECT_TRUE(copy->SharesRunWith(*first));
    EXPECT_FALSE(copy->SharesRunWith(*second));
    EXPECT_EQ(copy->GetDlgHandle().GetHandleObjectInfo(), mRecord);

    // Written through the copy and read through the source: this works only if both hold the same
    // property set.
    copy->GetRuntimeStateProps()->SetKeyValue(Symbol("is_paused"), true, true);
    EXPECT_TRUE(*first->GetRuntimeStateProps()->GetKeyValuePtr<bool>(Symbol("is_paused"), true));
    copy->RequestInstanceStop(DlgTransitionQueue::eStopPriority);
    EXPECT_EQ(first->GetTransitionQueue(), copy->GetTransitionQueue());
    // The request sent through the copy appears in the source's queue as kind 3 with priority
    // 1000.
    EXPECT_THAT(Queued(*first->GetTransitionQueue()), testing::ElementsAre(testing::Pair(3, 1000)));
    EXPECT_EQ(second->GetTransitionQueue()->GetCount(), 0);
    EXPECT_EQ(first->GetNameSymbol(), Symbol("DlgContext1"));
}

TEST_F(DlgContextTest, EachLiveContextHoldsOneLockUntilItGoes)
{
    // The checks compare with this starting value, so they measure only the locks that the
    // contexts add.
    const int start = mRecord->mLockCount;
    {
        Ptr<DlgContext> first = NewRun();
        Ptr<DlgContext> copy(new DlgContext(*first, Handle<Dlg>()));
        EXPECT_EQ(mRecord->mLockCount, start + 2);
        first.reset();
        // The copy's lock keeps the dialog loaded after its source is gone.
        EXPECT_EQ(mRecord->mLockCount, start + 1);
        HandleObjectInfo* other =
            HandleObjectInfo::Create(String("other.dlog"), GetMetaClassDescription<Dlg>(), nullptr);
        const Handle<Dlg> otherDlg(other);
        // With another dialog given, the copy locks that one instead. The first record's count
        // stays where it was, and the other goes from 0 to 1 and back.
        Ptr<DlgContext> overridden(new DlgContext(*copy, otherDlg));
        EXPECT_EQ(mRecord->mLockCount, start + 1);
        EXPECT_EQ(other->mLockCount, 1);
        overridden.reset();
        EXPECT_EQ(other->mLockCount, 0);
    }
    EXPECT_EQ(mRecord->mLockCount, start);
}

TEST_F(DlgContextTest, TheBudgetCountsDownAndStaysSpent)
{
    Ptr<DlgContext> run = NewRun();
    EXPECT_EQ(run->DecrementNodeCount(), DlgContext::kNoBudget);
    EXPECT_EQ(run->DecrementNodeCount(), DlgContext::kNoBudget);
    // Asking without a budget must not store one; a key left behind here would turn an unlimited
    // run into a limited one.
    EXPECT_FALSE(run->GetRuntimeStateProps()->ExistKey(Symbol("node_count_remaining"), true));

    run->SetNodeCountRemaining(2);
    std::vector<int> answers;
    for (int i = 0; i < 6; ++i)
        answers.push_back(run->DecrementNodeCount());
    // A budget of 2 allows two nodes, answered with what is left: 1, then 0. The next call gives
    // -1, and later ones give -2 while the stored count stays at -1, so the first refusal can be
    // told from the repeated ones.
    EXPECT_THAT(answers, testing::ElementsAre(1, 0, -1, -2, -2, -2));
    EXPECT_EQ(run->GetNodeCountRemaining(), -1);

    // A budget near the sentinel never reaches it.
    run->SetNodeCountRemaining(-998);
    run->DecrementNodeCount();
    EXPECT_EQ(run->DecrementNodeCount(), -2);
}

TEST_F(DlgContextTest, AQueuedJumpSurvivesSnapshotAndRestoreWithItsPayload)
{
    Ptr<DlgContext> run = NewRun();
    DlgTransitionQueue& queue = *run->GetTransitionQueue();
    queue.Add(DlgTransitionQueue::eJump, DlgTransitionQueue::eJumpPriority)
        .mPayload.SetKeyValue(Symbol("jump to node id"), DlgObjID(77), true);
    // The snapshot must hold its own copy of the entries, payload included, because the queue is
    // cleared right after it is taken.
    DlgTransitionSnapshot snapshot = run->SnapshotTransitions();
    queue.Clear();
    // The halt makes the restore prove that it replaces the contents: appending would leave two
    // entries and a halt still pending.
    queue.Add(DlgTransitionQueue::eHalt, DlgTransitionQueue::eHaltPriority);
    EXPECT_TRUE(run->IsHaltPending());

    run->RestoreTransitions(snapshot);
    // The reference taken before the snapshot still shows the restored entry, so the same queue
    // object is refilled.
    ASSERT_EQ(queue.GetCount(), 1);
    EXPECT_FALSE(run->IsHaltPending());
    const DlgObjID* target = queue.Front()->mPayload.GetKeyValuePtr<DlgObjID>(Symbol("jump to node id"), true);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(*target, DlgObjID(77));
    // The snapshot is released by an explicit call, which also resets its queue pointer.
    DlgContext::FreeTransitionSnapshot(snapshot);
    EXPECT_FALSE(snapshot.mpQueue);
}

TEST_F(DlgContextTest, RestoringASnapshotTakenWithoutAQueueEmptiesTheQueue)
{
    Ptr<DlgContext> run = NewRun();
    const DlgTransitionSnapshot snapshot = run->SnapshotTransitions();
    // A new run has no queue until something needs one. The snapshot records this, and the restore
    // then removes the stop that was queued in the meantime.
    EXPECT_FALSE(snapshot.mbHadQueue);
    run->RequestInstanceStop(DlgTransitionQueue::eStopPriority);
    run->RestoreTransitions(snapshot);
    EXPECT_EQ(run->GetTransitionQueue()->GetCount(), 0);
}

TEST_F(DlgContextTest, ADefaultContextHasNothingToShareAndIgnoresTheCalls)
{
    Ptr<DlgContext> bare(new DlgContext());
    EXPECT_EQ(bare->GetRunMode(), DlgContext::eLiveRun);
    EXPECT_EQ(bare->miUniqueID, UID::InvalidID());
    EXPECT_EQ(bare->GetRuntimeStateProps(), nullptr);
    EXPECT_EQ(bare->GetTransitionQueue(), nullptr);
    // Without runtime state there is nowhere to keep a budget, so the answer is the same as for a
    // run that has none.
    EXPECT_EQ(bare->DecrementNodeCount(), DlgContext::kNoBudget);
    bare->RequestInstanceStop(1000);
    bare->AddPostExitScriptCall(String("x()"));
    EXPECT_FALSE(bare->IsHaltPending());
    const DlgTransitionSnapshot snapshot = bare->SnapshotTransitions();
    bare->RestoreTransitions(snapshot);
}

TEST_F(DlgContextTest, PostExitCallsAreKeptInOrderForTheWholeRun)
{
    Ptr<DlgContext> run = NewRun();
    Ptr<DlgContext> copy(new DlgContext(*run, Handle<Dlg>()));
    run->AddPostExitScriptCall(String("first()"));
    // One call is added through each context and both are read through the source, so the order
    // has to be that of the whole run and not kept for each context.
    copy->AddPostExitScriptCall(String("second()"));
    DCArray<String> calls;
    run->GetPostExitScriptCalls(calls);
    ASSERT_EQ(calls.GetSize(), 2);
    EXPECT_EQ(std::string(calls[0].c_str()), "first()");
    EXPECT_EQ(std::string(calls[1].c_str()), "second()");
}

TEST_F(DlgContextTest, InstancePropertiesNotFlaggedAsRunTimeGetTheWarning)
{
    PropertySet unflagged;
    PropertySet flagged;
    // This flag is the one difference between the two sets, so it alone decides about the warning.
    flagged.mPropertyFlags.Set(PropertySet::eRunTimeSet);
    NewRun(Ptr<PropertySet>(&flagged));
    EXPECT_TRUE(Texts().empty());
    NewRun(Ptr<PropertySet>(&unflagged));
    EXPECT_THAT(Texts(), testing::ElementsAre("Warning, DlgContext created with instance properties not flagged as "
                                              "runtime props.  Dialog using this context will not affect save "
                                              "games."));
}

// Adds nothing to its base; it only gives the visitor factory a type of its own to make.
class CountingVisitor : public DlgContextVisitor {};

TEST_F(DlgContextTest, VisitorsSeeEachContextOnceAndCopiesStartUnvisited)
{
    Ptr<DlgContext> run = NewRun();
    Ptr<DlgContextVisitor> visitor = run->AddVisitor(DlgContextVisitorFactoryOf<CountingVisitor>::Get());
    ASSERT_TRUE(visitor);
    run->VisitOnce();
    EXPECT_TRUE(run->IsVisited());
    // The source has already been visited. The copy takes over its visitor but not the mark, so
    // that visitors can still see the copy.
    Ptr<DlgContext> copy(new DlgContext(*run, Handle<Dlg>()));
    EXPECT_FALSE(copy->IsVisited());
    EXPECT_EQ(copy->GetVisitorCount(), 1);
}

TEST_F(DlgContextTest, ExecutionCountsStartAtOneAndLiveInTheInstanceProperties)
{
    PropertySet state;
    state.mPropertyFlags.Set(PropertySet::eRunTimeSet);
    Ptr<DlgContext> run = NewRun(Ptr<PropertySet>(&state));
    EXPECT_EQ(run->GetExecutionCount(DlgObjID(5)), 0);
    run->IncrementExecutionCount(DlgObjID(5));
    EXPECT_EQ(run->GetExecutionCount(DlgObjID(5)), 1);
    Ptr<DlgContext> copy(new DlgContext(*run, Handle<Dlg>()));
    // The count goes from 1 to 2 although the second increment came through the copy, because both
    // contexts count in the same property set.
    copy->IncrementExecutionCount(DlgObjID(5));
    EXPECT_EQ(run->GetExecutionCount(DlgObjID(5)), 2);
    EXPECT_EQ(run->GetExecutionCount(DlgObjID(6)), 0);
    DlgContext::ExecutionCountMap* map = DlgContext::GetExecutionCountMap(&state);
    ASSERT_NE(map, nullptr);
    // Asking about ID 6 above left no entry: reading a count does not add one to the map.
    EXPECT_EQ(map->size(), 1u);
    DlgContext::EraseExecutionCount(map, DlgObjID(5));
    // A null map is accepted and nothing happens, so a caller can pass on the result of
    // GetExecutionCountMap unchecked.
    DlgContext::EraseExecutionCount(nullptr, DlgObjID(5));
    EXPECT_EQ(run->GetExecutionCount(DlgObjID(5)), 0);

    Ptr<DlgContext> bare(new DlgContext());
    bare->IncrementExecutionCount(DlgObjID(5));
    EXPECT_EQ(bare->GetExecutionCount(DlgObjID(5)), 0);
    EXPECT_EQ(DlgContext::GetExecutionCountMap(nullptr), nullptr);
}

TEST_F(DlgContextTest, WithoutInstancePropertiesARunWritesToTheSavedDialogState)
{
    {
        // The saved dialog state is available while this cache lives. The scope ends it, so the
        // last check runs without one.
        ObjCacheMgr cache;
        Ptr<DlgContext> run = NewRun();
        PropertySet* saved = run->GetInstanceProps().get();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved, DlgContext::GetDialogStateProps().GetObject());
        EXPECT_EQ(std::string(DlgContext::GetDialogStateProps().GetObjectName().c_str()), "all_dlg_state.prop");
        // The saved set is flagged as run time, which is why no warning is logged for it.
        EXPECT_TRUE(saved->IsRunTime());
        EXPECT_TRUE(Texts().empty());
    }
    // Without a cache there is no such set and nothing is counted.
    EXPECT_EQ(NewRun()->GetInstanceProps().get(), nullptr);
}

} // namespace
