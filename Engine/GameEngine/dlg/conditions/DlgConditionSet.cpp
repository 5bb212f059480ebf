#include "dlg/conditions/DlgConditionSet.h"

#include "core/console/ConsoleBase.h"
#include "dlg/ids/DlgTypedValue.h"
#include "meta/MetaStream.h"

DlgConditionSet::DlgConditionSet(const DlgConditionSet& other)
{
    *this = other;
}

DlgConditionSet& DlgConditionSet::operator=(const DlgConditionSet& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (const Ptr<DlgCondition>& condition : other.mConditions) {
        MetaClassDescription* type = condition->GetMetaClassDescription();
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
        DeleteDlgObject(condition.get());
        condition = nullptr;
    }
    mConditions.Clear();
}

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

// Reading stops at the first entry that cannot be made: nothing frames an
// entry, so the rest of the stream cannot be found. The set is then left
// empty, never half-read.
MetaOpResult DlgConditionSet::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                      void* pUserData)
{
    auto* set = static_cast<DlgConditionSet*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!set || !stream)
        return eMetaOp_Fail;
    if (stream->IsWriting()) {
        uint32_t count = uint32_t(set->mConditions.GetSize());
        stream->WriteData(&count, sizeof(count));
        for (Ptr<DlgCondition>& condition : set->mConditions)
            SerializeTypedValue(stream, condition.get());
        return eMetaOp_Succeed;
    }
    set->Clear();
    uint32_t count = 0;
    stream->ReadData(&count, sizeof(count));
    String problem;
    // An entry takes at least its class Symbol.
    if (stream->HasFailed())
        problem = "the stream ends before the condition count";
    else if (int64_t(count) * int64_t(sizeof(uint64_t)) > stream->GetBytesLeftInBlock())
        problem = String::Format("%u conditions do not fit in the stream", count);
    for (uint32_t i = 0; problem.empty() && i < count; ++i) {
        void* condition = ReadTypedValue(stream, ::GetMetaClassDescription<DlgCondition>(), problem);
        set->AddCondition(static_cast<DlgCondition*>(condition));
    }
    if (problem.empty())
        return eMetaOp_Succeed;
    set->Clear();
    stream->SetFailed();
    ConsolePrintf(0, nullptr, "Condition set in \"%s\" cannot be read: %s.\n", stream->GetFileName().c_str(),
                  problem.c_str());
    return eMetaOp_Fail;
}

MetaOpResult DlgConditionSet::MetaOperation_ResetDlgObjIDs(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                           void* pUserData)
{
    auto* set = static_cast<DlgConditionSet*>(pObj);
    if (!set)
        return eMetaOp_Fail;
    bool result = true;
    for (Ptr<DlgCondition>& condition : set->mConditions) {
        MetaOpResult r =
            PerformMetaOperation(condition->GetObjectAddress(), condition->GetMetaClassDescription(), nullptr,
                                 eMetaOpResetDlgObjIDs, &::MetaOperation_ResetDlgObjIDs, pUserData);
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
