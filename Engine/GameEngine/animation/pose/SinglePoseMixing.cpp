/*
 * Fills a pose from a single mixer entry, with no blending between contributions. The entry's
 * value is sampled straight into the pose under combined per-bone weights, then the pass-through
 * already in the pose is updated and its state derived from the new sum.
 */
#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/pose/PoseMixing.h"
#include "animation/pose/PoseScratch.h"
#include "animation/pose/PoseStates.h"
#include "animvalues/pose/SkeletonPose.h"
#include "meta/UnitWeights.h"

void MixSinglePose(AnimationMixerBase& mixer, AnimationMixerValueInfo& entry, SkeletonPose& pose, const float* incoming)
{
    PlaybackController* controller = entry.mpController.get();
    if ((mixer.mFlags & AnimationMixerBase::eMixerSkipPaused) && controller->IsPaused())
        return;
    const int n = pose.mBoneCount;
    const float* own = PerElementWeights(entry.mpWeights, n);
    PoseScratch scratch;
    float* weights = scratch.Allocate<float>(size_t(n));
    if (!own || !weights)
        return;
    const float contribution = controller->mActiveContribution;
    for (int i = 0; i < n; ++i)
        weights[i] = own[i] * incoming[i] * contribution;
    entry.mpValue->ComputeValue(&pose, controller->mSampleTime, weights);

    // What passes does not depend on the incoming weights.
    if (!pose.mpPassThrough)
        return;
    const float mix = controller->mAdditiveMix;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        float& pass = pose.mpPassThrough[i];
        // With own 1, contribution 0.5, mix 0 and pass 1 this gives 1 + 0.5 * (0 - 1) = 0.5; a
        // contribution of 0 gives 1 whatever passed before.
        pass = 1.0f + own[i] * contribution * (pass * mix - 1.0f);
        sum += pass;
    }
    pose.mPassThroughState = PoseStateOf(sum, n);
}
