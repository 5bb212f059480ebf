/*
 * Passes a controller's changes on to the mixer that holds the entry. Contribution and additive
 * mix count only when they cross a limit that RebuildActiveList tests, while a priority change
 * always dirties the mixer.
 */
#include "animation/mixing/AnimationMixerValueInfo.h"

#include "animation/mixing/AnimationMixerBase.h"

AnimationMixerValueInfo::AnimationMixerValueInfo(AnimationMixerBase* mixer, PlaybackController* controller,
                                                 AnimationValueInterfaceBase* value, const float* weights)
    : mpMixer(mixer), mpController(controller), mpValue(value), mpWeights(weights)
{
}

void AnimationMixerValueInfo::OnActiveContributionChanged(float oldContribution, float newContribution)
{
    // Not a number counts as below.
    const float threshold = AnimationMixerBase::kMinActiveContribution;
    // From 0.2 to 0.7 nothing happens; from 0.2 to 0 the entry has to be parked.
    if ((oldContribution >= threshold) != (newContribution >= threshold))
        DirtyMixer();
}

void AnimationMixerValueInfo::OnPriorityChanged(int32_t, int32_t)
{
    DirtyMixer();
}

void AnimationMixerValueInfo::OnAdditiveMixChanged(float oldMix, float newMix)
{
    // Not a number counts as not below.
    if ((oldMix < 1.0f) != (newMix < 1.0f))
        DirtyMixer();
}

void AnimationMixerValueInfo::DirtyMixer()
{
    if (mpMixer)
        mpMixer->MarkDirty();
}
