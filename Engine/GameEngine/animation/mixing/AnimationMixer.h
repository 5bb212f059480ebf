#pragma once

#include <new>

#include "animation/mixing/AnimationMixerBase.h"
#include "animvalues/CreateAnimationMixerInfo.h"
#include "animvalues/PhonemeKey.h"
#include "animvalues/pose/SkeletonPose.h"
#include "core/math/Color.h"
#include "core/math/Polar.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaTypeName.h"

// The mixer of one animated target of value type T: the contribution lists of
// AnimationMixerBase, and ComputeValue, which folds them by priority level,
// weight and pass-through into one ComputedValue<T> (ValueMixingWalk.h).
// Adds no fields. Generic code does not name these classes: it asks T's
// description for operation 7 (MetaOperation_CreateAnimationMixer), which
// RegisterCreateMixerOperation<T> installs. Instantiated in AnimationMixer.cpp
// for float, int, bool, String, Vector3, Polar, Color, Quaternion, Transform
// and PhonemeKey, in pose/SkeletonPoseMixer.cpp for SkeletonPose and in
// chores/AnimOrChoreMixer.cpp for AnimOrChore. Main thread only.
template <class T>
class AnimationMixer : public AnimationMixerBase {
public:
    using ValueType = T;

    // An empty mixer in a block of the mixer pool; null when none is left.
    // Deleting it gives the block back.
    static AnimationMixer* Create()
    {
        void* block = AllocateBlock(sizeof(AnimationMixer));
        return block ? new (block) AnimationMixer() : nullptr;
    }

    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<T>(); }
    // `output` is a ComputedValue<T>; `contribution` scales every
    // contribution (1 when null). The time is not read: each contribution is
    // sampled at its own controller's sample time.
    void ComputeValue(void* output, float time, const float* contribution) override;
    // Every mixer but the skeleton pose mixer adds as the base does and
    // collects its own name.
    AnimationMixerInterface* AddValue(PlaybackController* controller, AnimationValueInterfaceBase* value,
                                      const float* weights, int unused) override
    {
        return AnimationMixerBase::AddValue(controller, value, weights, unused);
    }
    void CollectValueNames(Set<Symbol>& names) override { AnimationValueInterfaceBase::CollectValueNames(names); }
    MetaClassDescription* GetMetaClassDescription() override { return ::GetMetaClassDescription<AnimationMixer<T>>(); }

    // Operation 7 on T's description: with selector 0 a new mixer in the
    // record's result, else null; answers 1 either way (0 only without a
    // record).
    static MetaOpResult MetaOperation_CreateAnimationMixer(void*, MetaClassDescription*, MetaMemberDescription*,
                                                           void* pUserData)
    {
        auto* info = static_cast<CreateAnimationMixerInfo*>(pUserData);
        if (!info)
            return eMetaOp_Fail;
        info->mpResult = info->mSelector == 0 ? Create() : nullptr;
        return eMetaOp_Succeed;
    }

    static const char* GetMetaTypeName()
    {
        static const char* const name = MetaTemplateTypeName<T>("AnimationMixer");
        return name;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sBase;
        d->mLifecycle = &kLifecycle;
        d->AddMember(&sBase, "Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
                     &::GetMetaClassDescription<AnimationValueInterfaceBase>);
        return d;
    }

private:
    static void* New() { return Create(); }
    static void Delete(void* object) { delete static_cast<AnimationMixer*>(object); }
    static void Construct(void* address)
    {
        if (address)
            new (address) AnimationMixer();
    }
    // A copy shares nothing with its source: it starts without contributions
    // (each entry belongs to one mixer) and outside any enclosing mixer
    // (which would not know it), and rebuilds its state before first use.
    static void CopyConstruct(void* address, const void* source)
    {
        if (!address || !source)
            return;
        auto* copy = new (address) AnimationMixer();
        const auto* from = static_cast<const AnimationMixer*>(source);
        copy->mName = from->mName;
        copy->mFlags = from->mFlags | eValueDirty;
        copy->mMinAdditivePriority = from->mMinAdditivePriority;
    }
    static void Destroy(void* object)
    {
        if (object)
            static_cast<AnimationMixer*>(object)->~AnimationMixer();
    }
    static constexpr MetaLifecycleTable kLifecycle = {
        &New, &Delete, &Construct, &CopyConstruct, &Destroy, &AnimationValueInterfaceBase::GetDynamicClassDescription,
    };
};

extern template class AnimationMixer<float>;
extern template class AnimationMixer<int>;
extern template class AnimationMixer<bool>;
extern template class AnimationMixer<String>;
extern template class AnimationMixer<Vector3>;
extern template class AnimationMixer<Polar>;
extern template class AnimationMixer<Color>;
extern template class AnimationMixer<Quaternion>;
extern template class AnimationMixer<Transform>;
extern template class AnimationMixer<PhonemeKey>;

// The skeleton pose mixer (pose/SkeletonPoseMixer.cpp): bone values gathered
// into one compound per controller and kind, its contributions' names, and
// the per-bone walk that fills a SkeletonPose.
template <>
AnimationMixerInterface* AnimationMixer<SkeletonPose>::AddValue(PlaybackController* controller,
                                                                AnimationValueInterfaceBase* value,
                                                                const float* weights, int unused);
template <>
void AnimationMixer<SkeletonPose>::CollectValueNames(Set<Symbol>& names);
template <>
void AnimationMixer<SkeletonPose>::ComputeValue(void* output, float time, const float* weights);
extern template class AnimationMixer<SkeletonPose>;
