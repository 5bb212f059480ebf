/*
 * Composes one transform sample with another, so that the first plays in the frame of the second.
 * Init stores both values and hooks the sub-controller's completion. ComputeValue samples the
 * source at the caller's time, then places the result by the reference. OnCompleted drops both
 * pointers, after which ComputeValue leaves its output as it was.
 */
#include "animation/playback/BlockingValue.h"

#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/playback/BoundCallbacks.h"
#include "animvalues/ComputedValue.h"
#include "core/math/Transform.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/UnitWeights.h"
#include "propertyset/CountedMethod1.h"

namespace {

using Completion = Method1<BlockingValue, PlaybackController, Ptr<BlockingValue>>;

} // namespace

BlockingValue::~BlockingValue()
{
    RemoveCallback();
}

void BlockingValue::Init(AnimationValueInterfaceBase* source, AnimationValueInterfaceBase* reference,
                         PlaybackController* subController)
{
    mpSource = source;
    mpReference = reference;
    // Without a sub-controller there is no parent to take the time from: ComputeValue then samples
    // the reference at time 0, and no completion is followed.
    mpReferenceController = subController ? subController->GetParent() : Ptr<PlaybackController>();
    if (!subController)
        return;
    mpSubController = subController;
    subController->mCompletionCallbacks.Add(new Completion(this, &BlockingValue::OnCompleted));
}

void BlockingValue::RemoveCallback()
{
    PlaybackController* controller = mpSubController;
    // Cleared first, so a second call, such as the destructor's after OnCompleted, finds null and
    // returns.
    mpSubController = nullptr;
    if (!controller)
        return;
    DeleteBoundCallback(controller->mCompletionCallbacks, this);
}

void BlockingValue::OnCompleted(PlaybackController*)
{
    mpReference = nullptr;
    mpSource = nullptr;
    mpReferenceController = nullptr;
    RemoveCallback();
}

MetaClassDescription* BlockingValue::GetValueType()
{
    return ::GetMetaClassDescription<Transform>();
}

void BlockingValue::ComputeValue(void* output, float time, const float* contribution)
{
    if (mpSource)
        mpSource->ComputeValue(output, time, contribution);
    if (!mpReference || (mpReference->mFlags & AnimationMixerBase::eValueInactive) || mpReference->IsEmpty())
        return;
    ComputedValue<Transform> reference;
    const float at = mpReferenceController ? mpReferenceController->mSampleTime : 0.0f;
    mpReference->ComputeValue(&reference, at, GetUnitWeights());
    const Quaternion& rq = reference.mValue.mRot;
    const Vector3& rp = reference.mValue.mTrans;
    auto* out = static_cast<ComputedValue<Transform>*>(output);
    // With a reference turned 180 degrees about Y and placed at (5, 0, 0), a source position of
    // (1, 0, 0) turns to (-1, 0, 0) and ends at (4, 0, 0).
    out->mValue.mRot = rq * out->mValue.mRot;
    out->mValue.mTrans = rq.Rotate(out->mValue.mTrans) + rp;
}

MetaClassDescription* BlockingValue::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<BlockingValue>();
}

MetaClassDescription* BlockingValue::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sBase;
    return DescribeBase(d, &AnimatedValueLifecycle<BlockingValue>::kTable, &sBase);
}
