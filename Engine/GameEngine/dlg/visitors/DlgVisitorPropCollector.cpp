/*
 * Merges the property sets of the chosen kind from visited nodes and children into one set. Both
 * visits lead to Collect, which skips objects without such a set and applies the key filter to the
 * rest.
 */
#include "dlg/visitors/DlgVisitorPropCollector.h"

#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgNode.h"

// The handle refers to the member mKeyFilter, which must stay declared before mhKeyFilter so that
// it is constructed first.
DlgVisitorPropCollector::DlgVisitorPropCollector() : mhKeyFilter(mKeyFilter.GetHandle()) {}

void DlgVisitorPropCollector::VisitInstance(Ptr<DlgInstance> instance)
{
    ++mVisitCount;
    instance.reset();
}

void DlgVisitorPropCollector::VisitNodeInstance(Ptr<DlgNodeInstance> instance)
{
    ++mVisitCount;
    if (DlgNode* node = instance ? instance->GetNode().get() : nullptr)
        Collect(node->mDlgObjectProps);
    instance.reset();
}

void DlgVisitorPropCollector::VisitChildInstance(Ptr<DlgChildInstance> instance)
{
    ++mVisitCount;
    if (DlgChild* child = instance ? instance->GetChild() : nullptr)
        Collect(child->mDlgObjectProps);
    instance.reset();
}

void DlgVisitorPropCollector::Collect(const DlgObjectProps& props)
{
    PropertySet* source = props.HasProps(mPropsKind) ? props.FindProps(mPropsKind) : nullptr;
    if (!source)
        return;
    // Decided at each collection, so keys added to the filter during a run count from then on.
    const Handle<PropertySet> filter = mKeyFilter.GetNumKeys(false) > 0 ? mhKeyFilter : Handle<PropertySet>();
    mCollected.ImportKeysFrom(*source, false, false, filter);
}
