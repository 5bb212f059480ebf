/*
 * Steps one dialog run from node to node. Start makes the first node instance; Update begins,
 * updates and ends nodes until one keeps control or none is left, while AdvanceToNextNode follows
 * the next links and then falls back on the pending nodes. Jumps and stops wait in the transition
 * queue until the owner calls ProcessPendingTransition after Update, as DlgExecutor does in turns.
 * The current node and the pending list are the state these steps share.
 */
#include "dlg/runtime/DlgInstances.h"

#include "dlg/graph/DlgNode.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "meta/ContainerDescriptions.h"

namespace {

const Symbol kJumpToNodeId("jump to node id");
const Symbol kJumpToNodeDlg("jump to node dlg");
const Symbol kPendingNodesPostJump("pending nodes post jump");

DlgNode* FindNode(const Handle<Dlg>& dlg, const DlgObjID& id)
{
    Dlg* loaded = dlg.GetObject();
    return loaded && !id.IsNull() ? loaded->FindByID(id) : nullptr;
}

// Started on a node instance or on one of its children (a parallel's
// element): the run is nested in a node's step.
bool IsRunInsideNode(const DlgContext& context)
{
    return dynamic_cast<const DlgNodeInstance*>(&context) || dynamic_cast<const DlgChildInstance*>(&context);
}

} // namespace

DlgInstance::DlgInstance(const DlgContext& context, const Handle<Dlg>& dlgOverride, const DlgObjID& startId)
    : DlgContext(context, dlgOverride), mbNested(IsRunInsideNode(context))
{
    // A start that cannot be found stays null: Start then finds nothing to make, and the first
    // Update finishes the run at once.
    mStart = FindNode(GetDlgHandle(), startId);
}

DlgInstance::DlgInstance(const DlgContext& context, const Handle<Dlg>& dlgOverride, Symbol startName)
    : DlgContext(context, dlgOverride), mbNested(IsRunInsideNode(context))
{
    Dlg* loaded = GetDlgHandle().GetObject();
    mStart = loaded ? loaded->FindNodeByName(startName) : nullptr;
}

DlgInstance::~DlgInstance() = default;

void DlgInstance::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitInstance(Ptr<DlgInstance>(this));
}

Ptr<DlgNodeInstance> DlgInstance::MakeNodeInstance(const Handle<Dlg>& dlg, DlgNode* node)
{
    if (!node)
        return Ptr<DlgNodeInstance>();
    // Each node made, hidden ones included, takes one from the budget. A count of 0 left still
    // makes this node; below 0 makes none, unless it is kNoBudget.
    const int left = DecrementNodeCount();
    if (left < 0 && left != kNoBudget)
        return Ptr<DlgNodeInstance>();
    return node->CreateInstance(Ptr<DlgContext>(this), dlg);
}

void DlgInstance::Start()
{
    // Visibility is not asked here: the node is still kNew, so Update checks it and skips it when
    // hidden.
    if (DlgNode* start = mStart.get())
        mpCurrent = MakeNodeInstance(Handle<Dlg>(), start);
    mStart.reset();
    if (!mpCurrent)
        ResumePendingNode();
}

int DlgInstance::StopAfterNode()
{
    RequestInstanceStop(DlgTransitionQueue::eStopPriority);
    mbStopAfterNode = false;
    mbStopAfterNodeFlag = false;
    // Not eFinished, so the end callbacks wait: the next Update finds no current node, unless a
    // jump has set one, and calls them.
    mState = eStoppedAfterNode;
    mpCurrent.reset();
    return mState;
}

int DlgInstance::Update()
{
    VisitOnce();
    while (mpCurrent) {
        // Held here: the node may drop the instance's reference.
        const Ptr<DlgNodeInstance> node = mpCurrent;
        // A hidden node gets neither OnBegin nor OnEnd, yet it counts as the completed node for a
        // requested stop.
        if (node->GetNodeState() == DlgNodeInstance::kNew && !node->IsVisible(*this)) {
            if (mbStopAfterNode)
                return StopAfterNode();
            AdvanceToNextNode();
            continue;
        }
        if (node->GetNodeState() == DlgNodeInstance::kNew)
            node->OnBegin();
        const int result = node->Update();
        node->SetState(result);
        if (result == DlgNodeInstance::eKeepsControl) {
            mState = eNodeHasControl;
            return mState;
        }
        // Ends the whole run: OnEnd, the execution mark and the pending nodes are all passed over.
        if (result == DlgNodeInstance::eEndsRun) {
            mpCurrent.reset();
            break;
        }
        node->OnEnd();
        if (mbStopAfterNode)
            return StopAfterNode();
        AdvanceToNextNode();
    }
    mState = eFinished;
    CallEndCallbacks();
    return mState;
}

void DlgInstance::AdvanceToNextNode()
{
    DlgNode* node = mpCurrent ? mpCurrent->GetNode().get() : nullptr;
    // Taken before the reset below, which may free the node instance. The next link is looked up
    // in that node's dialog, which a jump may have made another than the run's own.
    const Handle<Dlg> dlg = mpCurrent ? mpCurrent->GetDlgHandle() : GetDlgHandle();
    // Only a node that ran dies off: one skipped as hidden never began.
    if (node && GetRunMode() == eLiveRun && mpCurrent->GetState() != DlgNodeInstance::kNew)
        mpCurrent->MarkExecuted(node, *this);
    mpCurrent.reset();
    if (IsHaltPending())
        return;
    // Walks past hidden nodes: with A ended, B hidden and C visible, B is made and dropped, then C
    // becomes current.
    while (node) {
        DlgNode* next = FindNode(dlg, node->mNext.GetID());
        if (!next)
            break;
        Ptr<DlgNodeInstance> made = MakeNodeInstance(dlg, next);
        if (!made)
            break;
        if (made->IsVisible(*this)) {
            mpCurrent = made;
            break;
        }
        node = next;
    }
    if (!mpCurrent)
        ResumePendingNode();
}

// Takes one entry, oldest first. If its node cannot be made, no node is current and the later
// entries stay queued.
void DlgInstance::ResumePendingNode()
{
    mpCurrent.reset();
    if (mPending.empty())
        return;
    const DlgObjIDAndDlg next = mPending.front();
    mPending.pop_front();
    mpCurrent = MakeNodeInstance(next.mDlg, FindNode(next.mDlg, next.mID));
}

// Looks only at the front transition; one the flags do not cover stays queued and gives false.
// True asks the caller to update again. The bits are DlgExecutor's TransitionFlags: evaluation
// mode alone gives 1 + 4 = 5, so jumps and evaluation stops act while a plain stop waits.
bool DlgInstance::ProcessPendingTransition(int flags)
{
    DlgTransitionQueue* queue = GetTransitionQueue();
    DlgTransition* front = queue ? queue->Front() : nullptr;
    if (!front)
        return false;
    switch (front->mKind) {
    case DlgTransitionQueue::eStop:
        if (!(flags & 2))
            return false;
        mpCurrent.reset();
        break;
    case DlgTransitionQueue::eEvaluationStop:
        if (!(flags & 4))
            return false;
        mpCurrent.reset();
        break;
    case DlgTransitionQueue::eJump: {
        if (!(flags & 1))
            return false;
        // Copied out: the jump runs node code that may queue again.
        PropertySet& payload = front->mPayload;
        const DlgObjID* id = payload.GetKeyValuePtr<DlgObjID>(kJumpToNodeId, true);
        const Handle<Dlg>* dlg = payload.GetKeyValuePtr<Handle<Dlg>>(kJumpToNodeDlg, true);
        const DCArray<DlgObjIDAndDlg>* pending =
            payload.GetKeyValuePtr<DCArray<DlgObjIDAndDlg>>(kPendingNodesPostJump, true);
        const DlgObjID targetId = id ? *id : DlgObjID::GetNullID();
        const Handle<Dlg> targetDlg = dlg ? *dlg : Handle<Dlg>();
        DCArray<DlgObjIDAndDlg> pendingCopy;
        if (pending)
            pendingCopy = *pending;
        // Cleared before the jump, so that whatever stopping the old node queues survives. The
        // pointers into the payload must not be used from here on.
        queue->Clear();
        JumpTo(targetDlg, targetId, pending ? &pendingCopy : nullptr);
        return true;
    }
    default: return false;
    }
    queue->Clear();
    return true;
}

// The given pending nodes replace the old ones, and null leaves none. They run once the target's
// chain has ended.
void DlgInstance::JumpTo(const Handle<Dlg>& dlg, const DlgObjID& id, const DCArray<DlgObjIDAndDlg>* pending)
{
    StopCurrentNode();
    mpCurrent = MakeNodeInstance(dlg, FindNode(dlg, id));
    mPending.clear();
    if (pending)
        for (int i = 0; i < pending->GetSize(); ++i)
            mPending.push_back((*pending)[i]);
}

void DlgInstance::StopCurrentNode()
{
    // The local reference keeps the node alive through Stop even if mpCurrent is reset meanwhile.
    if (const Ptr<DlgNodeInstance> node = mpCurrent)
        node->Stop();
    mpCurrent.reset();
}

DlgInstance* DlgInstance::GetInnermostInstance()
{
    DlgInstance* at = this;
    // Bounded: a node offering its own run again must not loop forever.
    for (int depth = 0; depth < 256 && at->mpCurrent; ++depth) {
        DlgInstance* inner = at->mpCurrent->GetActiveSubInstance();
        if (!inner || inner == at)
            break;
        at = inner;
    }
    return at;
}

namespace {

// An end callback of code, called with the instance id.
class DlgEndFunction : public FunctionBase {
public:
    explicit DlgEndFunction(std::function<void(int)> function) : mFunction(std::move(function)) {}
    // Functions cannot be compared, so equality is identity: RemoveEndCallback finds this one only
    // when given the very same object.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription*) override { mFunction(*static_cast<int*>(value)); }

private:
    std::function<void(int)> mFunction;
};

} // namespace

void DlgInstance::AddEndCallback(std::function<void(int)> callback)
{
    mEndCallbacks.Add(new DlgEndFunction(std::move(callback)));
}

void DlgInstance::RemoveEndCallback(const FunctionBase& callback)
{
    FunctionBase* found = nullptr;
    mEndCallbacks.ForEach([&](FunctionBase* each) {
        if (!found && each->IsEqual(&callback))
            found = each;
        return true;
    });
    // Deleted after the walk, so the list does not change under it. Only the first match goes; a
    // second equal callback stays.
    if (found)
        mEndCallbacks.Delete(found);
}

// The callbacks stay registered, so each further call runs them again.
void DlgInstance::CallEndCallbacks()
{
    // Held: a callback may let go of the last reference to this instance.
    const Ptr<DlgInstance> self(this);
    int id = miUniqueID;
    mEndCallbacks.Call(&id, ::GetMetaClassDescription<int>());
}
