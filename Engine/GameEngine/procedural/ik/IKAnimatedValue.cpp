/*
 * Hands one bone's solved local transform to the animation mixer, weighted by whether the solver
 * has already run, and requests an IK pass when sampled before that.
 */
#include "procedural/ik/IKAnimatedValue.h"

#include "animation/mixing/AnimationMixerBase.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/ComputedValue.h"
#include "meta/MathTypeDescriptions.h"
#include "procedural/ik/InverseKinematicsBase.h"

IKAnimatedValue::IKAnimatedValue(InverseKinematicsBase* owner, const Symbol& bone) : mpOwner(owner)
{
    mName = bone;
    SetValueKind(kValueKind);
    mFlags |= eValue_NotCollected;
}

MetaClassDescription* IKAnimatedValue::GetValueType()
{
    return ::GetMetaClassDescription<Transform>();
}

void IKAnimatedValue::ComputeValue(void* output, float, const float* contribution)
{
    // The cast is unchecked: `output` has to be a ComputedValue of Transform, the type
    // GetValueType reports.
    auto* record = static_cast<ComputedValue<Transform>*>(output);
    if (!record)
        return;
    if (mWeight == 0.0f && mpOwner)
        if (SkeletonInstance* instance = mpOwner->GetSkeletonInstance())
            instance->SetIKPending();
    // Contribution 0.5 at weight 1 gives share 0.5 and pass-through 0; at weight 0 the share is 0
    // and pass-through 1.
    const float share = (contribution ? *contribution : 1.0f) * mWeight;
    record->mValue = mTransform;
    record->mContribution = share;
    record->mRotationContribution = share;
    record->mPassThroughFactor = 1.0f - mWeight;
}

MetaClassDescription* IKAnimatedValue::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<IKAnimatedValue>();
}
