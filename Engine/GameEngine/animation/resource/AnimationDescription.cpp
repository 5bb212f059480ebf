// The type description of the animation resource: members in stored order and
// its operations. The values are not members the default reads; the type's
// own Serialize moves them.
#include <iterator>

#include "animation/resource/Animation.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaLifecycle.h"

// Describes the animation to the type system. The blocks, their sizes and the handle info have no
// row, so code that goes by the rows does not see them.
MetaClassDescription* Animation::DescribeMetaClass(MetaClassDescription* d)
{
    using T = Animation;
    using Values = DCArray<Ptr<AnimationValueInterfaceBase>>;
    // Moving a row changes the stored order, and with it how existing files are read. The rows
    // carry the addresses of the type functions, so building the table describes no member type
    // yet.
    const MetaMemberRow members[] = {
        {"mVersion", MetaMemberOffset(&T::mVersion), 0, &::GetMetaClassDescription<int>},
        {"mFlags", MetaMemberOffset(&T::mFlags), 0, &::GetMetaClassDescription<Flags>},
        {"mName", MetaMemberOffset(&T::mName), 0, &::GetMetaClassDescription<Symbol>},
        {"mLength", MetaMemberOffset(&T::mLength), 0, &::GetMetaClassDescription<float>},
        {"mAdditiveMask", MetaMemberOffset(&T::mAdditiveMask), 0, &::GetMetaClassDescription<float>},
        {"mValues", MetaMemberOffset(&T::mValues), eMetaMember_NotSerialized, &::GetMetaClassDescription<Values>},
        {"mToolProps", MetaMemberOffset(&T::mToolProps), 0, &::GetMetaClassDescription<ToolProps>},
    };
    // Sized from the rows, so a new row needs no change here. Static storage outlives the call, so
    // the description may keep pointing into it.
    static MetaMemberDescription sMembers[std::size(members)];
    // This count is set by hand: another operation needs a larger array as well as the next free
    // index below.
    static MetaOperationDescription sOperations[6];
    d->mExtension = "anm";
    d->mLifecycle = &MetaLifecyclePolymorphic<T>::kTable;
    d->AddMembers(sMembers, members);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSetHandleObjectInfo, &T::MetaOperation_SetHandleObjectInfo);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpGetLength, &T::MetaOperation_GetLength);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpObjectState, &T::MetaOperation_ObjectState);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpSerialize, &T::MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[4], eMetaOpSetObjectName, &T::MetaOperation_SetObjectName);
    d->InstallSpecializedOperation(&sOperations[5], eMetaOpPlayOnAgent, &T::MetaOperation_PlayOnAgent);
    return d;
}
