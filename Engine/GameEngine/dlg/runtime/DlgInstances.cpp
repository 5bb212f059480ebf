#include "dlg/runtime/DlgInstances.h"

#include "dlg/graph/DlgNode.h"
#include "dlg/runtime/DlgExecutor.h"

void DlgNodeInstance::OnBegin()
{
    mNodeState = 2;
    const DlgNode* node = GetRunMode() == eLiveRun ? GetNode().get() : nullptr;
    if (node)
        DlgExecutor::CallNodeBeginCallbacks(node->GetType(), GetDlgHandle(), node->GetID(), miUniqueID,
                                            GetExecutionCount(node->GetID()));
}

void DlgNodeInstance::OnEnd()
{
    const DlgNode* node = GetRunMode() == eLiveRun ? GetNode().get() : nullptr;
    if (node)
        DlgExecutor::CallNodeEndCallbacks(node->GetType(), GetDlgHandle(), node->GetID(), miUniqueID,
                                          GetExecutionCount(node->GetID()));
}

Ptr<DlgNodeInstance> DlgNodeInstanceFactory::Make(int, const Ptr<DlgContext>&, const Handle<Dlg>&,
                                                  const WeakPointer<DlgNode>&)
{
    return Ptr<DlgNodeInstance>();
}

Ptr<DlgNodeInstance> CreateDlgNodeInstance(int nodeType, Ptr<DlgContext> context, Handle<Dlg> dlg,
                                           WeakPointer<DlgNode> node)
{
    if (context)
        return DlgNodeInstanceFactory::Get().Make(nodeType, context, dlg, node);
    context.reset();
    dlg.Clear();
    node.reset();
    return Ptr<DlgNodeInstance>();
}

Ptr<DlgChildInstance> CreateDlgChildInstance(int, Ptr<DlgContext> context, Handle<Dlg> dlg, WeakPointer<DlgNode> owner,
                                             const DlgObjID&, DlgChild&)
{
    context.reset();
    dlg.Clear();
    owner.reset();
    return Ptr<DlgChildInstance>();
}
