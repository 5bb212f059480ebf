/*
 * Implements what the node kinds have in common: the links before and after, the chain context
 * type, lookups over the child sets and the class description. Lookups walk mChildSets, a keyed
 * map whose entries may be null, and stop at the first hit. CollectOutgoingIDs asks GetChildSets
 * instead, so its result depends on what that method reports. The chain context type is held in
 * three places, which SetChainContextType changes together. OnCreated settles that type from the
 * class flags before it relinks the property-set parents.
 */
#include "dlg/graph/DlgNode.h"

#include "dlg/ids/DlgDescribe.h"
#include "dlg/props/DlgSystemSettings.h"
#include "meta/MetaSerialize.h"

// Both links start with a null id but already require the node's own chain context type.
DlgNode::DlgNode(int chainContextType)
    : mPrev(DlgObjID(), chainContextType), mNext(DlgObjID(), chainContextType), mChainContextTypeID(chainContextType)
{
}

// mChildSets is not copied, since its entries would point at the other node's child sets.
DlgNode::DlgNode(const DlgNode& other)
    : WeakPointerID(), DlgObjIDOwner(other), DlgObjectPropsOwner(other), DlgStatePropKeyOwner(other), TaskOwner(other),
      DlgVisibilityConditionsOwner(other), mPrev(other.mPrev), mNext(other.mNext), mName(other.mName),
      mFlags(other.mFlags), mChainContextTypeID(other.mChainContextTypeID)
{
}

DlgNode::~DlgNode()
{
    mChildSets.clear();
}

MetaClassDescription* DlgNode::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgNode>();
}

void DlgNode::OnCreated()
{
    // A type that is already set is kept. Action is tested first, so a class with both bits
    // becomes eAction; with neither bit the type stays unspecified.
    if (mChainContextTypeID == DlgNodeLink::eUnspecified) {
        const Flags flags = GetClassFlags();
        if (flags.Test(eClassAction))
            SetChainContextType(DlgNodeLink::eAction);
        else if (flags.Test(eClassData))
            SetChainContextType(DlgNodeLink::eData);
    }
    RelinkAllParents();
}

Ptr<DlgNodeInstance> DlgNode::CreateInstance(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg)
{
    Ptr<DlgNodeInstance> instance = CreateDlgNodeInstance(GetType(), context, dlg, WeakPointer<DlgNode>(this));
    // Initialize runs before the caller gets the instance, and is skipped when none could be made.
    if (instance)
        instance->Initialize();
    return instance;
}

int DlgNode::CollectLanguageResources(Set<Ptr<LanguageResProxy>>&)
{
    return 0;
}

int DlgNode::GetChildSets(DCArray<Ptr<DlgChildSet>>&)
{
    // Leaves the array as it was. With this version CollectOutgoingIDs finds no child links and
    // adds at most the next link.
    return 0;
}

Ptr<DlgChildSet> DlgNode::GetPrimaryChildSet()
{
    return Ptr<DlgChildSet>();
}

void DlgNode::CollectParentProps(int kind, DlgParentProps& out)
{
    if (DlgObjectPropsMap* map = DlgSystemSettings::GetLoadedPropsMap(kind))
        map->CollectNodeParents(this, out);
}

Ptr<DlgChildSet> DlgNode::FindChildSetContaining(const DlgObjID& childId, Symbol* outKey, int* outIndex) const
{
    // The outputs are reset first, so a miss, even on a node without child sets, gives a zero key
    // and index -1.
    if (outKey)
        *outKey = Symbol(uint64_t(0));
    if (outIndex)
        *outIndex = -1;
    for (const auto& [key, set] : mChildSets) {
        // FindChild writes -1 to outIndex for each set that lacks the child; returning at the
        // first hit keeps the found index from being overwritten.
        if (set && set->FindChild(childId, outIndex)) {
            if (outKey)
                *outKey = key;
            return set;
        }
    }
    return Ptr<DlgChildSet>();
}

Ptr<DlgChildSet> DlgNode::FindChildSetHoldingClass(MetaClassDescription* childClass) const
{
    for (const auto& [key, set] : mChildSets) {
        // Compares description addresses, so a set that holds a class derived from childClass does
        // not match.
        if (set && set->GetChildMetaClassDescription() == childClass)
            return set;
    }
    return Ptr<DlgChildSet>();
}

Ptr<DlgChild> DlgNode::FindChildByName(Symbol name) const
{
    for (const auto& [key, set] : mChildSets) {
        // The test of set inside the loop condition skips null entries.
        for (int i = 0; set && i < set->GetNumChildren(); ++i) {
            if (set->GetChild(i)->mName == name)
                return set->GetChild(i);
        }
    }
    return Ptr<DlgChild>();
}

int DlgNode::CollectChildIDs(DCArray<DlgObjID>& out, bool includeSelf) const
{
    int added = 0;
    if (includeSelf) {
        out.Add(GetID());
        ++added;
    }
    for (const auto& [key, set] : mChildSets) {
        if (set)
            added += set->CollectChildIDs(out);
    }
    // Counts what this call appended, not the size of out: a node with two children gives 3 with
    // includeSelf and 2 without.
    return added;
}

int DlgNode::CollectChildSets(Set<Ptr<DlgChildSet>>& out) const
{
    for (const auto& [key, set] : mChildSets)
        out.insert(set);
    // This is the number of map entries, whether or not the set already held them.
    return int(mChildSets.size());
}

bool DlgNode::CollectChildren(Set<Ptr<DlgChild>>& out) const
{
    bool any = false;
    for (const auto& [key, set] : mChildSets) {
        for (int i = 0; set && i < set->GetNumChildren(); ++i) {
            out.insert(set->GetChild(i));
            any = true;
        }
    }
    return any;
}

int DlgNode::CollectOutgoingIDs(DCArray<DlgObjID>& out)
{
    int added = 0;
    DCArray<Ptr<DlgChildSet>> sets;
    GetChildSets(sets);
    // Child links come first and the next link last. Null links are skipped but repeated targets
    // are kept: three children, two leading to one node and one to none, plus a next link add 3
    // ids.
    for (const Ptr<DlgChildSet>& set : sets) {
        for (int i = 0; set && i < set->GetNumChildren(); ++i) {
            const DlgObjID& target = set->GetChild(i)->mLink.GetID();
            if (!target.IsNull()) {
                out.Add(target);
                ++added;
            }
        }
    }
    if (!mNext.GetID().IsNull()) {
        out.Add(mNext.GetID());
        ++added;
    }
    return added;
}

DlgObjID DlgNode::GetChildOwnerID() const
{
    // mPrev is read as the owner only under this flag; any other node yields a null id.
    return mFlags.Test(eFirstOfChildChain) ? mPrev.GetID() : DlgObjID();
}

void DlgNode::SetChainContextType(int type)
{
    // The links carry their own copy of the type, so writing the field alone would leave them
    // requiring the old one.
    mChainContextTypeID = type;
    mPrev.mRequiredCCType = type;
    mNext.mRequiredCCType = type;
}

bool DlgNode::TrySetChainContextType(int type)
{
    // The first caller fixes the type and later ones can only agree. On an unspecified node,
    // eAction is stored and gives true; eData after that gives false and changes nothing.
    if (mChainContextTypeID == DlgNodeLink::eUnspecified) {
        SetChainContextType(type);
        return true;
    }
    return type == mChainContextTypeID;
}

MetaOpResult DlgNode::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                              MetaMemberDescription* pContextDescription, void* pUserData)
{
    // Folds every result other than a failure into eMetaOp_Succeed.
    return ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData) == eMetaOp_Fail
               ? eMetaOp_Fail
               : eMetaOp_Succeed;
}

MetaClassDescription* DlgNode::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[9];
    // mChildSets and DlgStatePropKeyOwner have no row, so the generic serialization called above
    // does not reach them through this description.
    static const MetaMemberRow kRows[9] = {
        {"Baseclass_DlgObjIDOwner", DlgBaseOffset<DlgNode, DlgObjIDOwner>(), eMetaMember_BaseClass | 0x20,
         &::GetMetaClassDescription<DlgObjIDOwner>},
        {"Baseclass_DlgVisibilityConditionsOwner", DlgBaseOffset<DlgNode, DlgVisibilityConditionsOwner>(),
         eMetaMember_BaseClass, &::GetMetaClassDescription<DlgVisibilityConditionsOwner>},
        {"Baseclass_DlgObjectPropsOwner", DlgBaseOffset<DlgNode, DlgObjectPropsOwner>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<DlgObjectPropsOwner>},
        {"Baseclass_TaskOwner", DlgBaseOffset<DlgNode, TaskOwner>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<TaskOwner>},
        {"mPrev", DlgMemberOffset(&DlgNode::mPrev), 0x20, &::GetMetaClassDescription<DlgNodeLink>},
        {"mNext", DlgMemberOffset(&DlgNode::mNext), 0x20, &::GetMetaClassDescription<DlgNodeLink>},
        {"mName", DlgMemberOffset(&DlgNode::mName), 0x20, &::GetMetaClassDescription<Symbol>},
        {"mFlags", DlgMemberOffset(&DlgNode::mFlags), 0x20, &::GetMetaClassDescription<Flags>},
        {"mChainContextTypeID", DlgMemberOffset(&DlgNode::mChainContextTypeID), 0x20, &::GetMetaClassDescription<int>},
    };
    static MetaOperationDescription sSerialize;
    description->mFlags |= 0x8;
    description->mLifecycle = &DlgAbstractLifecycle<DlgNode>::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, DlgNode::MetaOperation_Serialize);
    description->AddMembers(sMembers, kRows);
    return description;
}
