/*
 * Withdraws the waiting choices of a live dialog run when the node is first updated, then
 * completes at once.
 */
#include "dlg/choices/DlgNodeInstanceCancelChoices.h"

#include "dlg/choices/DlgChoiceRegister.h"
#include "dlg/kinds/DlgNodeCancelChoices.h"
#include "dlg/runtime/DlgContextVisitor.h"

void DlgNodeInstanceCancelChoices::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitCancelChoices(Ptr<DlgNodeInstance>(this));
}

int DlgNodeInstanceCancelChoices::Update()
{
    if (!GatedPrologue())
        return eEndsRun;
    if (GetState() != kNew)
        return GetRunMode() == eLiveRun ? GetState() : eCompleted;
    CountExecution();
    // In other run modes the execution is still counted and the node completes, but the waiting
    // choices stay.
    if (GetRunMode() == eLiveRun && dynamic_cast<DlgNodeCancelChoices*>(GetNode().get()))
        DlgChoiceRegister::CancelAllChoices(this);
    return eCompleted;
}
