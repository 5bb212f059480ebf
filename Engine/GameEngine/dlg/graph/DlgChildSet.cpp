/*
 * Owns a list of children of mixed concrete classes and carries copying, deleting and meta
 * operations through to each of them. Since the list holds base pointers, the work goes through
 * each child's own class description and whole-object address. AddChild is the way in and refuses
 * null, which the loops rely on when they dereference without a test. Clear is the way out, shared
 * by assignment and the destructor. Serialization reaches the list through the ChildList adapter.
 */
#include "dlg/graph/DlgChildSet.h"

#include "dlg/ids/DlgDescribe.h"
#include "dlg/ids/DlgTypedValue.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// Copies by the child's run-time class, so nothing of a derived kind is cut off. The copy comes
// back as the address of the whole object, which may differ from that of its DlgChild part, hence
// the cast through the description. A failed copy gives null, which AddChild drops.
DlgChild* CopyChild(const DlgChild& child)
{
    MetaClassDescription* type = child.GetMetaClassDescription();
    void* copy = CopyDlgObject(const_cast<DlgChild&>(child).GetObjectAddress(), type);
    return copy ? static_cast<DlgChild*>(type->CastToBaseClass(copy, ::GetMetaClassDescription<DlgChild>())) : nullptr;
}

// Lets SerializeTypedList count, read, clear and append without knowing the set. It keeps only a
// reference and must not outlive the set.
class ChildList final : public DlgTypedList {
public:
    explicit ChildList(DlgChildSet& set) : mSet(set) {}
    int GetCount() override { return mSet.GetNumChildren(); }
    DlgObjIDOwner* GetObject(int index) override { return mSet.GetChild(index).get(); }
    void Clear() override { mSet.Clear(); }
    // basePart must already point at the DlgChild part, the base that GetBase names, because a
    // cast from void* adjusts nothing.
    void Append(void* basePart) override { mSet.AddChild(static_cast<DlgChild*>(basePart)); }
    MetaClassDescription* GetBase() override { return ::GetMetaClassDescription<DlgChild>(); }

private:
    DlgChildSet& mSet;
};

// Runs the operation on every child with its own class (the fallback when
// the class has none); false when any call failed.
bool ForEachChild(DlgChildSet& set, int id, MetaOperation fallback, void* userData)
{
    bool ok = true;
    for (Ptr<DlgChild>& child : set.mChildren) {
        // The call stands left of "&& ok" so that it still runs after an earlier failure; the
        // other way round, the first failure would skip the remaining children.
        ok = PerformMetaOperation(child->GetObjectAddress(), child->GetMetaClassDescription(), nullptr, id, fallback,
                                  userData) != eMetaOp_Fail &&
             ok;
    }
    return ok;
}

} // namespace

DlgChildSet::DlgChildSet(const DlgChildSet& other)
{
    *this = other;
}

DlgChildSet& DlgChildSet::operator=(const DlgChildSet& other)
{
    // Without this test, Clear would delete the very children about to be copied.
    if (this == &other)
        return *this;
    Clear();
    for (const Ptr<DlgChild>& child : other.mChildren)
        AddChild(CopyChild(*child));
    return *this;
}

DlgChildSet::~DlgChildSet()
{
    Clear();
}

MetaClassDescription* DlgChildSet::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgChildSet>();
}

Ptr<DlgChild> DlgChildSet::GetChild(int index) const
{
    if (index < 0 || index >= mChildren.GetSize())
        return Ptr<DlgChild>();
    return mChildren[index];
}

void DlgChildSet::AddChild(DlgChild* child)
{
    if (child)
        mChildren.Add(Ptr<DlgChild>(child));
}

Ptr<DlgChild> DlgChildSet::FindChild(const DlgObjID& id, int* outIndex) const
{
    for (int i = 0; i < mChildren.GetSize(); ++i) {
        if (mChildren[i]->GetID() == id) {
            if (outIndex)
                *outIndex = i;
            return mChildren[i];
        }
    }
    if (outIndex)
        *outIndex = -1;
    return Ptr<DlgChild>();
}

Ptr<DlgChild> DlgChildSet::FindChildLinkingTo(const DlgObjID& nodeId) const
{
    for (const Ptr<DlgChild>& child : mChildren) {
        if (child->mLink.GetID() == nodeId)
            return child;
    }
    return Ptr<DlgChild>();
}

int DlgChildSet::CollectChildIDs(DCArray<DlgObjID>& out) const
{
    for (const Ptr<DlgChild>& child : mChildren)
        out.Add(child->GetID());
    return mChildren.GetSize();
}

int DlgChildSet::CollectChildIDs(Set<DlgObjID, DlgObjIDLess>& out) const
{
    // Equal ids collapse in the set, so the returned child count can exceed the number of ids
    // added.
    for (const Ptr<DlgChild>& child : mChildren)
        out.insert(child->GetID());
    return mChildren.GetSize();
}

void DlgChildSet::Clear()
{
    for (Ptr<DlgChild>& child : mChildren) {
        // The Ptr lets go while the object still exists; deleting first would leave it to release
        // a dead object.
        DlgChild* doomed = child.get();
        child = nullptr;
        DeleteDlgObject(doomed);
    }
    mChildren.Clear();
}

MetaOpResult DlgChildSet::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData)
{
    if (!pObj)
        return eMetaOp_Fail;
    ChildList list(*static_cast<DlgChildSet*>(pObj));
    return SerializeTypedList(static_cast<MetaStream*>(pUserData), list, "Child set");
}

MetaOpResult DlgChildSet::MetaOperation_CollectTyped(void* pObj, MetaClassDescription* pClassDescription,
                                                     MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* set = static_cast<DlgChildSet*>(pObj);
    if (!set)
        return eMetaOp_Fail;
    ::MetaOperation_CollectTyped(pObj, pClassDescription, pContextDescription, pUserData);
    // Results of single children are not passed on: the operation fails only for a null set.
    ForEachChild(*set, eMetaOpCollectTyped, &::MetaOperation_CollectTyped, pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult DlgChildSet::MetaOperation_ResetDlgObjIDs(void* pObj, MetaClassDescription* pClassDescription,
                                                       MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* set = static_cast<DlgChildSet*>(pObj);
    if (!set)
        return eMetaOp_Fail;
    bool ok = ::MetaOperation_ResetDlgObjIDs(pObj, pClassDescription, pContextDescription, pUserData) != eMetaOp_Fail;
    // The children are visited even when the set's own pass failed, and one failure anywhere makes
    // the whole result a failure.
    ok = ForEachChild(*set, eMetaOpResetDlgObjIDs, &::MetaOperation_ResetDlgObjIDs, pUserData) && ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaOpResult DlgChildSet::MetaOperation_ObjectState(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData)
{
    auto* set = static_cast<DlgChildSet*>(pObj);
    if (!set)
        return eMetaOp_Fail;
    ForEachChild(*set, eMetaOpObjectState, &::MetaOperation_ObjectState, pUserData);
    return eMetaOp_Succeed;
}

MetaClassDescription* DlgChildSet::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sChildren;
    static MetaOperationDescription sOperations[4];
    description->mLifecycle = &DlgAbstractLifecycle<DlgChildSet>::kTable;
    // The array's element type is just Ptr<DlgChild>. These four handlers replace the generic
    // operations so that each child is treated as its concrete class.
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &DlgChildSet::MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpCollectTyped,
                                             &DlgChildSet::MetaOperation_CollectTyped);
    description->InstallSpecializedOperation(&sOperations[2], eMetaOpResetDlgObjIDs,
                                             &DlgChildSet::MetaOperation_ResetDlgObjIDs);
    description->InstallSpecializedOperation(&sOperations[3], eMetaOpObjectState,
                                             &DlgChildSet::MetaOperation_ObjectState);
    description->AddMember(&sChildren, "mChildren", DlgMemberOffset(&DlgChildSet::mChildren), 0x20,
                           &::GetMetaClassDescription<DCArray<Ptr<DlgChild>>>);
    return description;
}
