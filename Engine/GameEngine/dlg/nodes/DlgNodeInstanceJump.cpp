/*
 * Moves the dialog to another place, in one of three ways chosen by the node's jump behavior. A
 * plain jump resolves its target, checks that it can be entered and queues a transition carrying
 * the target's id and dialog, then keeps control. An execute-and-return jump leaves the run to the
 * organizer, for which ChooseNext supplies the same target. A return queues an evaluation stop
 * instead. ResolveTarget and GetTargetDlg serve both jumping forms.
 */
#include "dlg/nodes/DlgNodeInstanceJump.h"

#include "core/console/ConsoleBase.h"
#include "dlg/kinds/DlgNodeJump.h"
#include "dlg/resource/DlgFolder.h"
#include "dlg/runtime/DlgContextVisitor.h"

namespace {

constexpr Symbol kJumpToNodeId("jump to node id");
constexpr Symbol kJumpToNodeDlg("jump to node dlg");

} // namespace

DlgNodeInstanceJump::DlgNodeInstanceJump(const DlgContext& context, const Handle<Dlg>& dlg,
                                         const WeakPointer<DlgNode>& node)
    : DlgNodeInstance(context, dlg, node)
{
    GetNestedExecutor().SetModeBits(DlgExecutor::eModeEvaluation);
}

void DlgNodeInstanceJump::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitJump(Ptr<DlgNodeInstance>(this));
}

Ptr<DlgNodeInstance> DlgNodeInstanceJump::GetActiveNodeInstance()
{
    // Without exactly one nested run there is no single active node to name, so a queued jump,
    // which starts no nested run, gives an empty pointer.
    if (GetNestedExecutor().GetRunningCount() != 1)
        return Ptr<DlgNodeInstance>();
    return GetNestedActiveNodeInstance();
}

Handle<Dlg> DlgNodeInstanceJump::GetTargetDlg()
{
    auto* node = dynamic_cast<DlgNodeJump*>(GetNode().get());
    // A dialog that is named but does not load falls back to the context's own, and a target name
    // is then looked up there.
    if (node && node->mhJumpToDlg.GetHandleObjectInfo() && node->mhJumpToDlg.GetObject())
        return node->mhJumpToDlg;
    return GetDlgHandle();
}

DlgObjID DlgNodeInstanceJump::ResolveTarget()
{
    auto* node = dynamic_cast<DlgNodeJump*>(GetNode().get());
    if (!node)
        return DlgObjID::GetNullID();
    // The parent is always sought in the context's dialog, because the walk starts from the jump
    // node itself.
    if (node->mJumpTargetClass == DlgNodeJump::eToParent) {
        Dlg* dlg = GetDlgHandle().GetObject();
        if (!dlg)
            return DlgObjID::GetNullID();
        // Back along the chain to its first node; bounded by the node count
        // so a cycle of links cannot hold the step.
        DlgNode* first = node;
        for (int steps = dlg->GetNumNodes(); steps > 0; --steps) {
            // In a chain A, B, jump the walk goes from the jump to B and on to A, which carries
            // the flag. The previous link of A is then the id handed to FindParent.
            if (first->mFlags.Test(DlgNode::eFirstOfChildChain))
                break;
            DlgNode* previous = dlg->FindByID(first->mPrev.GetID());
            // A broken link or one that points to its own node ends the walk early, and the lookup
            // goes on from the node reached.
            if (!previous || previous == first)
                break;
            first = previous;
        }
        DlgNode* ownerNode = nullptr;
        DlgFolder* ownerFolder = nullptr;
        dlg->FindParent(first->mPrev.GetID(), &ownerNode, &ownerFolder);
        // An owning node is preferred, and a folder counts only when no node owns the chain.
        if (ownerNode)
            return ownerNode->GetID();
        if (ownerFolder)
            return ownerFolder->GetID();
        // Ids keep no text: the quotes stay empty.
        ConsolePrintf(0, nullptr, "Error attempting to jump to parent of node with id \"\" - parent not found\n");
        return DlgObjID::GetNullID();
    }
    if (node->mJumpTargetClass == DlgNodeJump::eToName) {
        // An unset name gets its own warning here, while a name that is set but not found returns
        // the null id silently and leaves the message to Update.
        if (node->mJumpToName == Symbol(uint64_t(0))) {
            ConsolePrintf(0, nullptr, "Warning, jumping did not specify target name, terminating...\n");
            return DlgObjID::GetNullID();
        }
        Dlg* dlg = GetTargetDlg().GetObject();
        DlgNode* target = dlg ? dlg->FindNodeByName(node->mJumpToName) : nullptr;
        return target ? target->GetID() : DlgObjID::GetNullID();
    }
    return DlgObjID::GetNullID();
}

bool DlgNodeInstanceJump::IsNodeVisible(const Handle<Dlg>& dlg, const DlgObjID& id, const Ptr<DlgContext>& context,
                                        bool obey)
{
    Dlg* loaded = dlg.GetObject();
    DlgNode* target = loaded && !id.IsNull() ? loaded->FindByID(id) : nullptr;
    if (!target)
        return false;
    // Without a context there is nothing to evaluate conditions against, so existence alone
    // decides, as it does when visibility is ignored.
    if (!obey || !context)
        return true;
    if (const Ptr<DlgNodeInstance> instance = target->CreateInstance(context, dlg))
        return instance->Evaluate(target, *instance);
    // A kind without a run-time instance still has its conditions.
    target->AddStateKey(target->GetID().mID, DlgStatePropKeyOwner::kDiedOffKeyIndex,
                        DlgStatePropKeyOwner::kDiedOffKeySuffix);
    DlgVisibilityConditionsOwnerInstance part(&target->mVisCond);
    return part.Evaluate(target, *context);
}

void DlgNodeInstanceJump::ChooseNext(DlgObjID& startId, int, DlgObjID& childId, bool, bool, Handle<Dlg>& dlg)
{
    // Run mode and visit flags play no part: a jump has one target and no child, so the child id
    // is always null.
    startId = ResolveTarget();
    childId = DlgObjID::GetNullID();
    dlg = GetTargetDlg();
}

int DlgNodeInstanceJump::Update()
{
    if (!GatedPrologue())
        return eEndsRun;
    auto* node = dynamic_cast<DlgNodeJump*>(GetNode().get());
    if (!node)
        return eCompleted;
    // This form never reaches the transition code below; its counting and states are left to the
    // organizer.
    if (node->mJumpBehavior == DlgNodeJump::eJumpExecuteAndReturn)
        return DlgNodeInstanceOrganizer::Update(*this);
    DlgTransitionQueue* queue = GetTransitionQueue();
    if (GetState() == kNew) {
        // Jumps count in every run mode.
        IncrementExecutionCount(node->GetID());
        // The stop is queued once, in the first step, and control is kept so that the chain does
        // not run on past the return.
        if (node->mJumpBehavior == DlgNodeJump::eReturn) {
            if (queue)
                queue->Add(DlgTransitionQueue::eEvaluationStop, DlgTransitionQueue::eJumpPriority);
            return eKeepsControl;
        }
        if (node->mJumpBehavior != DlgNodeJump::eJumpAndExecute)
            return GetState();
        const DlgObjID target = ResolveTarget();
        // No target: the line said why; the dialog ends rather than wait on
        // a jump that never comes.
        if (target.IsNull()) {
            if (node->mJumpTargetClass == DlgNodeJump::eToName && node->mJumpToName != Symbol(uint64_t(0)))
                ConsolePrintf(0, nullptr, "Warning, jump target not found, terminating...\n");
            return eEndsRun;
        }
        const Handle<Dlg> dlg = GetTargetDlg();
        const bool obey = node->mVisibilityBehavior == DlgNodeJump::eObeyVisibility;
        // A target that is absent from its dialog or hidden completes the jump, unlike an
        // unresolved one, which ends the run.
        if (!IsNodeVisible(dlg, target, Ptr<DlgContext>(this), obey))
            return eCompleted;
        if (!queue)
            return eEndsRun;
        // The id means something only within its dialog, so both travel in the payload.
        DlgTransition& jump = queue->Add(DlgTransitionQueue::eJump, DlgTransitionQueue::eJumpPriority);
        jump.mPayload.SetKeyValue(kJumpToNodeId, target, true);
        jump.mPayload.SetKeyValue(kJumpToNodeDlg, dlg, true);
        return eKeepsControl;
    }
    // If the stop is still at the front of the queue in a later step, the jump removes it and
    // completes, so that it cannot linger and stop something else.
    if (GetState() == eKeepsControl && node->mJumpBehavior == DlgNodeJump::eReturn) {
        DlgTransition* front = queue ? queue->Front() : nullptr;
        if (front && front->mKind == DlgTransitionQueue::eEvaluationStop) {
            queue->PopFront();
            return eCompleted;
        }
    }
    return GetState();
}
