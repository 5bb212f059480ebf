#include "dlg/visitors/DlgVisitorNodeFinderCrit.h"

#include "dlg/graph/DlgNode.h"
#include "dlg/runtime/DlgTransitionQueue.h"

void DlgVisitorNodeFinderCrit::VisitInstance(Ptr<DlgInstance> instance)
{
    ++mVisitCount;
    instance.reset();
}

void DlgVisitorNodeFinderCrit::VisitNodeInstance(Ptr<DlgNodeInstance> instance)
{
    ++mVisitCount;
    DlgNode* node = instance ? instance->GetNode().get() : nullptr;
    if (node && mCriteria.Test(node)) {
        // Arrays of found nodes start small.
        mResults.Add(DlgObjIDAndDlg{node->GetID(), instance->GetDlgHandle()}, 4);
        if (mbStopAtMatch) {
            instance->mbHaltRequested = true;
            if (DlgTransitionQueue* queue = instance->GetTransitionQueue())
                queue->Add(DlgTransitionQueue::eHalt, DlgTransitionQueue::eHaltPriority);
        }
    }
    instance.reset();
}
