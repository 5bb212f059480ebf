/*
 * Tests each visited node against the criteria and records the id and dialog of those that pass.
 * The results build up across visits, and with mbStopAtMatch a match also asks the run to halt.
 */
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
        if (mResults.capacity() == 0)
            mResults.reserve(4);
        mResults.push_back(DlgObjIDAndDlg{node->GetID(), instance->GetDlgHandle()});
        if (mbStopAtMatch) {
            // The request is set on the instance itself, so it stands even when there is no
            // transition queue.
            instance->mbHaltRequested = true;
            if (DlgTransitionQueue* queue = instance->GetTransitionQueue())
                queue->Add(DlgTransitionQueue::eHalt, DlgTransitionQueue::eHaltPriority);
        }
    }
    instance.reset();
}
