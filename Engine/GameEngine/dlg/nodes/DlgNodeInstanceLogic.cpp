/*
 * Tests a rule and performs one of its two action lists, through the services seam. Counting comes
 * before the run mode check, so that evaluations pass through it without touching the rule.
 */
#include "dlg/nodes/DlgNodeInstanceLogic.h"

#include "dlg/kinds/DlgNodeLogic.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "dlg/seams/DlgServicesSeam.h"

void DlgNodeInstanceLogic::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitLogic(Ptr<DlgNodeInstance>(this));
}

int DlgNodeInstanceLogic::Update()
{
    if (!GatedPrologue())
        return eEndsRun;
    // A later step returns the stored state, so the rule's actions are not performed twice.
    if (GetState() != kNew)
        return GetState();
    CountExecution();
    if (GetRunMode() != eLiveRun)
        return eCompleted;
    auto* node = dynamic_cast<DlgNodeLogic*>(GetNode().get());
    if (!node)
        return eCompleted;
    DlgServicesSeam& services = DlgServicesSeam::Get();
    if (services.RuleTestConditions(node->mRule))
        services.RulePerformActions(node->mRule);
    else
        services.RulePerformElseActions(node->mRule);
    return eCompleted;
}
