/*
 * Gives dialog objects their id and the operation that renews it. The handler installed on the
 * owner class renews the id, then hands over to the general routine, which passes itself on as the
 * fallback and so reaches nested members too.
 */
#include "dlg/ids/DlgObjIDOwner.h"

MetaClassDescription* DlgObjIDOwner::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgObjIDOwner>();
}

// Right only while the owner part is the whole object. A class that holds it at an offset has to
// override this, as DlgNode does with dynamic_cast<void*>.
void* DlgObjIDOwner::GetObjectAddress()
{
    return this;
}

namespace {

MetaOpResult Owner_ResetDlgObjIDs(void* pObj, MetaClassDescription* pClassDescription,
                                  MetaMemberDescription* pContextDescription, void* pUserData)
{
    if (!pObj)
        return eMetaOp_Fail;
    // The id is renewed before the members are walked, so a failure further down leaves the new id
    // in place.
    static_cast<DlgObjIDOwner*>(pObj)->NewID();
    return MetaOperation_ResetDlgObjIDs(pObj, pClassDescription, pContextDescription, pUserData);
}

} // namespace

MetaOpResult MetaOperation_ResetDlgObjIDs(void* pObj, MetaClassDescription* pClassDescription,
                                          MetaMemberDescription* pContextDescription, void* pUserData)
{
    if (!pObj || !pClassDescription)
        return eMetaOp_Fail;
    return MetaClassDescription::ApplyToMembers(pObj, pClassDescription, pContextDescription, eMetaOpResetDlgObjIDs,
                                                &MetaOperation_ResetDlgObjIDs, pUserData)
               ? eMetaOp_Succeed
               : eMetaOp_Fail;
}

MetaClassDescription* DlgObjIDOwner::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sId;
    static MetaOperationDescription sReset;
    description->mLifecycle = &MetaLifecyclePolymorphic<DlgObjIDOwner>::kTable;
    description->InstallSpecializedOperation(&sReset, eMetaOpResetDlgObjIDs, Owner_ResetDlgObjIDs);
    description->AddMember(&sId, "mDlgObjID", MetaMemberOffset(&DlgObjIDOwner::mDlgObjID), 0x20,
                           &::GetMetaClassDescription<DlgObjID>);
    return description;
}
