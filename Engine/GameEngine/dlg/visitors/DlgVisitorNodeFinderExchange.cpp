/*
 * Watches a run for its first exchange node, stores the node with its dialog, then requests a halt
 * on the instance and on its transition queue, if it has one.
 */
#include "dlg/visitors/DlgVisitorNodeFinderExchange.h"

#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/runtime/DlgTransitionQueue.h"

void DlgVisitorNodeFinderExchange::VisitInstance(Ptr<DlgInstance> instance)
{
    ++mVisitCount;
    instance.reset();
}

void DlgVisitorNodeFinderExchange::VisitNodeInstance(Ptr<DlgNodeInstance> instance)
{
    ++mVisitCount;
    // A cast of null gives null, so a missing node and one of another kind are passed over alike.
    auto* exchange = instance ? dynamic_cast<DlgNodeExchange*>(instance->GetNode().get()) : nullptr;
    // The first one only: the halt keeps the run from going further anyway.
    if (!exchange || mpFound)
        return;
    mpFound = exchange;
    mFoundDlg = instance->GetDlgHandle();
    instance->RequestHalt();
    if (DlgTransitionQueue* queue = instance->GetTransitionQueue())
        queue->Add(DlgTransitionQueue::eHalt, DlgTransitionQueue::eHaltPriority);
}
