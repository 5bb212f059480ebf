/*
 * Finds out what a dialog would reach by running it. Each search copies the caller's context,
 * gives the copy a finder visitor, lets RunToCompletion step the run for a few passes and reads
 * the finder's results. EvaluationScope brackets the run, because the copy shares the caller's
 * transition queue and the executor may be the manager that also drives other runs.
 * LeadsToUnplayedNode builds on the collecting search and recurses through the visible children of
 * the choices it finds until its depth is used up.
 */
#include "dlg/runtime/DlgEvaluation.h"

#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgChildSet.h"
#include "dlg/graph/DlgNode.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/visitors/DlgVisitorNodeFinderCrit.h"
#include "dlg/visitors/DlgVisitorNodeFinderExchange.h"

namespace {

// Passes of update and transitions an evaluation run gets.
constexpr int kEvaluationPasses = 3;

// Restores the executor's mode bits and the caller's queue on every way out.
// The evaluation starts on an empty queue: the caller's pending jump or stop
// is not the evaluation's to act on.
class EvaluationScope {
public:
    EvaluationScope(DlgExecutor& executor, DlgContext& context)
        : mExecutor(executor), mContext(context), mModeBits(executor.GetModeBits()),
          mSnapshot(context.SnapshotTransitions())
    {
        // The snapshot was taken in the initializer list, before this clears the queue. The queue
        // is asked for only if one existed, since asking would make one.
        if (DlgTransitionQueue* queue = mSnapshot.mbHadQueue ? context.GetTransitionQueue() : nullptr)
            queue->Clear();
        mExecutor.SetModeBits(mModeBits | DlgExecutor::eModeEvaluation);
    }
    ~EvaluationScope()
    {
        mContext.RestoreTransitions(mSnapshot);
        DlgContext::FreeTransitionSnapshot(mSnapshot);
        // Puts the saved bits back instead of switching the evaluation bit off, so an evaluation
        // nested in another leaves the outer one still in evaluation mode.
        mExecutor.SetModeBits(mModeBits);
    }
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

private:
    DlgExecutor& mExecutor;
    DlgContext& mContext;
    int mModeBits;
    DlgTransitionSnapshot mSnapshot;
};

// Null for a dialog that is not loaded, a null id or an id the dialog does not have.
DlgNode* FindNode(const Handle<Dlg>& dlg, const DlgObjID& id)
{
    Dlg* loaded = dlg.GetObject();
    return loaded && !id.IsNull() ? loaded->FindByID(id) : nullptr;
}

} // namespace

DlgExecutor& DlgGetEvaluationExecutor()
{
    // The manager is itself an executor and is preferred while it exists; the static one stands in
    // for it otherwise.
    if (DlgManager* manager = DlgManager::Get())
        return *manager;
    static DlgExecutor sExecutor;
    sExecutor.SetModeBits(DlgExecutor::eModeJumpsAndStops | DlgExecutor::eModeEvaluation);
    return sExecutor;
}

void DlgExecutor::RunToCompletion(const Ptr<DlgContext>& context, const DlgObjID& startId, const DlgObjID& childId)
{
    if (!context || !context->GetDlgHandle().GetObject())
        return;
    // Declared before the instance, so it is undone last: the caller's queue and the mode bits
    // come back only after the run has been retired.
    EvaluationScope scope(*this, *context);
    const size_t before = mRunning.size();
    const int id =
        childId.IsNull() ? RunDlg(context, startId, false) : RunDlgFromHandle(context, startId, childId, false);
    // Without an id or a new entry in mRunning no run was started, and reading mRunning[before]
    // would go past the end.
    if (id == UID::InvalidID() || mRunning.size() <= before)
        return;
    // New runs are appended, so with two already running the one just started is at index 2. The
    // counted reference keeps it alive while it is stepped.
    const Ptr<DlgInstance> instance = mRunning[before];
    // Read after the scope has set the evaluation bit, so the flags reflect evaluation mode.
    const int flags = TransitionFlagsFor(mModeBits);
    // Ends early when the run finishes or ProcessPendingTransition answers false. A run still
    // going after the third pass is retired all the same.
    for (int pass = 0; pass < kEvaluationPasses; ++pass) {
        if (instance->Update() == DlgInstance::eFinished)
            break;
        if (!instance->ProcessPendingTransition(flags))
            break;
    }
    RetireInstance(instance);
}

DlgNodeRef DlgExecutor::EvaluateToNode(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                       const DlgNodeCriteria& criteria, const DlgObjID& startId,
                                       const DlgObjID& childId, bool countExecutions)
{
    DlgNodeRef result;
    if (!context)
        return result;
    // A handle with no record means the context's own dialog. Whether that dialog is loaded is a
    // separate question, asked next.
    const Handle<Dlg> used = dlg.GetHandleObjectInfo() ? dlg : context->GetDlgHandle();
    if (!used.GetObject())
        return result;
    // The copy shares the caller's transient state, so a node budget set there applies to this run
    // too. The mode, the visitors and the dialog can differ without changing the caller's context.
    Ptr<DlgContext> run(new DlgContext(*context, used));
    run->SetRunMode(countExecutions ? DlgContext::eCountingEvaluation : DlgContext::eEvaluation);
    // Must come before AddVisitor: the copy arrives with the caller's visitors, which are not to
    // be shown the trial run's objects.
    run->ClearVisitors();
    const Ptr<DlgContextVisitor> visitor = run->AddVisitor(DlgVisitorNodeFinderCritFactory::Get());
    // Points into the object that visitor holds, so it is valid only as long as that reference is
    // kept.
    auto* finder = dynamic_cast<DlgVisitorNodeFinderCrit*>(visitor.get());
    if (!finder)
        return result;
    finder->mCriteria = criteria;
    // One match is enough here, as only the first result is read below.
    finder->mbStopAtMatch = true;
    RunToCompletion(run, startId, childId);
    if (!finder->mResults.empty()) {
        const DlgObjIDAndDlg& first = finder->mResults[0];
        // The finder kept an id and a dialog, so the node is looked up now. It is null if the id
        // can no longer be found, though the dialog is still filled in.
        result.mpNode = FindNode(first.mDlg, first.mID);
        result.mDlg = first.mDlg;
    }
    return result;
}

DlgNodeRef DlgExecutor::EvaluateToNodeByName(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                             const DlgNodeCriteria& criteria, Symbol name, bool countExecutions)
{
    if (!context)
        return DlgNodeRef();
    const Handle<Dlg> used = dlg.GetHandleObjectInfo() ? dlg : context->GetDlgHandle();
    Dlg* loaded = used.GetObject();
    DlgNode* start = loaded ? loaded->FindNodeByName(name) : nullptr;
    // An unknown name gives an empty answer without starting a run.
    if (!start)
        return DlgNodeRef();
    return EvaluateToNodeFrom(context, used, criteria, start->GetID(), countExecutions);
}

void DlgExecutor::CollectNodesOfType(DCArray<DlgObjIDAndDlg>& out, const Ptr<DlgContext>& context,
                                     const Handle<Dlg>& dlg, const DlgNodeCriteria& criteria, const DlgObjID& startId,
                                     const DlgObjID& childId, bool countExecutions)
{
    if (!context)
        return;
    const Handle<Dlg> used = dlg.GetHandleObjectInfo() ? dlg : context->GetDlgHandle();
    if (!used.GetObject())
        return;
    Ptr<DlgContext> run(new DlgContext(*context, used));
    run->SetRunMode(countExecutions ? DlgContext::eCountingEvaluation : DlgContext::eEvaluation);
    run->ClearVisitors();
    const Ptr<DlgContextVisitor> visitor = run->AddVisitor(DlgVisitorNodeFinderCritFactory::Get());
    auto* finder = dynamic_cast<DlgVisitorNodeFinderCrit*>(visitor.get());
    if (!finder)
        return;
    finder->mCriteria = criteria;
    // The run goes on past a match, so that the later ones are collected as well.
    finder->mbStopAtMatch = false;
    RunToCompletion(run, startId, childId);
    // Appends: entries the caller already had in the array stay in front.
    for (const DlgObjIDAndDlg& found : finder->mResults)
        out.Add(found);
}

DlgNodeRef DlgExecutor::FindFirstExchange(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                          const DlgObjID& startId, const DlgObjID& childId, bool countExecutions)
{
    DlgNodeRef result;
    if (!context)
        return result;
    const Handle<Dlg> used = dlg.GetHandleObjectInfo() ? dlg : context->GetDlgHandle();
    // A dialog that is not loaded is caught in RunToCompletion, which then starts no run; the
    // finder stays empty and so does the answer.
    Ptr<DlgContext> run(new DlgContext(*context, used));
    run->SetRunMode(countExecutions ? DlgContext::eCountingEvaluation : DlgContext::eEvaluation);
    run->ClearVisitors();
    const Ptr<DlgContextVisitor> visitor = run->AddVisitor(DlgVisitorNodeFinderExchangeFactory::Get());
    auto* finder = dynamic_cast<DlgVisitorNodeFinderExchange*>(visitor.get());
    if (!finder)
        return result;
    RunToCompletion(run, startId, childId);
    if (finder->mpFound) {
        result.mpNode = finder->mpFound;
        result.mDlg = finder->mFoundDlg;
    }
    return result;
}

const DlgNodeCriteria& DlgExecutor::GetChoicesCriteria()
{
    // Built on the first call and shared afterwards, since each level of the unplayed-node search
    // uses the same criteria.
    static const DlgNodeCriteria sCriteria = [] {
        DlgNodeCriteria criteria;
        criteria.mTestType.mVal = DlgNodeCriteria::EnumTestT::eRequired;
        criteria.mFlagsThreshold.mVal = DlgNodeCriteria::EnumThresholdT::eAny;
        criteria.mCriteriaThreshold.mVal = DlgNodeCriteria::EnumThresholdT::eAny;
        criteria.mDefaultResult.mVal = DlgNodeCriteria::EnumDefaultResultT::eDefaultToNotPass;
        criteria.AddClassID(1);
        return criteria;
    }();
    return sCriteria;
}

bool DlgExecutor::LeadsToUnplayedNode(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                      const DlgNodeCriteria& criteria, const DlgObjID& startId, const DlgObjID& childId,
                                      int depth, bool skipVisited)
{
    Set<DlgObjID> visited;
    // The start counts as already expanded, so with skipVisited a path that leads back to it is
    // not followed again.
    if (!startId.IsNull())
        visited.insert(startId);
    return LeadsToUnplayedNodeStep(context, dlg, criteria, startId, childId, depth, skipVisited, visited);
}

bool DlgExecutor::LeadsToUnplayedNodeStep(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                          const DlgNodeCriteria& criteria, const DlgObjID& startId,
                                          const DlgObjID& childId, int depth, bool skipVisited, Set<DlgObjID>& visited)
{
    if (depth < 0 || !context)
        return false;
    DCArray<DlgObjIDAndDlg> found;
    CollectNodesOfType(found, context, dlg, criteria, startId, childId, false);
    // One match with a count of 0 settles the answer. The counts come from the caller's context,
    // and the search above ran in the mode that does not count executions.
    for (int i = 0; i < found.GetSize(); ++i)
        if (context->GetExecutionCount(found[i].mID) == 0)
            return true;
    // Tested after the direct search, so depth 0 still checks what the start itself reaches. Depth
    // 1 also looks once behind the children of each choices node found, and a negative depth
    // answers false at the top.
    if (depth == 0)
        return false;
    DCArray<DlgObjIDAndDlg> choices;
    CollectNodesOfType(choices, context, dlg, GetChoicesCriteria(), startId, childId, false);
    for (int i = 0; i < choices.GetSize(); ++i) {
        const DlgObjIDAndDlg entry = choices[i];
        DlgNode* node = FindNode(entry.mDlg, entry.mID);
        if (!node || (skipVisited && visited.count(entry.mID) != 0))
            continue;
        // The set is passed by reference through the whole recursion, so a node expanded in one
        // branch is known to the others. It is consulted only when skipVisited is set.
        visited.insert(entry.mID);
        DCArray<DlgObjID> childIds;
        node->CollectChildIDs(childIds, false);
        for (int c = 0; c < childIds.GetSize(); ++c) {
            // Looked up again each time: an evaluation may have changed the
            // graph.
            node = FindNode(entry.mDlg, entry.mID);
            int index = -1;
            // Finds the set that holds this id and the child's place in it; either may be gone by
            // now, in which case the child is passed over.
            const Ptr<DlgChildSet> set = node ? node->FindChildSetContaining(childIds[c], nullptr, &index) : nullptr;
            const Ptr<DlgChild> child = set ? set->GetChild(index) : Ptr<DlgChild>();
            if (!child)
                continue;
            // Made just to ask whether the child is visible. A child that yields no instance is
            // treated as visible and searched.
            const Ptr<DlgChildInstance> instance = child->CreateInstance(context, entry.mDlg, node, childIds[c]);
            if (instance && !instance->IsVisible(*instance))
                continue;
            // Goes on from the choices node through this one child, in the dialog where that node
            // was found, with one level less to spend. The first success ends the loops at all
            // levels.
            if (LeadsToUnplayedNodeStep(context, entry.mDlg, criteria, entry.mID, childIds[c], depth - 1, skipVisited,
                                        visited))
                return true;
        }
    }
    return false;
}

bool DlgLeadsToUnplayedNode(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg, const DlgNodeCriteria& criteria,
                            const DlgObjID& startId, const DlgObjID& childId, int depth, bool skipVisited)
{
    // Runs on the manager while there is one, so callers need no executor of their own.
    return DlgGetEvaluationExecutor().LeadsToUnplayedNode(context, dlg, criteria, startId, childId, depth, skipVisited);
}

void Dlg::CollectNodesOfType(DCArray<DlgObjIDAndDlg>& out, const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                             const DlgNodeCriteria& criteria, const DlgObjID& startId, const DlgObjID& childId,
                             bool countExecutions)
{
    // The same search for callers that have no executor at hand; the results are appended to the
    // array.
    DlgGetEvaluationExecutor().CollectNodesOfType(out, context, dlg, criteria, startId, childId, countExecutions);
}
