/*
 * Ties an object's own property sets to the parent sets that the derived class reports through
 * CollectParentProps. Relinking drops the old parents and adds the collected ones in order, and it
 * follows each successful read of the object. It covers the user and production kinds; the set of
 * kind 4 is streamed with the others but not relinked here.
 */
#include "dlg/props/DlgObjectPropsOwner.h"

#include "dlg/ids/DlgDescribe.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

// The collected parents live in a list of this call's own: adding a parent
// runs key notifications that may relink other objects.
void DlgObjectPropsOwner::RelinkParents(int kind)
{
    DlgParentProps parents;
    CollectParentProps(kind, parents);
    // The old parents go even when nothing was collected, so a set that no group selects any
    // longer stops inheriting.
    if (PropertySet* set = mDlgObjectProps.HasProps(kind) ? mDlgObjectProps.FindProps(kind) : nullptr)
        set->UnlinkFromParents();
    // Returning before GetProps matters, because GetProps would give an object without parents an
    // empty set.
    if (parents.GetSize() == 0)
        return;
    Ptr<PropertySet> set = mDlgObjectProps.GetProps(kind);
    if (!set)
        return;
    for (const Handle<PropertySet>& parent : parents)
        set->AddParent(parent, true);
}

void DlgObjectPropsOwner::RelinkAllParents()
{
    RelinkParents(DlgObjectProps::eUserProps);
    RelinkParents(DlgObjectProps::eProductionProps);
}

MetaOpResult DlgObjectPropsOwner::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                          MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* owner = static_cast<DlgObjectPropsOwner*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!owner || !stream)
        return eMetaOp_Fail;
    MetaOpResult result = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
    // After a failed read nothing is relinked, since RelinkParents could make new sets in an
    // object whose sets the failure has just dropped.
    if (stream->IsReading() && result != eMetaOp_Fail && !stream->HasFailed())
        owner->RelinkAllParents();
    return result;
}

namespace {

// CollectParentProps is pure virtual, so an owner cannot be made on its own. New, Delete and
// Destroy come from the helper for abstract types, and the other entries stay null.
struct OwnerLifecycle {
    static constexpr MetaLifecycleTable kTable = {&MetaLifecycleAbstract<DlgObjectPropsOwner>::New,
                                                  &MetaLifecycleAbstract<DlgObjectPropsOwner>::Delete,
                                                  nullptr,
                                                  nullptr,
                                                  &MetaLifecycleAbstract<DlgObjectPropsOwner>::Destroy,
                                                  nullptr};
};

} // namespace

MetaClassDescription* DlgObjectPropsOwner::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sProps;
    static MetaOperationDescription sSerialize;
    description->mLifecycle = &OwnerLifecycle::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize,
                                             &DlgObjectPropsOwner::MetaOperation_Serialize);
    description->AddMember(&sProps, "mDlgObjectProps", DlgMemberOffset(&DlgObjectPropsOwner::mDlgObjectProps), 0,
                           &GetMetaClassDescription<DlgObjectProps>);
    return description;
}
