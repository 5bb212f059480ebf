/*
 * Shares one counted slot between an object and its weak pointers; whichever side lets go last
 * frees it, Release once the object is gone, the object's destructor when the count is already
 * zero.
 */
#include "core/object/WeakPointer.h"

#include "core/memory/TypeBlockPool.h"

WeakPointerSlot* WeakPointerSlot::Acquire(WeakPointerID* object)
{
    if (!object)
        return nullptr;
    WeakPointerSlot* slot = object->mpWeakPointerSlot;
    if (!slot) {
        slot = TypeBlockPool<WeakPointerSlot>::New();
        if (!slot)
            return nullptr;
        slot->mpObj = object;
        object->mpWeakPointerSlot = slot;
    }
    ++slot->mCount;
    return slot;
}

void WeakPointerSlot::Release(WeakPointerSlot* slot)
{
    if (!slot)
        return;
    // A live object keeps its slot at count 0, so the next Acquire reuses it.
    if (--slot->mCount <= 0 && !slot->mpObj)
        TypeBlockPool<WeakPointerSlot>::Delete(slot);
}

WeakPointerID::~WeakPointerID()
{
    WeakPointerSlot* slot = mpWeakPointerSlot;
    if (!slot)
        return;
    mpWeakPointerSlot = nullptr;
    if (slot->mCount > 0)
        slot->mpObj = nullptr;
    else
        TypeBlockPool<WeakPointerSlot>::Delete(slot);
}
