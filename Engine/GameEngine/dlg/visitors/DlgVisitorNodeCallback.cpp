#include "dlg/visitors/DlgVisitorNodeCallback.h"

#include "dlg/graph/DlgNode.h"

void DlgVisitorNodeCallback::VisitInstance(Ptr<DlgInstance> instance)
{
    ++mVisitCount;
    instance.reset();
}

void DlgVisitorNodeCallback::VisitNodeInstance(Ptr<DlgNodeInstance> instance)
{
    ++mVisitCount;
    // A callback may let go of the last reference to this visitor; the list
    // must outlive the walk.
    Ptr<DlgContextVisitor> self(this);
    DlgNode* node = instance ? instance->GetNode().get() : nullptr;
    if (node) {
        DlgNodeAndInstanceID visited{node, instance->miUniqueID};
        mCallbacks.Call(&visited, GetMetaClassDescription<DlgNodeAndInstanceID>());
    }
    instance.reset();
}
