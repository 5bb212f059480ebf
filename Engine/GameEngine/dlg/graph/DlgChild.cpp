/*
 * Implements what the child kinds have in common: copying, set-up after creation, making the
 * run-time instance and the class description. The concrete kind comes in through the virtual
 * GetType, which selects the instance to make. Property-set parents come from the loaded map for
 * the kind of property set asked for.
 */
#include "dlg/graph/DlgChild.h"

#include "dlg/graph/DlgNode.h"
#include "dlg/ids/DlgDescribe.h"
#include "dlg/props/DlgSystemSettings.h"

// mSerial is left out on purpose of the list, so the copy's is default-constructed. Sets of
// children compare serials, and two children with equal serials would count as one element.
DlgChild::DlgChild(const DlgChild& other)
    : DlgChainHead(other), DlgObjectPropsOwner(other), DlgStatePropKeyOwner(other), DlgVisibilityConditionsOwner(other),
      mName(other.mName)
{
}

MetaClassDescription* DlgChild::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgChild>();
}

void DlgChild::OnCreated(bool renewId)
{
    if (renewId)
        NewID();
    RelinkAllParents();
}

Ptr<DlgChildInstance> DlgChild::CreateInstance(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg, DlgNode* owner,
                                               const DlgObjID& childId)
{
    Ptr<DlgChildInstance> instance =
        CreateDlgChildInstance(GetType(), context, dlg, WeakPointer<DlgNode>(owner), childId, *this);
    // The state keys are prepared before the caller sees the instance; a null instance is passed
    // on as it is.
    if (instance)
        instance->PrepareStateKeys();
    return instance;
}

void DlgChild::CollectParentProps(int kind, DlgParentProps& out)
{
    // Without a loaded map for this kind, out stays untouched.
    if (DlgObjectPropsMap* map = DlgSystemSettings::GetLoadedPropsMap(kind))
        map->CollectChildParents(this, out);
}

namespace {

// Copies the child's own id into the DlgObjID the caller passes.
MetaOpResult Child_CopyID(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    // The casts from void* adjust no address, so pObj must point at the DlgChild part itself. A
    // caller that holds the address of a derived object has to convert it through the class
    // description first.
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    *static_cast<DlgObjID*>(pUserData) = static_cast<DlgChild*>(pObj)->GetID();
    return eMetaOp_Succeed;
}

} // namespace

MetaClassDescription* DlgChild::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[4];
    // DlgStatePropKeyOwner and mSerial have no row, so an operation that walks the described
    // members does not reach them.
    static const MetaMemberRow kRows[4] = {
        {"Baseclass_DlgChainHead", DlgBaseOffset<DlgChild, DlgChainHead>(), eMetaMember_BaseClass | 0x20,
         &::GetMetaClassDescription<DlgChainHead>},
        {"mName", DlgMemberOffset(&DlgChild::mName), 0, &::GetMetaClassDescription<Symbol>},
        {"Baseclass_DlgVisibilityConditionsOwner", DlgBaseOffset<DlgChild, DlgVisibilityConditionsOwner>(),
         eMetaMember_BaseClass, &::GetMetaClassDescription<DlgVisibilityConditionsOwner>},
        {"Baseclass_DlgObjectPropsOwner", DlgBaseOffset<DlgChild, DlgObjectPropsOwner>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<DlgObjectPropsOwner>},
    };
    static MetaOperationDescription sCopyID;
    description->mFlags |= 0x8;
    description->mLifecycle = &DlgAbstractLifecycle<DlgChild>::kTable;
    description->InstallSpecializedOperation(&sCopyID, eMetaOpThirtySix, Child_CopyID);
    description->AddMembers(sMembers, kRows);
    return description;
}
