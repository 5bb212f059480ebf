/*
 * Owns a list of conditions of mixed kinds. Copying and deleting go through each condition's own
 * description, so the concrete kind survives without the set having to know it. ConditionList
 * presents the set to the shared typed-list serialiser. The array is not registered as a member,
 * so the two operations installed at the end are what carry serialising and id resets to the
 * conditions.
 */
#include "dlg/conditions/DlgConditionSet.h"

#include "dlg/ids/DlgTypedValue.h"
#include "meta/MetaStream.h"

// The list starts out empty, so the Clear inside the assignment finds nothing to delete.
DlgConditionSet::DlgConditionSet(const DlgConditionSet& other)
{
    *this = other;
}

DlgConditionSet& DlgConditionSet::operator=(const DlgConditionSet& other)
{
    // Without this test, assigning a set to itself would delete its conditions before they could
    // be copied.
    if (this == &other)
        return *this;
    Clear();
    for (const Ptr<DlgCondition>& condition : other.mConditions) {
        // Entries are used without a null test, here and below; this relies on AddCondition
        // refusing null.
        MetaClassDescription* type = condition->GetMetaClassDescription();
        // Source and copy are addresses of the whole concrete object, matching the description.
        // The copy therefore has to be cast to its DlgCondition part before it is added. One that
        // cannot be copied is left out: three conditions with one failure give a set of two.
        void* copy = CopyDlgObject(condition->GetObjectAddress(), type);
        if (copy)
            AddCondition(
                static_cast<DlgCondition*>(type->CastToBaseClass(copy, ::GetMetaClassDescription<DlgCondition>())));
    }
    return *this;
}

DlgConditionSet::~DlgConditionSet()
{
    Clear();
}

MetaClassDescription* DlgConditionSet::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgConditionSet>();
}

void DlgConditionSet::Clear()
{
    for (Ptr<DlgCondition>& condition : mConditions) {
        // The set deletes the object itself, so a pointer got earlier from FindCondition or
        // GetCondition must not be used after this.
        DeleteDlgObject(condition.get());
        condition = nullptr;
    }
    mConditions.Clear();
}

// Null is ignored. The condition must not belong to any set already, since each set deletes what
// it holds.
void DlgConditionSet::AddCondition(DlgCondition* condition)
{
    if (condition)
        mConditions.Add(Ptr<DlgCondition>(condition));
}

Ptr<DlgCondition> DlgConditionSet::FindCondition(const DlgObjID& id) const
{
    for (const Ptr<DlgCondition>& condition : mConditions) {
        if (condition->GetID() == id)
            return condition;
    }
    return Ptr<DlgCondition>();
}

namespace {

// A view of the set for one serialising call. It keeps a reference and must not outlive the set.
class ConditionList final : public DlgTypedList {
public:
    explicit ConditionList(DlgConditionSet& set) : mSet(set) {}
    int GetCount() override { return mSet.GetNumConditions(); }
    DlgObjIDOwner* GetObject(int index) override { return mSet.GetCondition(index); }
    void Clear() override { mSet.Clear(); }
    // The pointer must already address the DlgCondition part, the type GetBase names: a cast from
    // void adjusts nothing.
    void Append(void* basePart) override { mSet.AddCondition(static_cast<DlgCondition*>(basePart)); }
    MetaClassDescription* GetBase() override { return ::GetMetaClassDescription<DlgCondition>(); }

private:
    DlgConditionSet& mSet;
};

} // namespace

MetaOpResult DlgConditionSet::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                      void* pUserData)
{
    if (!pObj)
        return eMetaOp_Fail;
    ConditionList list(*static_cast<DlgConditionSet*>(pObj));
    return SerializeTypedList(static_cast<MetaStream*>(pUserData), list, "Condition set");
}

MetaOpResult DlgConditionSet::MetaOperation_ResetDlgObjIDs(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                           void* pUserData)
{
    auto* set = static_cast<DlgConditionSet*>(pObj);
    if (!set)
        return eMetaOp_Fail;
    bool result = true;
    for (Ptr<DlgCondition>& condition : set->mConditions) {
        // Address and description both belong to the concrete kind, so ids in members that a kind
        // adds are reached too.
        MetaOpResult r =
            PerformMetaOperation(condition->GetObjectAddress(), condition->GetMetaClassDescription(), nullptr,
                                 eMetaOpResetDlgObjIDs, &::MetaOperation_ResetDlgObjIDs, pUserData);
        // A failure is remembered but does not end the loop, so the remaining conditions still get
        // their ids reset.
        result = result && r != eMetaOp_Fail;
    }
    return result ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaClassDescription* DlgConditionSet::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaOperationDescription sOperations[2];
    description->mLifecycle = &MetaLifecyclePolymorphic<DlgConditionSet>::kTable;
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize,
                                             &DlgConditionSet::MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpResetDlgObjIDs,
                                             &DlgConditionSet::MetaOperation_ResetDlgObjIDs);
    return description;
}
