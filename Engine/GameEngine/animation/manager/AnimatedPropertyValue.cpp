/*
 * Blends the values that controllers contribute to one property key and writes the result into a
 * property set. Create ties a mixer for the key's type to a callback on the target set; AddValue
 * and RemoveValue then change what the mixer holds. Update applies the mix to a scratch copy of
 * the base set's value and hands it to the callback, skipping the write when the target already
 * holds an equivalent value. A newly added value forces the next write.
 */
#include "animation/manager/AnimatedPropertyValue.h"

#include <cstdint>
#include <memory>
#include <new>

#include "animation/mixing/AnimationMixerBase.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "core/memory/PoolForSize.h"
#include "core/memory/TempBuffer.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/UnitWeights.h"
#include "propertyset/PropertyKeyFunction.h"
#include "propertyset/PropertySet.h"

namespace {

using Pool = PoolForSize<sizeof(AnimatedPropertyValue)>;

// A copy of a key's value in the frame's scratch memory, destroyed with the
// scope. The scratch heap aligns to 4 bytes only, so the copy is placed on
// the next 16-byte boundary of a slightly larger block.
class ScratchValue {
public:
    static constexpr size_t kAlign = 16;

    ScratchValue(MetaClassDescription& type, const void* source) : mType(type), mBuffer(type.mSize + kAlign)
    {
        if (!mBuffer.GetBuffer())
            return;
        const uintptr_t start = reinterpret_cast<uintptr_t>(mBuffer.GetBuffer());
        // The extra kAlign bytes cover the shift: a buffer at 0x1004 puts the value at 0x1010, 12
        // bytes in, with room for all of mSize.
        mpValue = reinterpret_cast<void*>((start + kAlign - 1) & ~uintptr_t(kAlign - 1));
        mType.CopyConstruct(mpValue, source);
    }
    // Runs before mBuffer is released, so the value is destroyed while its memory still exists.
    // Without a buffer nothing was constructed.
    ~ScratchValue()
    {
        if (mpValue)
            mType.Destroy(mpValue);
    }
    ScratchValue(const ScratchValue&) = delete;
    ScratchValue& operator=(const ScratchValue&) = delete;

    void* Get() const { return mpValue; }

private:
    MetaClassDescription& mType;
    TempBuffer mBuffer;
    void* mpValue = nullptr;
};

struct ComputedValueDeleter {
    void operator()(ComputedValueBase* value) const { delete value; }
};

// The key's record in `set` or its parents when it holds a value of `type`.
PropertySet::KeyInfo* FindKeyOfType(PropertySet& set, Symbol key, MetaClassDescription* type)
{
    PropertySet::KeyInfo* record = nullptr;
    PropertySet* owner = nullptr;
    set.GetKeyInfo(key, &record, &owner, PropertySet::eLookupParents);
    // The type must match exactly, since callers copy and compare the raw value as `type`. A
    // record without a value counts as missing.
    if (!record || record->mValue.GetType() != type || !record->mValue.GetValue())
        return nullptr;
    return record;
}

bool Equivalent(MetaClassDescription* type, const void* a, const void* b)
{
    EquivalenceRequest request;
    request.mpOther = b;
    PerformMetaOperation(const_cast<void*>(a), type, nullptr, eMetaOpEquivalence, &MetaOperation_Equivalence, &request);
    return request.mbEqual;
}

} // namespace

// Returns null when the type gets no mixer or the pool gives no block. The entry is not put into a
// KeySet here; that is left to the caller.
AnimatedPropertyValue* AnimatedPropertyValue::Create(Symbol key, MetaClassDescription* valueType, PropertySet& target)
{
    AnimationMixerBase* mixer = AnimationMixerBase::Create(valueType, key);
    if (!mixer)
        return nullptr;
    void* block = Pool::Get() ? Pool::Get()->Alloc(sizeof(AnimatedPropertyValue), kPoolTag) : nullptr;
    if (!block) {
        delete mixer;
        return nullptr;
    }
    auto* entry = new (block) AnimatedPropertyValue();
    entry->mKey = key;
    entry->mpMixer = mixer;
    // The callback is bound to this set, so Update must be given the same target: its comparison
    // reads that argument, but the write goes through the callback.
    entry->mpCallback = PropertyKeyFunction::Create(&target, key);
    return entry;
}

AnimatedPropertyValue::~AnimatedPropertyValue()
{
    delete mpMixer;
    delete mpCallback;
}

// Pairs with the placement new in Create: a plain delete of an entry returns its block to the
// pool.
void AnimatedPropertyValue::operator delete(void* block)
{
    if (block)
        Pool::Get()->Free(block);
}

AnimatedPropertyValue* AnimatedPropertyValue::Find(KeySet& keys, Symbol key)
{
    auto it = keys.find(key.mCrc64, KeyLess());
    return it == keys.end() ? nullptr : &*it;
}

void AnimatedPropertyValue::DeleteAll(KeySet& keys)
{
    // Clearing alone would empty the set without freeing the entries.
    keys.clear_and_dispose([](AnimatedPropertyValue* entry) { delete entry; });
}

bool AnimatedPropertyValue::AddValue(PlaybackController* controller, AnimationValueInterfaceBase* value)
{
    // A value of another type would be sampled into a record of the mixer's.
    if (!value || value->GetValueType() != mpMixer->GetValueType())
        return false;
    mpMixer->AddValue(controller, value, GetUnitWeights(), 0);
    // Makes the next completed Update write even if the result equals what the target holds.
    mpMixer->mFlags |= AnimationMixerBase::eValueForceWrite;
    return true;
}

bool AnimatedPropertyValue::RemoveValue(PlaybackController* controller)
{
    return mpMixer->RemoveValue(controller);
}

bool AnimatedPropertyValue::IsEmpty() const
{
    // Inactive values count too, so an entry whose values are all inactive is not empty.
    return mpMixer->mActiveValues.IsEmpty() && mpMixer->mInactiveValues.IsEmpty();
}

void AnimatedPropertyValue::Update(PropertySet& base, PropertySet& target)
{
    MetaClassDescription* type = mpMixer->GetValueType();
    PropertySet::KeyInfo* current = type ? FindKeyOfType(base, mKey, type) : nullptr;
    if (!current)
        return;
    // Starts from the base value each time, so with a base of 10 the mix applies to 10 again and
    // not to the last result.
    ScratchValue result(*type, current->mValue.GetValue());
    std::unique_ptr<ComputedValueBase, ComputedValueDeleter> mixed(CreateComputedValue(type));
    if (!result.Get() || !mixed)
        return;
    mpMixer->ComputeValue(mixed->GetValuePointer(), 0.0f, nullptr);
    mixed->ApplyTo(result.Get());

    if (!(mpMixer->mFlags & AnimationMixerBase::eValueForceWrite)) {
        // The lookup includes parents, so an equivalent inherited value also saves the write.
        PropertySet::KeyInfo* written = FindKeyOfType(target, mKey, type);
        if (written && Equivalent(type, written->mValue.GetValue(), result.Get()))
            return;
    }
    mpCallback->Call(result.Get(), type);
    // Cleared only after a write; an Update that returned early leaves the request standing for
    // the next one.
    mpMixer->mFlags &= ~uint32_t(AnimationMixerBase::eValueForceWrite);
}
