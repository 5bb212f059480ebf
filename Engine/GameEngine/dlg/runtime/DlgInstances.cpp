#include "dlg/runtime/DlgInstances.h"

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
