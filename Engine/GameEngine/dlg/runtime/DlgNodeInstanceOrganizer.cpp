/*
 * Lets one node run a whole chain as a nested dialog and tells when that node is done. The first
 * step counts the node, chooses the chain and starts it; later steps drive the nested executor
 * until it has no run left.
 */
#include "dlg/runtime/DlgNodeInstanceOrganizer.h"

#include "dlg/graph/DlgNode.h"

DlgNodeInstanceOrganizer::~DlgNodeInstanceOrganizer() = default;

int DlgNodeInstanceOrganizer::Update(DlgNodeInstance& node)
{
    bool started = false;
    if (node.GetState() == DlgNodeInstance::kNew) {
        const int mode = node.GetRunMode();
        if (mode != DlgContext::eEvaluation)
            node.CountExecution();
        DlgObjID startId = DlgObjID::GetNullID();
        DlgObjID childId = DlgObjID::GetNullID();
        Handle<Dlg> dlg = node.GetDlgHandle();
        ChooseNext(startId, mode, childId, true, mode != DlgContext::eEvaluation, dlg);
        if (startId.IsNull()) {
            node.SetState(DlgNodeInstance::eCompleted);
        } else {
            const Handle<Dlg> own = node.GetDlgHandle();
            // RunDlg receives the node itself as context, so the chosen dialog is set on it for
            // the call and its own is put back afterwards.
            node.SetDlgHandle(dlg);
            const int before = mExecutor.GetRunningCount();
            const int id = mExecutor.RunDlg(Ptr<DlgContext>(&node), startId, true);
            node.SetDlgHandle(own);
            // A new run sits at the old count: from 0 running to 1, it is entry 0. No growth means
            // nothing is left running, which counts as finished.
            started = id != UID::InvalidID() && mExecutor.GetRunningCount() > before;
            const int state = started ? mExecutor.GetRunning()[size_t(before)]->GetState() : DlgInstance::eFinished;
            if (state == DlgInstance::eFinished)
                node.SetState(DlgNodeInstance::eCompleted);
            else if (state == DlgInstance::eNodeHasControl)
                node.SetState(DlgNodeInstance::eKeepsControl);
        }
    }
    if (node.GetState() == DlgNodeInstance::eKeepsControl) {
        // A run started in this call is first updated here on the next one.
        if (mExecutor.GetRunningCount() > 0 && !started)
            mExecutor.Update();
        if (mExecutor.GetRunningCount() == 0)
            node.SetState(DlgNodeInstance::eCompleted);
    }
    return node.GetState();
}

DlgInstance* DlgNodeInstanceOrganizer::GetNestedInstance() const
{
    const DlgExecutor::RunningList& running = mExecutor.GetRunning();
    return running.empty() ? nullptr : running.front().get();
}

Ptr<DlgNodeInstance> DlgNodeInstanceOrganizer::GetNestedActiveNodeInstance() const
{
    DlgInstance* nested = GetNestedInstance();
    const Ptr<DlgNodeInstance> current = nested ? nested->GetCurrentNodeInstance() : Ptr<DlgNodeInstance>();
    return current ? current->GetActiveNodeInstance() : Ptr<DlgNodeInstance>();
}
