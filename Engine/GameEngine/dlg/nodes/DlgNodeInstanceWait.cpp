/*
 * Tests the node's condition set again on each live update the gate lets through, and completes
 * once it holds.
 */
#include "dlg/nodes/DlgNodeInstanceWait.h"

#include "dlg/kinds/DlgNodeWait.h"
#include "dlg/runtime/DlgContextVisitor.h"

namespace {

// A null node, or one of another kind, gives a null set.
DlgConditionSet* ConditionsOf(const WeakPointer<DlgNode>& node)
{
    return dynamic_cast<DlgNodeWait*>(node.get());
}

} // namespace

DlgNodeInstanceWait::DlgNodeInstanceWait(const DlgContext& context, const Handle<Dlg>& dlg,
                                         const WeakPointer<DlgNode>& node)
    : DlgNodeInstance(context, dlg, node), DlgConditionSetInstance(ConditionsOf(node))
{
}

void DlgNodeInstanceWait::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitWait(Ptr<DlgNodeInstance>(this));
}

int DlgNodeInstanceWait::Update()
{
    if (int result = 0; !GatedLiveStep(result))
        return result;
    // Entered once per start, so the execution is counted once. The conditions are tested in this
    // same update, so a wait can complete on its first.
    if (GetState() == kNew) {
        CountExecution();
        SetState(eKeepsControl);
    }
    if (GetState() != eKeepsControl)
        return GetState();
    int input = 0;
    GetInputInstance(input);
    return DlgConditionSetInstance::Evaluate(Ptr<DlgContext>(this)) ? eCompleted : eKeepsControl;
}
