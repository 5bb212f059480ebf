/*
 * Manages the lifetime of an animation's values and answers the operations the type system sends
 * to it. Values may sit inside one shared block or be separate heap objects, and some belong to
 * others; DestroyValue tells these cases apart for both RemoveValue and ClearValues. The blocks
 * are released only as a whole, after the values in them have been destroyed.
 */
#include "animation/resource/Animation.h"

#include <utility>

#include "animvalues/AnimationValueInterfaceBase.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "resource/HandleObjectInfo.h"

// Flags, version, additive mask, tool properties and handle info are not taken over; they start at
// their defaults here.
Animation::Animation(Animation&& other) noexcept
    : mName(other.mName), mLength(other.mLength), mValues(other.mValues), mpValueBlock(other.mpValueBlock),
      mValueBlockSize(other.mValueBlockSize), mpKeyDataBlock(other.mpKeyDataBlock), mKeyDataSize(other.mKeyDataSize)
{
    // The values are shared pointers into the blocks: the other must forget
    // them, not destroy them.
    other.mValues.Clear();
    other.mpValueBlock = nullptr;
    other.mValueBlockSize = 0;
    other.mpKeyDataBlock = nullptr;
    other.mKeyDataSize = 0;
}

Animation::~Animation()
{
    ClearValues();
}

Ptr<AnimationValueInterfaceBase> Animation::FindValue(const Symbol& name, MetaClassDescription* valueType,
                                                      int kind) const
{
    for (const Ptr<AnimationValueInterfaceBase>& value : mValues) {
        if (!value || value->mName != name)
            continue;
        if (valueType && value->GetValueType() != valueType)
            continue;
        if (kind != 0 && value->GetValueKind() != kind)
            continue;
        return value;
    }
    return {};
}

void Animation::RemoveValue(const Ptr<AnimationValueInterfaceBase>& value)
{
    for (int i = 0; i < mValues.GetSize(); ++i) {
        if (mValues[i] != value)
            continue;
        // The raw pointer is taken before the removal, since the argument may be a reference to
        // this very element and would then name its neighbour or nothing.
        AnimationValueInterfaceBase* removed = mValues[i].get();
        mValues.RemoveElement(i);
        // An owned value is destroyed whoever still points to it, so the caller must not use its
        // pointer afterwards.
        DestroyValue(removed);
        return;
    }
}

// The values go first: their destructors need the memory, and DestroyValue needs the block's
// address and size to recognize them. A second call finds no values and null blocks and does
// nothing harmful.
void Animation::ClearValues()
{
    for (Ptr<AnimationValueInterfaceBase>& value : mValues)
        DestroyValue(value.get());
    mValues.Clear();
    delete[] mpValueBlock;
    mpValueBlock = nullptr;
    mValueBlockSize = 0;
    delete[] mpKeyDataBlock;
    mpKeyDataBlock = nullptr;
    mKeyDataSize = 0;
    mLength = 0.0f;
}

bool Animation::IsInValueBlock(const AnimationValueInterfaceBase* value) const
{
    const auto* at = reinterpret_cast<const uint8_t*>(value);
    // The end is exclusive: a block at 1000 of 200 bytes holds addresses 1000 to 1199.
    return mpValueBlock && at >= mpValueBlock && at < mpValueBlock + mValueBlockSize;
}

void Animation::DestroyValue(AnimationValueInterfaceBase* value)
{
    if (!value || (value->mFlags & AnimationValueInterfaceBase::eValue_NotOwnedByAnimation) != 0)
        return;
    // Memory inside the block cannot be freed singly, so only the destructor runs; the room of a
    // removed value stays taken until ClearValues.
    if (IsInValueBlock(value))
        value->~AnimationValueInterfaceBase();
    else
        delete value;
}

MetaClassDescription* Animation::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<Animation>();
}

MetaOpResult Animation::MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                          void* pUserData)
{
    static_cast<Animation*>(pObj)->mpHandleObjectInfo = static_cast<HandleObjectInfo*>(pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult Animation::MetaOperation_GetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData)
{
    // Without a place for the result the operation still reports success.
    if (pUserData)
        *static_cast<float*>(pUserData) = static_cast<const Animation*>(pObj)->mLength;
    return eMetaOp_Succeed;
}

MetaOpResult Animation::MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData)
{
    MetaOpResult result = ::MetaOperation_ObjectState(pObj, pClassDescription, pContextDescription, pUserData);
    // The loop goes on after a failure so that every value gets the operation; a failure, once
    // recorded, is never overwritten by a later success.
    for (Ptr<AnimationValueInterfaceBase>& value : static_cast<Animation*>(pObj)->mValues) {
        if (!value)
            continue;
        if (PerformMetaOperation(value->GetObjectAddress(), value->GetMetaClassDescription(), nullptr,
                                 eMetaOpObjectState, &::MetaOperation_ObjectState, pUserData) == eMetaOp_Fail)
            result = eMetaOp_Fail;
    }
    return result;
}

MetaOpResult Animation::MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData)
{
    // The user data is a String, from which the Symbol is made; null keeps the old name.
    if (pUserData)
        static_cast<Animation*>(pObj)->mName = Symbol(*static_cast<const String*>(pUserData));
    return eMetaOp_Succeed;
}
