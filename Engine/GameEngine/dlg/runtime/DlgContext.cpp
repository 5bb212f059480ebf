/*
 * Keeps what the contexts of one dialog run have in common. The first context takes an id and
 * makes the transient state and the transition holder; copies take the same pointers, so a change
 * made through one shows in the others. Execution counts go to the instance properties, while the
 * node budget and the post-exit script texts go to the transient set. Pending transitions can be
 * snapshotted and put back around a nested run. Visitors are shown a context through Accept, and
 * each context keeps its own mbVisited so that VisitOnce does not show it twice.
 */
#include "dlg/runtime/DlgContext.h"

#include <string>

#include "core/console/ConsoleBase.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "meta/ContainerDescriptions.h"
#include "shell/seams/ServicesSeam.h"

namespace {

// Property keys: the first two are used in the run's transient set, the last in the instance
// properties.
const Symbol kNodeCountRemaining("node_count_remaining");
const Symbol kPostExitScriptCalls("post_exit_script_calls");
const Symbol kExecutionCounts("id_execution_count_map");

Ptr<PropertySet> DefaultInstanceProps()
{
    return Ptr<PropertySet>(DlgContext::GetDialogStateProps().GetObject());
}

} // namespace

DlgContext::DlgContext() = default;

DlgContext::DlgContext(const Handle<Dlg>& dlg, int runMode, UID::Generator* ids, Ptr<PropertySet> instanceProps)
    : UID::Owner(ids ? *ids : GetDefaultIds()), mpInstanceProps(instanceProps ? instanceProps : DefaultInstanceProps()),
      mpRuntimeState(new DlgRuntimeState()), mpTransitions(new DlgTransitionHolder()), mRunMode(runMode)
{
    // Locks the set through its own cache record, whether the starter gave the set or it is the
    // default one.
    if (mpInstanceProps)
        mhInstanceProps = mpInstanceProps->GetHandleObjectInfo();
    SetDlgHandle(dlg);
    if (mpInstanceProps && !mpInstanceProps->IsRunTime())
        ConsolePrintf(0, nullptr,
                      "Warning, DlgContext created with instance properties not flagged as runtime props.  Dialog "
                      "using this context will not affect save games.\n");
}

// Draws no new id: CopyFrom takes over the source's. The dialog is replaced afterwards, since
// CopyFrom would overwrite it.
DlgContext::DlgContext(const DlgContext& source, const Handle<Dlg>& dlgOverride)
{
    CopyFrom(source);
    if (dlgOverride.GetHandleObjectInfo())
        SetDlgHandle(dlgOverride);
}

DlgContext::~DlgContext()
{
    mpVisitors.reset();
    mhDlg.Clear();
    mpTransitions.reset();
    mpRuntimeState.reset();
    // The plain pointer goes before the lock that keeps its set from being flushed, so it does not
    // outlast that protection.
    mpInstanceProps.reset();
    mhInstanceProps.Clear();
}

void DlgContext::CopyFrom(const DlgContext& source)
{
    // Without this, copying a context onto itself would reset mbVisited below and have it shown to
    // its visitors again.
    if (&source == this)
        return;
    miUniqueID = source.miUniqueID;
    mpInstanceProps = source.mpInstanceProps;
    mhInstanceProps = source.mhInstanceProps;
    mRunMode = source.mRunMode;
    mpVisitors = source.mpVisitors;
    mpRuntimeState = source.mpRuntimeState;
    mpTransitions = source.mpTransitions;
    // Each live context holds its own lock; the source keeps its own.
    mhDlg = source.mhDlg;
    // The copy is an object of its own that the visitors have not been shown yet, even when the
    // source has been.
    mbVisited = false;
}

void DlgContext::Accept(const Ptr<DlgContextVisitor>&) {}

UID::Generator& DlgContext::GetDefaultIds()
{
    // Asked on each call, so the local generator serves only while no manager exists.
    if (DlgManager* manager = DlgManager::Get())
        return *manager;
    static UID::Generator sIds;
    return sIds;
}

Handle<PropertySet> DlgContext::GetDialogStateProps()
{
    return ServicesSeam::Get().SaveGameGetRuntimeProperties(String(kDialogStatePropsName));
}

DlgContext::ExecutionCountMap* DlgContext::FindExecutionCountMap(PropertySet* props)
{
    return props ? props->GetKeyValuePtr<ExecutionCountMap>(kExecutionCounts, true) : nullptr;
}

DlgContext::ExecutionCountMap* DlgContext::GetExecutionCountMap(PropertySet* props)
{
    if (!props)
        return nullptr;
    // Looks first, so that a map found in a parent is used and not hidden behind a new empty one
    // in this set.
    if (ExecutionCountMap* map = FindExecutionCountMap(props))
        return map;
    props->SetKeyValue(kExecutionCounts, ExecutionCountMap(), true);
    // Fetched from the set again, because the map passed in above was a temporary that is already
    // gone.
    return props->GetKeyValuePtr<ExecutionCountMap>(kExecutionCounts, true);
}

void DlgContext::IncrementExecutionCount(const DlgObjID& id)
{
    if (ExecutionCountMap* map = GetExecutionCountMap(mpInstanceProps.get()))
        ++(*map)[id];
}

int DlgContext::GetExecutionCount(const DlgObjID& id) const
{
    // Does not go through GetExecutionCountMap, which would add an empty map to the set just
    // because a count was read.
    const ExecutionCountMap* map =
        mpInstanceProps ? mpInstanceProps->GetKeyValuePtr<ExecutionCountMap>(kExecutionCounts, true) : nullptr;
    if (!map)
        return 0;
    const auto found = map->find(id);
    return found != map->end() ? found->second : 0;
}

void DlgContext::EraseExecutionCount(ExecutionCountMap* map, const DlgObjID& id)
{
    if (map)
        map->erase(id);
}

PropertySet* DlgContext::GetRuntimeStateProps()
{
    return mpRuntimeState ? &mpRuntimeState->GetProps() : nullptr;
}

Symbol DlgContext::GetNameSymbol() const
{
    // An id of 12 gives "DlgContext12". Contexts copied from one another share the id and
    // therefore this name.
    return Symbol(("DlgContext" + std::to_string(miUniqueID)).c_str());
}

void DlgContext::SetNodeCountRemaining(int count)
{
    if (PropertySet* props = GetRuntimeStateProps())
        props->SetKeyValue(kNodeCountRemaining, count, true);
}

int DlgContext::GetNodeCountRemaining()
{
    PropertySet* props = GetRuntimeStateProps();
    const int* count = props ? props->GetKeyValuePtr<int>(kNodeCountRemaining, true) : nullptr;
    return count ? *count : kNoBudget;
}

int DlgContext::DecrementNodeCount()
{
    const int count = GetNodeCountRemaining();
    if (count == kNoBudget)
        return kNoBudget;
    // Stored no lower than -1: counted down far enough, a spent budget would
    // read as no budget at all.
    SetNodeCountRemaining(count - 1 < -1 ? -1 : count - 1);
    // The answer is not clamped, only the stored value is. Starting from a budget of 1, successive
    // calls answer 0, -1, -2 and then stay at -2, while the stored value goes 0, -1 and stays at
    // -1.
    return count - 1;
}

DlgTransitionQueue* DlgContext::GetTransitionQueue()
{
    return mpTransitions ? &mpTransitions->GetQueue() : nullptr;
}

void DlgContext::RequestInstanceStop(int priority)
{
    if (DlgTransitionQueue* queue = GetTransitionQueue())
        queue->Add(DlgTransitionQueue::eStop, priority);
}

bool DlgContext::IsHaltPending()
{
    DlgTransitionQueue* queue = GetTransitionQueue();
    // Only the front entry is looked at: a halt queued behind another transition does not count as
    // pending yet.
    const DlgTransition* front = queue ? queue->Front() : nullptr;
    return front && front->mKind == DlgTransitionQueue::eHalt;
}

DlgTransitionSnapshot DlgContext::SnapshotTransitions()
{
    DlgTransitionSnapshot snapshot;
    // HasQueue is asked before GetQueue, which would make a queue. A run without one is recorded
    // as such, and no copy is taken.
    snapshot.mbHadQueue = mpTransitions && mpTransitions->HasQueue();
    if (snapshot.mbHadQueue) {
        snapshot.mpQueue = std::make_unique<DlgTransitionQueue>();
        snapshot.mpQueue->CopyFrom(mpTransitions->GetQueue());
    }
    return snapshot;
}

void DlgContext::RestoreTransitions(const DlgTransitionSnapshot& snapshot)
{
    if (!mpTransitions)
        return;
    // A queue made since a snapshot that had none is emptied rather than removed, since the holder
    // has no queue to go back to but must keep no leftover transitions.
    if (snapshot.mbHadQueue && snapshot.mpQueue)
        mpTransitions->GetQueue().CopyFrom(*snapshot.mpQueue);
    else if (mpTransitions->HasQueue())
        mpTransitions->GetQueue().Clear();
}

void DlgContext::FreeTransitionSnapshot(DlgTransitionSnapshot& snapshot)
{
    snapshot.mpQueue.reset();
    snapshot.mbHadQueue = false;
}

void DlgContext::AddPostExitScriptCall(const String& text)
{
    PropertySet* props = GetRuntimeStateProps();
    if (!props)
        return;
    // The first call stores an empty array; later ones find it and append, so the texts keep the
    // order in which they were added.
    if (!props->GetKeyValuePtr<DCArray<String>>(kPostExitScriptCalls, true))
        props->SetKeyValue(kPostExitScriptCalls, DCArray<String>(), true);
    if (DCArray<String>* calls = props->GetKeyValuePtr<DCArray<String>>(kPostExitScriptCalls, true))
        calls->Add(text);
}

void DlgContext::GetPostExitScriptCalls(DCArray<String>& out)
{
    PropertySet* props = GetRuntimeStateProps();
    const DCArray<String>* calls = props ? props->GetKeyValuePtr<DCArray<String>>(kPostExitScriptCalls, true) : nullptr;
    // Replaces what the caller's array held. When no call was ever added, the array is left as it
    // came in.
    if (calls)
        out = *calls;
}

Ptr<DlgContextVisitor> DlgContext::AddVisitor(const DlgContextVisitorFactory& factory)
{
    Ptr<DlgContextVisitor> visitor = factory.Create();
    if (!visitor)
        return visitor;
    // A list another context (or a visit under way) shares is copied first.
    if (!mpVisitors || mpVisitors->GetRefCount() > 1) {
        Ptr<VisitorList> own(new VisitorList);
        if (mpVisitors)
            own->mList = mpVisitors->mList;
        mpVisitors = own;
    }
    mpVisitors->mList.push_back(visitor);
    return visitor;
}

void DlgContext::ApplyVisitors(const Ptr<DlgContext>& target)
{
    if (target)
        ApplyVisitorsTo(*target);
}

void DlgContext::ApplyVisitorsTo(DlgContext& target)
{
    // Held: a visit that adds visitors to this very context gives it a new
    // list, and this one stays as it was.
    const Ptr<VisitorList> visitors = mpVisitors;
    if (!visitors)
        return;
    // The visitors come from this context but the object shown is the target, whose own Accept
    // decides which visit is made. A target that keeps the base Accept shows nothing.
    for (const Ptr<DlgContextVisitor>& visitor : visitors->mList)
        target.Accept(visitor);
}

void DlgContext::VisitNow()
{
    // Shows the object even if it was shown before; VisitOnce is the guarded way in.
    ApplyVisitorsTo(*this);
    mbVisited = true;
}

void DlgContext::VisitOnce()
{
    if (!mbVisited)
        VisitNow();
}
