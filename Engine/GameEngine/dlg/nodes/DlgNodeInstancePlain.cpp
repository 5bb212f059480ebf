/*
 * Handles the nodes that do no work of their own, and the exit node. A plain node is counted in
 * its first step and completes at once. An exit behaves differently in each run mode, and in a
 * live run it asks for the instance to stop.
 */
#include "dlg/nodes/DlgNodeInstancePlain.h"

#include "dlg/kinds/DlgNodeMarker.h"
#include "dlg/kinds/DlgNodeNotes.h"
#include "dlg/kinds/DlgNodeStart.h"
#include "dlg/kinds/DlgNodeText.h"
#include "dlg/runtime/DlgContextVisitor.h"

void DlgNodeInstancePlain::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (!visitor)
        return;
    const Ptr<DlgNodeInstance> self(this);
    switch (mType) {
    case DlgNodeStart::kType: visitor->VisitStart(self); break;
    case DlgNodeText::kType: visitor->VisitText(self); break;
    case DlgNodeNotes::kType: visitor->VisitNotes(self); break;
    case DlgNodeMarker::kType: visitor->VisitMarker(self); break;
    // A type outside the four still reaches the visitor, through the general operation.
    default: visitor->VisitNodeInstance(self); break;
    }
}

int DlgNodeInstancePlain::Update()
{
    UngatedPrologue();
    if (GetState() == kNew)
        CountExecution();
    return eCompleted;
}

void DlgNodeInstanceExit::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitExit(Ptr<DlgNodeInstance>(this));
}

int DlgNodeInstanceExit::Update()
{
    UngatedPrologue();
    switch (GetRunMode()) {
    case eEvaluation: return eKeepsControl;
    case eCountingEvaluation:
        if (GetState() == kNew)
            CountExecution();
        return eCompleted;
    default:
        // The stop is requested once, and later steps repeat the stored state while the request
        // waits.
        if (GetState() != kNew)
            return GetState();
        CountExecution();
        RequestInstanceStop(DlgTransitionQueue::eStopPriority);
        return eKeepsControl;
    }
}
