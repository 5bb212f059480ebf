// The input mapper and its records as reflection sees them. Only the name
// and the four stored members of each mapping reach a file; the records are
// stored by the default member-wise serialization.
#include <iterator>

#include "media/input/InputMapper.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"

// Lists the members that are stored. The resolved reference and the native callbacks have no row
// because registry numbers and function addresses mean nothing in another run of the program.
MetaClassDescription* InputMapper::EventMapping::DescribeMetaClass(MetaClassDescription* d)
{
    // The two codes carry the enum flag without a value list.
    const MetaMemberRow members[] = {
        {"mInputCode", MetaMemberOffset(&EventMapping::mInputCode), eMetaMember_EnumValues,
         &GetMetaClassDescription<int>},
        {"mEvent", MetaMemberOffset(&EventMapping::mEvent), eMetaMember_EnumValues, &GetMetaClassDescription<int>},
        {"mScriptFunction", MetaMemberOffset(&EventMapping::mScriptFunction), 0, &GetMetaClassDescription<String>},
        {"mControllerIndexOverride", MetaMemberOffset(&EventMapping::mControllerIndexOverride), 0,
         &GetMetaClassDescription<int>},
    };
    // The rows above are local and only read during AddMembers, while this array is static because
    // the description goes on using it after the return. Its size follows the rows, so a new row
    // needs no second edit.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<EventMapping>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// The weak reference to the agent is no member.
MetaClassDescription* InputMapper::RawEvent::DescribeMetaClass(MetaClassDescription* d)
{
    // Each row gives a member's name, offset, flags and a function returning its type's
    // description. Passing the function, not its result, means the type need not be described yet
    // when the row is built.
    const MetaMemberRow members[] = {
        {"mKey", MetaMemberOffset(&RawEvent::mKey), 0, &GetMetaClassDescription<int>},
        {"mType", MetaMemberOffset(&RawEvent::mType), 0, &GetMetaClassDescription<int>},
        {"mX", MetaMemberOffset(&RawEvent::mX), 0, &GetMetaClassDescription<float>},
        {"mY", MetaMemberOffset(&RawEvent::mY), 0, &GetMetaClassDescription<float>},
        {"mController", MetaMemberOffset(&RawEvent::mController), 0, &GetMetaClassDescription<int>},
        {"mIMAPFilter", MetaMemberOffset(&RawEvent::mIMAPFilter), 0, &GetMetaClassDescription<DArray<InputMapper*>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<RawEvent>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// Handlers, the active flag and the list state have no rows, so a mapper read from a file starts
// inactive and without handlers until something activates it.
MetaClassDescription* InputMapper::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mName", MetaMemberOffset(&InputMapper::mName), 0, &GetMetaClassDescription<String>},
        {"mMappedEvents", MetaMemberOffset(&InputMapper::mMappedEvents), 0,
         &GetMetaClassDescription<DCArray<EventMapping>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // One slot for each InstallSpecializedOperation call below, static for the same reason as the
    // members. A fifth operation needs a larger array.
    static MetaOperationDescription sOperations[4];
    d->mExtension = "imap";
    d->mLifecycle = &MetaLifecycle<InputMapper>::kTable;
    d->AddMembers(sMembers, members);
    // InputMapper declares no MetaOperation_Serialize, so this name means the general function.
    // The other three are the class's own.
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpSetObjectName, &MetaOperation_SetObjectName);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpSetHandleObjectInfo, &MetaOperation_SetHandleObjectInfo);
    // Replaces the general load, so that a name without a file can still produce a mapper.
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpLoad, &MetaOperation_Load);
    return d;
}
