/*
 * Describes the task number that dialog classes inherit, and sets how two meta operations treat
 * it. Serializing uses the general member-wise routine, while the other operation is answered with
 * plain success.
 */
#include "dlg/ids/TaskOwner.h"

#include "meta/MetaSerialize.h"

MetaClassDescription* TaskOwner::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<TaskOwner>();
}

void* TaskOwner::GetObjectAddress()
{
    return this;
}

namespace {

// Touches neither the object nor its members, so the task number stays as it was and null
// arguments do no harm.
MetaOpResult TaskOwner_Four(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

MetaClassDescription* TaskOwner::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sTask;
    static MetaOperationDescription sOperations[2];
    description->mLifecycle = &MetaLifecyclePolymorphic<TaskOwner>::kTable;
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpFour, TaskOwner_Four);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpSerialize, ::MetaOperation_Serialize);
    description->AddMember(&sTask, "mTaskID", MetaMemberOffset(&TaskOwner::mTaskID), 0x20,
                           &::GetMetaClassDescription<uint32_t>);
    return description;
}
