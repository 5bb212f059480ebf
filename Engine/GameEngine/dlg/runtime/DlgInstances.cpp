/*
 * Carries out the steps that node kinds share as a run advances: binding visibility conditions,
 * asking visibility, counting executions, ending on a requested halt and firing the begin and end
 * callbacks. Node and child instances hold the graph node weakly, so they fetch it again at each
 * use and have an answer ready for when it is gone. A child instance keeps only an id and looks
 * the child up through its parent. Two free functions at the end pick the instance class from a
 * type id.
 */
#include "dlg/runtime/DlgInstances.h"

#include "dlg/choices/DlgChoiceInstance.h"
#include "dlg/choices/DlgNodeInstanceConditional.h"
#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgChildSet.h"
#include "dlg/graph/DlgNode.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeConditional.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "dlg/runtime/DlgExecutor.h"

DlgNodeInstance::DlgNodeInstance(const DlgContext& context, const Handle<Dlg>& dlgOverride,
                                 const WeakPointer<DlgNode>& node)
    : DlgContext(context, dlgOverride), mNode(node)
{
    // The conditions stay inside the graph node and only their address is bound. A node already
    // gone leaves the instance unbound.
    if (DlgNode* bound = mNode.get())
        BindVisibilityConditions(&bound->mVisCond);
}

DlgNodeInstance::~DlgNodeInstance() = default;

void DlgNodeInstance::Init()
{
    if (DlgNode* node = mNode.get())
        node->AddStateKey(node->GetID().mID, DlgStatePropKeyOwner::kDiedOffKeyIndex,
                          DlgStatePropKeyOwner::kDiedOffKeySuffix);
}

void DlgNodeInstance::OnBegin()
{
    // A run that is not live is handled like a missing node, so trying out a dialog fires no
    // script callbacks. The count is read at the call, so it includes this execution only if
    // CountExecution ran before.
    const DlgNode* node = GetRunMode() == eLiveRun ? mNode.get() : nullptr;
    if (node)
        DlgExecutor::CallNodeBeginCallbacks(node->GetType(), GetDlgHandle(), node->GetID(), miUniqueID,
                                            GetExecutionCount(node->GetID()));
}

void DlgNodeInstance::OnEnd()
{
    const DlgNode* node = GetRunMode() == eLiveRun ? mNode.get() : nullptr;
    if (node)
        DlgExecutor::CallNodeEndCallbacks(node->GetType(), GetDlgHandle(), node->GetID(), miUniqueID,
                                          GetExecutionCount(node->GetID()));
}

bool DlgNodeInstance::HaltIfRequested()
{
    // The state test keeps Finish from running twice when the step is called again after the halt.
    if (mbHaltRequested && mNodeState != eEndsRun) {
        Finish();
        mNodeState = eEndsRun;
    }
    return mNodeState == eEndsRun;
}

void DlgNodeInstance::VisitChild(const DlgObjID& childId)
{
    if (const Ptr<DlgChildInstance> child = CreateChildInstance(childId))
        child->VisitNow();
}

bool DlgNodeInstance::IsVisible(DlgContext& context)
{
    // The first answer also serves later calls that pass a different context.
    if (mVisibility == Visibility::eUnknown) {
        DlgNode* node = mNode.get();
        const bool visible = !node || Evaluate(node, context);
        mVisibility = visible ? Visibility::eVisible : Visibility::eHidden;
    }
    return mVisibility == Visibility::eVisible;
}

bool DlgNodeInstance::GatedPrologue()
{
    // Once visited there is nothing left to gate: visibility is not asked
    // again on every step.
    if (!IsVisited() && IsVisible(*this))
        VisitOnce();
    // Checked after the visit because a visitor may request the halt during it, and the node then
    // ends in this same step. A hidden node is not visited but still gets past here.
    return !HaltIfRequested();
}

bool DlgNodeInstance::GatedLiveStep(int& result)
{
    if (!GatedPrologue()) {
        result = eEndsRun;
        return false;
    }
    if (GetRunMode() == eLiveRun)
        return true;
    // Only `result` is set below, not the node's state. The caller has to store it, or the next
    // call finds kNew again and counts a second time.
    if (GetState() == kNew)
        CountExecution();
    result = eCompleted;
    return false;
}

void DlgNodeInstance::CountExecution()
{
    if (GetRunMode() == eEvaluation)
        return;
    if (DlgNode* node = mNode.get())
        IncrementExecutionCount(node->GetID());
}

bool DlgNodeInstance::EvaluateDownstreamVisibility()
{
    DlgNode* node = mNode.get();
    if (!node)
        return false;
    DlgDownstreamVisibilityConditions& conditions = node->mVisCond.mDownstreamVisCond;
    int budget = conditions.mMaxNumNodeEvals;
    Ptr<DlgContext> self(this);
    DlgObjID childId;
    // Inside a child, the walk from that child is tried first, and only a false answer leads to
    // the walk from the node as a whole. Both are given the same budget variable.
    if (GetActiveChildID(childId)) {
        int index = -1;
        const Ptr<DlgChildSet> set = node->FindChildSetContaining(childId, nullptr, &index);
        const Ptr<DlgChild> child = set ? set->GetChild(index) : Ptr<DlgChild>();
        if (child && conditions.Evaluate(self, budget, node, child.get()))
            return true;
        // The walk may have removed the node.
        node = mNode.get();
        if (!node)
            return false;
    }
    return conditions.Evaluate(self, budget, node, nullptr);
}

DlgChildInstance::DlgChildInstance(const DlgContext& context, const Handle<Dlg>& dlgOverride,
                                   const WeakPointer<DlgNode>& parent, const DlgObjID& childId)
    : DlgContext(context, dlgOverride), mParent(parent), mChildID(childId)
{
    // During construction this reaches the GetChild of this class, so an override in a derived
    // kind plays no part in the binding.
    if (DlgChild* child = GetChild())
        BindVisibilityConditions(&child->mVisCond);
}

DlgChildInstance::~DlgChildInstance() = default;

void DlgChildInstance::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitChildInstance(Ptr<DlgChildInstance>(this));
}

DlgChild* DlgChildInstance::GetChild() const
{
    DlgNode* parent = mParent.get();
    if (!parent)
        return nullptr;
    int index = -1;
    const Ptr<DlgChildSet> set = parent->FindChildSetContaining(mChildID, nullptr, &index);
    return set ? set->GetChild(index).get() : nullptr;
}

DlgNode* DlgChildInstance::GetParentNode() const
{
    return mParent.get();
}

void DlgChildInstance::PrepareStateKeys()
{
    if (DlgChild* child = GetChild())
        child->AddStateKey(child->GetID().mID, DlgStatePropKeyOwner::kDiedOffKeyIndex,
                           DlgStatePropKeyOwner::kDiedOffKeySuffix);
}

bool DlgChildInstance::EvaluateDownstreamVisibility()
{
    DlgChild* child = GetChild();
    // A missing child fails the downstream test, although IsVisible below counts it as visible.
    if (!child)
        return false;
    int budget = child->mVisCond.mDownstreamVisCond.mMaxNumNodeEvals;
    return child->mVisCond.mDownstreamVisCond.Evaluate(Ptr<DlgContext>(this), budget, mParent.get(), child);
}

bool DlgChildInstance::IsVisible(DlgContext& context)
{
    // Nothing is kept here, unlike for nodes: the conditions are evaluated at each call.
    DlgChild* child = GetChild();
    return !child || Evaluate(child, context);
}

void DlgChildInstance::MarkChildExecuted(DlgContext& context)
{
    MarkExecuted(GetChild(), context);
}

Ptr<DlgNodeInstance> CreateDlgNodeInstance(int nodeType, Ptr<DlgContext> context, Handle<Dlg> dlg,
                                           WeakPointer<DlgNode> node)
{
    if (context)
        return DlgNodeInstanceFactory::Get().Make(nodeType, context, dlg, node);
    return Ptr<DlgNodeInstance>();
}

Ptr<DlgChildInstance> CreateDlgChildInstance(int childType, Ptr<DlgContext> context, Handle<Dlg> dlg,
                                             WeakPointer<DlgNode> owner, const DlgObjID& childId, DlgChild& child)
{
    if (!context)
        return Ptr<DlgChildInstance>();
    switch (childType) {
    case DlgChoice::kType:
        // The cast gives null for a child that is no DlgConditionSet, and the choice instance is
        // made all the same.
        return Ptr<DlgChildInstance>(
            new DlgChoiceInstance(*context, dlg, owner, childId, dynamic_cast<DlgConditionSet*>(&child)));
    case DlgConditionalCase::kType:
        return Ptr<DlgChildInstance>(new DlgConditionalCaseInstance(*context, dlg, owner, childId));
    default: return Ptr<DlgChildInstance>(new DlgChildInstance(*context, dlg, owner, childId));
    }
}
