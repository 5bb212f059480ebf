#pragma once

#include <cstddef>
#include <cstdint>

#include "animation/mixing/AnimationMixerValueInfo.h"
#include "animvalues/AnimationMixerInterface.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "core/list/LinkedList.h"
#include "meta/MetaClassDescription.h"
#include "resource/Ptr.h"

class PlaybackController;

// The part every mixer shares: one entry per contribution (a value, the
// controller that plays it, its weights), the entries that count kept in
// mActiveValues by descending controller priority, the others parked in
// mInactiveValues. Changes only mark the mixer dirty (and every mixer around
// it); the lists are rebuilt lazily, before the next evaluation. The typed
// mixers (AnimationMixer<T>) fold the active entries into one value in
// ComputeValue, which starts with RefreshIfDirty.
//
// A mixer is itself an animated value, so it can contribute to another mixer
// (its mpParentMixer, not owned). It owns its entries. Mixer objects come
// from the "AnimationMixerBase" pool (larger ones from the heap): they are
// made with new and deleted with delete, also through their descriptions.
// Main thread only.
class AnimationMixerBase : public AnimationValueInterfaceBase, public AnimationMixerInterface {
public:
    // The Part's names of the flag bits a mixer reads or writes.
    enum : uint32_t {
        eValueInactive = 0x1,
        eValueHomogeneous = eValue_NotCollected,
        eValueForceWrite = 0x2000,
        eValueOwnedByMixer = eValue_DeleteWithHolder,
        eValueDirty = eValue_MixerDirty,
        eValueAdditive = eValue_Additive,
        eMixerSkipPaused = 0x40000,
    };
    // mMinAdditivePriority when no active entry is additive.
    static constexpr int32_t kNoAdditivePriority = 9999999;
    // A controller's active contribution counts from this value on.
    static constexpr float kMinActiveContribution = 0.00001f;
    // Size of the pool's blocks; larger mixers come from the heap.
    static constexpr size_t kPoolBlockSize = 256;

    AnimationMixerBase() = default;
    // Releases every entry (and the values they own).
    ~AnimationMixerBase() override;
    AnimationMixerBase(const AnimationMixerBase&) = delete;
    AnimationMixerBase& operator=(const AnimationMixerBase&) = delete;

    // A block for a mixer object of `size` bytes: from the pool, larger ones
    // from the heap; null when neither gives one.
    static void* AllocateBlock(size_t size);
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    AnimationMixerInterface* AsMixer() override { return this; }
    // Parks a new entry for the value (the next rebuild places it) and
    // answers the value's mixer when it is one, which then knows this mixer
    // as its parent. A null value or controller adds nothing and answers null.
    AnimationMixerInterface* AddValue(PlaybackController* controller, AnimationValueInterfaceBase* value,
                                      const float* weights, int unused) override;
    // Releases every entry of the controller; false when it had none.
    bool RemoveValue(PlaybackController* controller) override;
    // Releases every entry of the value, whatever its controller; false when
    // it had none.
    bool RemoveValueOf(const AnimationValueInterfaceBase* value);
    // Releases every entry.
    void RemoveAllValues();
    // Whether an entry holds the value for the controller: AddValue answers
    // null for a value that is no mixer, taken or not.
    bool HasEntry(const AnimationValueInterfaceBase* value, const PlaybackController* controller) const;
    void Refresh() override { RebuildActiveList(); }

    // Re-sorts the entries by priority and parks those that contribute nothing.
    void RebuildActiveList();
    // RebuildActiveList on a mixer; null does nothing.
    static void Refresh(AnimationMixerBase* mixer);
    // Marks this mixer and every mixer around it dirty.
    void MarkDirty();
    // The first entry (active, then parked) of the controller whose value's
    // additive bit equals `additive`; null when there is none.
    AnimationMixerValueInfo* FindEntry(PlaybackController* controller, bool additive);

    // The mixer a value is, or null.
    static AnimationMixerBase* FromValue(AnimationValueInterfaceBase* value);
    // A new empty mixer of the value type, made by the type's operation 7
    // and named `name`; null when the type makes none. The caller owns it.
    static AnimationMixerBase* Create(MetaClassDescription* valueType, Symbol name);

    LinkedList<AnimationMixerValueInfo, 0> mInactiveValues;
    LinkedList<AnimationMixerValueInfo, 0> mActiveValues;
    Ptr<AnimationMixerBase> mpParentMixer; // not counted
    int32_t mMinAdditivePriority = kNoAdditivePriority;

private:
    template <class Matches>
    bool RemoveEntriesIf(Matches&& matches);
    void InsertActive(AnimationMixerValueInfo* entry);
    // Lets go of an entry already out of both lists: off its controller's
    // list, its owned value deleted, its block back to the pool.
    void Release(AnimationMixerValueInfo* entry);
};
