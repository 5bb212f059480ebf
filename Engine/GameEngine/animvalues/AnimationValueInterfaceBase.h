#pragma once

#include <cstddef>
#include <cstdint>

#include "containers/Set.h"
#include "core/text/Symbol.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"

class AnimationMixerInterface;
struct AnimationValueSerializeContext;
class PlaybackController;

// The base of every value that changes over time: key curves, compressed key
// lists, constants, procedural values and the mixers that combine them. Each
// is named after the target it drives and sampled through ComputeValue.
//
// Values live on the tracked heap (deleting one returns it there), are built,
// sampled and destroyed on the main thread, and lock nothing.
class AnimationValueInterfaceBase {
public:
    // Bits of mFlags. Bits 24 to 31 hold the value kind, a small code set by
    // the value's creator (1 chore "time" curve, 2 chore "contribution" curve,
    // 3 procedural, 4 camera and path transforms, 5 field of view, 8 bone).
    enum : uint32_t {
        eValue_NotCollected = 0x200,          // left out of CollectValueNames
        eValue_DeleteWithHolder = 0x4000,     // the holder that lets go deletes it
        eValue_MixerDirty = 0x8000,           // set on mixers only
        eValue_Additive = 0x10000,            // ComputeValue writes mAdditiveValue
        eValue_NotOwnedByAnimation = 0x20000, // clearing an animation's values keeps it
    };
    static constexpr uint32_t kValueKindShift = 24;
    static constexpr uint32_t kValueKindMask = 0xFF000000u;
    // The base's empty range: larger start than end.
    static constexpr float kNoMinTime = 10000.0f;

    Symbol mName;
    // Playback stores binding states in 0x1000, 0x2000, 0x80000 and 0x100000;
    // this subsystem keeps them as they are.
    uint32_t mFlags = 0;

    AnimationValueInterfaceBase() = default;
    AnimationValueInterfaceBase(const AnimationValueInterfaceBase&) = default;
    AnimationValueInterfaceBase& operator=(const AnimationValueInterfaceBase&) = default;
    virtual ~AnimationValueInterfaceBase() = default;

    static void* operator new(size_t size);
    static void operator delete(void* p);
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    // The time range the value covers, in seconds.
    virtual float GetMinTime() const { return kNoMinTime; }
    virtual float GetMaxTime() const { return 0.0f; }
    // The mixer part of a mixer; null for everything else.
    virtual AnimationMixerInterface* AsMixer() { return nullptr; }
    // Adds mName unless eValue_NotCollected is set.
    virtual void CollectValueNames(Set<Symbol>& names);
    // The description of the value type T.
    virtual MetaClassDescription* GetValueType() = 0;
    // Runs the Serialize operation of the object's own description on the
    // complete object (the member-wise default when it has none). The group
    // word of the animation's value block is not used here.
    virtual MetaOpResult Serialize(AnimationValueSerializeContext* context, int groupWord);
    // Samples the value at `time` into `output`, a ComputedValue<T> of the
    // value type (or the record the value type names). `contribution` is the
    // playing controller's weight, read once after the sample is computed.
    virtual void ComputeValue(void* output, float time, const float* contribution) = 0;
    // Mixers collect contributions; other values ignore them. AddValue
    // answers the added value's mixer part when the value is itself a mixer
    // (null otherwise); RemoveValue drops every contribution the controller
    // plays and answers whether there was one.
    virtual AnimationMixerInterface* AddValue(PlaybackController* controller, AnimationValueInterfaceBase* value,
                                              const float* contribution, int unused);
    virtual bool RemoveValue(PlaybackController* controller);
    virtual bool IsConstant() const { return false; }
    virtual bool IsEmpty() const { return false; }
    // Fills each array that is not null with one entry per key (values is an
    // array of T) and answers the number of keys. Call with nulls to size them.
    virtual int GetKeys(float* times, int* tangentModes, void* values);
    virtual MetaClassDescription* GetMetaClassDescription();
    // The start of the complete object (the value may sit inside a larger one).
    virtual void* GetObjectAddress() { return this; }

    // Replaces bits 24 to 31 with the low byte of `kind`.
    void SetValueKind(int kind)
    {
        mFlags = (mFlags & ~kValueKindMask) | ((static_cast<uint32_t>(kind) & 0xFFu) << kValueKindShift);
    }
    // The kind read back as a signed byte (200 reads as -56).
    int GetValueKind() const { return static_cast<int8_t>(mFlags >> kValueKindShift); }
    bool IsAdditive() const { return (mFlags & eValue_Additive) != 0; }

    // Every ComputeValue calls this before it writes its output: a mixer
    // whose contribution list changed rebuilds it first.
    void RefreshIfDirty();

    static const char* GetMetaTypeName() { return "AnimationValueInterfaceBase"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

protected:
    // The description of a value class whose only member is this base part,
    // linked into `base` (a static record of the class).
    static MetaClassDescription* DescribeBase(MetaClassDescription* d, const MetaLifecycleTable* lifecycle,
                                              MetaMemberDescription* base);

public:
    // The dynamic-description entry of the family: the value's own description
    // and its complete object, asked of the value itself.
    static void GetDynamicClassDescription(void** object, MetaClassDescription** description);
};

// The lifecycle table of a concrete animated value class C: objects on the
// tracked heap, and the family's dynamic-description entry.
template <class C>
struct AnimatedValueLifecycle {
    static constexpr MetaLifecycleTable kTable = {
        &MetaLifecycle<C>::New,       &MetaLifecycle<C>::Delete,
        &MetaLifecycle<C>::Construct, &MetaLifecycle<C>::CopyConstruct,
        &MetaLifecycle<C>::Destroy,   &AnimationValueInterfaceBase::GetDynamicClassDescription,
    };
};
