#include "dlg/runtime/DlgInstances.h"

Ptr<DlgNodeInstance> CreateDlgNodeInstance(int, Ptr<DlgContext> context, Handle<Dlg> dlg, WeakPointer<DlgNode> node)
{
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
