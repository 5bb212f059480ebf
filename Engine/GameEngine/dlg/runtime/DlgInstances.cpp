#include "dlg/runtime/DlgInstances.h"

namespace {

DlgNodeInstanceMaker gNodeMakers[32] = {};

} // namespace

void SetDlgNodeInstanceMaker(int nodeType, DlgNodeInstanceMaker maker)
{
    if (nodeType >= 0 && nodeType < 32)
        gNodeMakers[nodeType] = maker;
}

Ptr<DlgNodeInstance> CreateDlgNodeInstance(int nodeType, Ptr<DlgContext> context, Handle<Dlg> dlg,
                                           WeakPointer<DlgNode> node)
{
    if (nodeType >= 0 && nodeType < 32 && gNodeMakers[nodeType] && context)
        return gNodeMakers[nodeType](context, dlg, node);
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
