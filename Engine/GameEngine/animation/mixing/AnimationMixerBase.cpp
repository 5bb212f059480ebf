/*
 * Adds, sorts and releases the entries of a mixer. AddValue parks each new entry and marks the
 * mixer and those around it dirty; RebuildActiveList later drains both lists, releases entries
 * that lost their value or controller, and sorts the rest into active or parked. Each removal
 * first takes the entry out of its list and then calls Release, which undoes its ties to
 * controller, nested mixer and owned value.
 */
#include "animation/mixing/AnimationMixerBase.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "animation/controllers/PlaybackController.h"
#include "animvalues/CreateAnimationMixerInfo.h"
#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"

namespace {

constexpr const char* kMixerTag = "AnimationMixer";

// Kept to process exit, so mixers deleted late during exit still find it.
BlockPool& MixerPool()
{
    // Built in place on the first call. Only the pointer is an initialized static, so no
    // destructor of the pool is registered to run at exit.
    static BlockPool* const pool = [] {
        alignas(BlockPool) static unsigned char storage[sizeof(BlockPool)];
        return new (storage) BlockPool(false, "AnimationMixerBase", AnimationMixerBase::kPoolBlockSize, 64, 64);
    }();
    return *pool;
}

using EntryPool = TypeBlockPool<AnimationMixerValueInfo>;

} // namespace

void* AnimationMixerBase::AllocateBlock(size_t size)
{
    return size <= kPoolBlockSize ? MixerPool().Alloc(size, kMixerTag) : Heap::Alloc(size);
}

void* AnimationMixerBase::operator new(size_t size)
{
    void* block = AllocateBlock(size);
    // An operator new that may throw must not return null, or the constructor would run on a null
    // address.
    if (!block)
        throw std::bad_alloc();
    return block;
}

void AnimationMixerBase::operator delete(void* p, size_t size)
{
    if (!p)
        return;
    // The pool leaves a block it does not hold alone.
    if (size <= kPoolBlockSize && MixerPool().Free(p))
        return;
    Heap::Free(p);
}

AnimationMixerBase::~AnimationMixerBase()
{
    // Takes the head anew each time, since Release frees the entry. Unlinking comes first because
    // Release does not touch the mixer's lists.
    while (AnimationMixerValueInfo* entry = mActiveValues.GetHead()) {
        mActiveValues.Remove(entry);
        Release(entry);
    }
    while (AnimationMixerValueInfo* entry = mInactiveValues.GetHead()) {
        mInactiveValues.Remove(entry);
        Release(entry);
    }
    mpParentMixer = nullptr;
}

AnimationMixerBase* AnimationMixerBase::FromValue(AnimationValueInterfaceBase* value)
{
    // The cast goes across from the mixer interface to this class; a mixer built on another class
    // gives null.
    AnimationMixerInterface* mixer = value ? value->AsMixer() : nullptr;
    return mixer ? dynamic_cast<AnimationMixerBase*>(mixer) : nullptr;
}

AnimationMixerBase* AnimationMixerBase::Create(MetaClassDescription* valueType, Symbol name)
{
    MetaOperation create = valueType ? valueType->GetOperation(eMetaOpCreateAnimationMixer) : nullptr;
    CreateAnimationMixerInfo info;
    if (!create || create(nullptr, valueType, nullptr, &info) != eMetaOp_Succeed || !info.mpResult)
        return nullptr;
    AnimationMixerBase* mixer = FromValue(info.mpResult);
    if (!mixer) {
        // The operation handed over a new object, so one that is not built on this class has to be
        // deleted here.
        delete info.mpResult;
        return nullptr;
    }
    mixer->mName = name;
    return mixer;
}

AnimationMixerInterface* AnimationMixerBase::AddValue(PlaybackController* controller,
                                                      AnimationValueInterfaceBase* value, const float* weights, int)
{
    // An entry without a value or controller could never be evaluated nor
    // released through its controller.
    if (!controller || !value)
        return nullptr;
    AnimationMixerValueInfo* entry = EntryPool::New(this, controller, value, weights);
    if (!entry)
        return nullptr;
    // Parked until the next rebuild.
    mInactiveValues.Insert(mInactiveValues.GetHead(), entry);
    // The mark climbs through the parents, because a change here can alter the inactive and
    // additive bits by which they sort this mixer.
    MarkDirty();
    controller->AddValueEntry(entry);
    if (AnimationMixerBase* nested = FromValue(value))
        nested->mpParentMixer = this;
    return value->AsMixer();
}

void AnimationMixerBase::Release(AnimationMixerValueInfo* entry)
{
    // Done while the entry still holds its reference, so the controller is alive for the call.
    if (PlaybackController* controller = entry->mpController.get())
        controller->RemoveValueEntry(entry);
    if (AnimationValueInterfaceBase* value = entry->mpValue) {
        // Must come before the delete below. A nested mixer that lives on would otherwise climb to
        // this one in its next MarkDirty.
        if (AnimationMixerBase* nested = FromValue(value))
            nested->mpParentMixer = nullptr;
        if (value->mFlags & eValueOwnedByMixer) {
            // Cleared first, so that code running in the value's destructor cannot reach the dying
            // value through this entry.
            entry->mpValue = nullptr;
            delete value;
        }
    }
    entry->mpValue = nullptr;
    entry->mpController = nullptr;
    EntryPool::Delete(entry);
}

bool AnimationMixerBase::RemoveValue(PlaybackController* controller)
{
    return RemoveEntriesIf(
        [controller](const AnimationMixerValueInfo& e) { return e.mpController.get() == controller; });
}

bool AnimationMixerBase::RemoveValueOf(const AnimationValueInterfaceBase* value)
{
    // Null is refused, as it would match entries without a value.
    return value && RemoveEntriesIf([value](const AnimationMixerValueInfo& e) { return e.mpValue == value; });
}

void AnimationMixerBase::RemoveAllValues()
{
    // Unlike the destructor, this marks the mixer dirty if an active entry was among them, so the
    // mixers around it notice the change.
    RemoveEntriesIf([](const AnimationMixerValueInfo&) { return true; });
}

bool AnimationMixerBase::HasEntry(const AnimationValueInterfaceBase* value, const PlaybackController* controller) const
{
    // A new entry waits at the head of the parked ones.
    for (const auto* list : {&mInactiveValues, &mActiveValues})
        for (AnimationMixerValueInfo* entry = list->GetHead(); entry; entry = list->Next(entry))
            if (entry->mpValue == value && entry->mpController.get() == controller)
                return true;
    return false;
}

template <class Matches>
bool AnimationMixerBase::RemoveEntriesIf(Matches&& matches)
{
    bool removed = false;
    bool removedActive = false;
    for (auto* list : {&mActiveValues, &mInactiveValues}) {
        AnimationMixerValueInfo* entry = list->GetHead();
        while (entry) {
            // Read now, because Release frees the entry and its links.
            AnimationMixerValueInfo* next = list->Next(entry);
            if (matches(*entry)) {
                list->Remove(entry);
                Release(entry);
                removed = true;
                removedActive |= list == &mActiveValues;
            }
            entry = next;
        }
    }
    // Parked entries were not evaluated: the result stays as it was.
    if (removedActive)
        MarkDirty();
    return removed;
}

void AnimationMixerBase::InsertActive(AnimationMixerValueInfo* entry)
{
    // After every entry of equal or higher priority.
    const int32_t priority = entry->mpController->mPriority;
    // With priorities 10, 5, 5, 1 in the list, a new 5 passes the first three and goes in before
    // the 1. Past the end `before` is null and the entry goes last.
    AnimationMixerValueInfo* before = mActiveValues.GetHead();
    while (before && before->mpController->mPriority >= priority)
        before = mActiveValues.Next(before);
    mActiveValues.Insert(before, entry);
}

void AnimationMixerBase::RebuildActiveList()
{
    // Cleared before the work, so a MarkDirty raised during the rebuild survives it.
    mFlags &= ~eValueDirty;
    // One chain: the active entries in their order, then the parked ones.
    LinkedList<AnimationMixerValueInfo, 0> chain;
    // Draining the active entries first keeps ties stable: InsertActive puts an entry behind its
    // equals, so a newly counted one lands after those already active.
    for (auto* list : {&mActiveValues, &mInactiveValues}) {
        while (AnimationMixerValueInfo* entry = list->GetHead()) {
            list->Remove(entry);
            chain.PushBack(entry);
        }
    }
    int32_t minAdditivePriority = kNoAdditivePriority;
    bool additive = false;
    while (AnimationMixerValueInfo* entry = chain.GetHead()) {
        chain.Remove(entry);
        AnimationValueInterfaceBase* value = entry->mpValue;
        PlaybackController* controller = entry->mpController.get();
        // InsertActive reads the controller's priority unchecked, so entries without one must be
        // gone by then.
        if (!value || !controller) {
            Release(entry);
            continue;
        }
        // A nested mixer settles its own lists before it is judged.
        value->RefreshIfDirty();
        // Not a number counts as below.
        if ((value->mFlags & eValueInactive) || !(controller->mActiveContribution >= kMinActiveContribution)) {
            // A nested mixer with no active entries ends up here too: its own rebuild set
            // eValueInactive.
            mInactiveValues.Insert(mInactiveValues.GetHead(), entry);
            continue;
        }
        InsertActive(entry);
        // A mix below 1 makes the entry count as additive even when its value lacks the bit. The
        // lowest such priority is kept: 10 and 3 leave 3.
        if ((value->mFlags & eValueAdditive) || controller->mAdditiveMix < 1.0f) {
            additive = true;
            minAdditivePriority = std::min(minAdditivePriority, controller->mPriority);
        }
    }
    mMinAdditivePriority = minAdditivePriority;
    mFlags = additive ? (mFlags | eValueAdditive) : (mFlags & ~eValueAdditive);
    mFlags = mActiveValues.IsEmpty() ? (mFlags | eValueInactive) : (mFlags & ~eValueInactive);
}

void AnimationMixerBase::Refresh(AnimationMixerBase* mixer)
{
    if (mixer)
        mixer->RebuildActiveList();
}

void AnimationMixerBase::MarkDirty()
{
    // The chain of parents must end in null; a mixer placed inside itself would keep this loop
    // running.
    for (AnimationMixerBase* mixer = this; mixer; mixer = mixer->mpParentMixer.get())
        mixer->mFlags |= eValueDirty;
}

AnimationMixerValueInfo* AnimationMixerBase::FindEntry(PlaybackController* controller, bool additive)
{
    for (auto* list : {&mActiveValues, &mInactiveValues}) {
        for (AnimationMixerValueInfo* entry = list->GetHead(); entry; entry = list->Next(entry)) {
            AnimationValueInterfaceBase* value = entry->mpValue;
            if (!value)
                continue;
            // A nested mixer's additive bit is right only after its own rebuild. This mixer is not
            // rebuilt, so its lists are searched as they stand.
            value->RefreshIfDirty();
            if (entry->mpController.get() == controller && ((value->mFlags & eValueAdditive) != 0) == additive)
                return entry;
        }
    }
    return nullptr;
}
