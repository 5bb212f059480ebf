/*
 * Tells the meta system how a property set and its parts are created, copied and serialized. Each
 * describer fills in a class description with a lifecycle table, the operations that replace the
 * default ones, and the members with their offsets and types. The operation and member records are
 * function statics, so they outlive the call that registers them. Parent lists and key holders get
 * their own operations here, while the set's main ones are PropertySet's static functions.
 */
#include <cstdint>

#include "meta/MetaLifecycle.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"

namespace {

// Reports success without looking at its arguments, so naming a property set counts as done
// although nothing is stored.
MetaOpResult SetObjectNameDoesNothing(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// u32 count, then each handle through its own Serialize; reading appends.
// Every element is processed; the result is 1 only when each succeeded.
MetaOpResult ParentList_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* list = static_cast<PropertySet::ParentList*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!list || !stream)
        return eMetaOp_Fail;
    MetaClassDescription* handleType = GetMetaClassDescription<Handle<PropertySet>>();
    bool ok = true;
    if (stream->IsWriting()) {
        uint32_t count = list->size();
        stream->WriteData(&count, sizeof(count));
        // The result is gathered with &=, which does not short-circuit: a failing handle does not
        // keep the later ones from being written, so the count already in the stream still fits.
        for (Handle<PropertySet>& parent : *list)
            ok &= PerformMetaOperation(&parent, handleType, nullptr, eMetaOpSerialize, &MetaOperation_Serialize,
                                       stream) != eMetaOp_Fail;
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }
    uint32_t count = 0;
    if (stream->ReadData(&count, sizeof(count)) != int(sizeof(count)))
        return eMetaOp_Fail;
    // Every name takes at least its 4-byte length.
    if (int64_t(count) * 4 > stream->GetBytesRemaining()) {
        // Refusing here keeps a damaged count from growing the list. A count of 1000 needs at
        // least 4000 bytes, so with 100 left the read fails before any handle is added. The
        // product is taken in 64 bits because a count of 2^30 times 4 would wrap to 0 in 32.
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    for (uint32_t i = 0; i < count && !stream->HasFailed(); ++i) {
        // The handle is appended first and then read in place. After a failure the list keeps what
        // was added so far, including the handle that failed, so the caller must go by the result.
        list->PushBack(Handle<PropertySet>());
        ok &= PerformMetaOperation(&list->back(), handleType, nullptr, eMetaOpSerialize, &MetaOperation_Serialize,
                                   stream) != eMetaOp_Fail;
    }
    return ok && !stream->HasFailed() ? eMetaOp_Succeed : eMetaOp_Fail;
}

} // namespace

void MetaClassDescriber<PropertySet::ParentList>::Describe(MetaClassDescription* d)
{
    static MetaOperationDescription sSerialize;
    d->mLifecycle = &MetaLifecycle<PropertySet::ParentList>::kTable;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &ParentList_Serialize);
}

// Copies through the description make an empty map: keys are never copied this way.
void MetaClassDescriber<PropertySet::KeyMap>::Describe(MetaClassDescription* d)
{
    // The flag keeps the map out of generic serialization, in line with the mark on the mKeyMap
    // member of PropertySet.
    d->mFlags |= eMetaClass_NotSerialized;
    d->mLifecycle = &MetaLifecycle<PropertySet::KeyMap>::kTable;
}

namespace {

// The state of the key's value, reached through the holder whether the value
// lies inside it or behind its pointer: the value type's own ObjectState, or
// the default one; 2 without a type or a value.
MetaOpResult KeyInfo_ObjectState(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* key = static_cast<PropertySet::KeyInfo*>(pObj);
    // A null holder, a missing type and a missing value all end in the same answer, as each step
    // yields null when the one before it did.
    MetaClassDescription* type = key ? key->mValue.GetType() : nullptr;
    void* value = type ? key->mValue.GetValue() : nullptr;
    if (!value)
        return eMetaOp_NotImplemented;
    // The operation runs on the value with the value's own type, not the holder's, and the
    // caller's user data is passed on unchanged.
    return PerformMetaOperation(value, type, nullptr, eMetaOpObjectState, &MetaOperation_ObjectState, pUserData);
}

} // namespace

MetaClassDescription* PropertySet::KeyInfo::DescribeMetaClass(MetaClassDescription* d)
{
    // The array size matches the AddMember calls below; a further member needs a larger array too.
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sObjectState;
    d->mLifecycle = &MetaLifecyclePooled<KeyInfo>::kTable;
    d->InstallSpecializedOperation(&sObjectState, eMetaOpObjectState, &KeyInfo_ObjectState);
    d->AddMember(&sMembers[0], "mKeyName", MetaMemberOffset(&KeyInfo::mKeyName), 0, &GetMetaClassDescription<Symbol>);
    // The flags are described but left out of serialization, so generic serialization covers just
    // the name and the value.
    d->AddMember(&sMembers[1], "mFlags", MetaMemberOffset(&KeyInfo::mFlags), eMetaMember_NotSerialized,
                 &GetMetaClassDescription<Flags>);
    d->AddMember(&sMembers[2], "mValue", MetaMemberOffset(&KeyInfo::mValue), 0,
                 &GetMetaClassDescription<PropertyValue>);
    return d;
}

MetaClassDescription* PropertySet::DescribeMetaClass(MetaClassDescription* d)
{
    // Both arrays are filled completely, so another operation or member needs more room here as
    // well as its own registration.
    static MetaOperationDescription sOperations[4];
    static MetaMemberDescription sMembers[4];
    d->mExtension = "prop";
    d->mLifecycle = &MetaLifecyclePooled<PropertySet>::kTable;
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &PropertySet::MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpSetObjectName, &SetObjectNameDoesNothing);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpSetHandleObjectInfo,
                                   &PropertySet::MetaOperation_SetHandleObjectInfo);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpLoad, &PropertySet::MetaOperation_Load);
    d->AddMember(&sMembers[0], "mPropVersion", MetaMemberOffset(&PropertySet::mPropVersion), 0,
                 &GetMetaClassDescription<int>);
    d->AddMember(&sMembers[1], "mPropertyFlags", MetaMemberOffset(&PropertySet::mPropertyFlags), 0,
                 &GetMetaClassDescription<Flags>);
    d->AddMember(&sMembers[2], "mParentList", MetaMemberOffset(&PropertySet::mParentList), 0,
                 &GetMetaClassDescription<ParentList>);
    // Listed so that the member can be found through the description, but marked so that a generic
    // member walk does not serialize it.
    d->AddMember(&sMembers[3], "mKeyMap", MetaMemberOffset(&PropertySet::mKeyMap), eMetaMember_NotSerialized,
                 &GetMetaClassDescription<KeyMap>);
    return d;
}
