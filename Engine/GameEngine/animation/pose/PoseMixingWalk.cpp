/*
 * Walks a mixer's active contributions from the highest priority down, samples each into a scratch
 * pose and closes a level whenever the priority changes. Closed levels are merged into the pose as
 * they come, since their coverage decides whether the walk can stop early; their transforms are
 * layered only at the end. In the upper part, down to the lowest additive priority, PassThrough
 * tracks how much of the lower animation still reaches each bone. All working arrays come from one
 * PoseScratch local to the call.
 */
#include <algorithm>
#include <new>

#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/mixing/RotationMixingRules.h"
#include "animation/pose/PoseLevels.h"
#include "animation/pose/PoseMixing.h"
#include "animation/pose/PoseScratch.h"
#include "animation/pose/PoseStates.h"
#include "animvalues/pose/SkeletonPose.h"
#include "meta/UnitWeights.h"

namespace {

// The per-bone pass-through bookkeeping of the upper (additive) part of the
// walk: A, the product over the closed levels, and B, the level being
// gathered (the smallest share any of its contributions lets through).
struct PassThrough {
    float* mpClosed = nullptr; // A
    float* mpLevel = nullptr;  // B
    // As CloseLevel reads it, 0 lets nothing through, 1 leaves A as it is, and 2 needs the product
    // bone by bone.
    int mLevelMode = 1;        // the state of B
    int mState = 1;            // the state of A

    // At a change of priority: B folded into A.
    void CloseLevel(int n)
    {
        if (mLevelMode == 0) {
            std::fill_n(mpClosed, n, 0.0f);
            std::fill_n(mpLevel, n, 1.0f);
            mState = 0;
        } else if (mLevelMode == 2) {
            float sum = 0.0f;
            for (int i = 0; i < n; ++i) {
                // An A of 0.5 and a B of 0.4 leave 0.2 for the levels below; B then goes back to
                // 1, the neutral start for the next level's minimum.
                mpClosed[i] *= mpLevel[i];
                mpLevel[i] = 1.0f;
                sum += mpClosed[i];
            }
            mState = PoseStateOf(sum, n);
        }
        mLevelMode = 1;
    }

    // One contribution's share and additive transforms (through A) gathered.
    void Gather(const SkeletonPose& sampled, const float* own, float contribution, float additiveMix,
                SkeletonPose& pose)
    {
        const int n = pose.mBoneCount;
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float sampledPass = sampled.mpPassThrough ? sampled.mpPassThrough[i] : 1.0f;
            // With a weight of 1, a contribution of 0.5 and an additive mix of 0, half passes: 1 +
            // 0.5 * (0 - 1) = 0.5. With a mix and sampled share of 1, everything passes.
            const float pass = 1.0f + own[i] * contribution * (sampledPass * additiveMix - 1.0f);
            // The minimum, not the product: two contributions of one priority that each pass 0.5
            // together still pass 0.5.
            mpLevel[i] = std::min(mpLevel[i], pass);
            sum += mpLevel[i];
            // Scaled by A alone, so contributions of the same priority do not weaken each other's
            // additive transforms.
            if (pose.mpAdditiveTransforms)
                ValueMixingRules<Transform>::Accumulate(pose.mpAdditiveTransforms[i], sampled.mpAdditiveTransforms[i],
                                                        mpClosed[i]);
        }
        mLevelMode = PoseStateOf(sum, n);
    }

    // The pose's pass-through factors: what both let through.
    void Finish(SkeletonPose& pose) const
    {
        if (!pose.mpPassThrough)
            return;
        const int n = pose.mBoneCount;
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) {
            // Takes in the level still open when the walk ended. A level already closed has left B
            // at 1 and is not counted twice.
            pose.mpPassThrough[i] = mpClosed[i] * mpLevel[i];
            sum += pose.mpPassThrough[i];
        }
        pose.mPassThroughState = PoseStateOf(sum, n);
    }
};

} // namespace

void MixPoseLevels(AnimationMixerBase& mixer, SkeletonPose& pose, const float* incoming)
{
    AnimationMixerValueInfo* entry = mixer.mActiveValues.GetHead();
    const int count = mixer.mActiveValues.GetCount();
    const int n = pose.mBoneCount;
    if (!entry || count <= 0 || n <= 0 || !pose.mpTransforms || !pose.mpContributions)
        return;

    PoseScratch scratch;
    // The count is enough for both arrays, as each contribution gives at most one pose and a level
    // needs at least one.
    auto* sampled = scratch.Allocate<SkeletonPose>(size_t(count)); // the current level's poses
    auto* levels = scratch.Allocate<SkeletonPose>(size_t(count));  // the level results
    float* sums = scratch.Fill(size_t(n), 0.0f);
    float* weights = scratch.Allocate<float>(size_t(n));
    const int32_t minAdditivePriority = mixer.mMinAdditivePriority;
    int32_t priority = entry->mpController->mPriority;
    bool upper = priority >= minAdditivePriority;
    PassThrough passThrough;
    if (upper) {
        passThrough.mpClosed = scratch.Fill(size_t(n), 1.0f);
        passThrough.mpLevel = scratch.Fill(size_t(n), 1.0f);
    }
    if (!sampled || !levels || !sums || !weights || (upper && (!passThrough.mpClosed || !passThrough.mpLevel)))
        return;

    const bool skipPaused = (mixer.mFlags & AnimationMixerBase::eMixerSkipPaused) != 0;
    int retained = 0;
    int levelCount = 0;
    // Closes the gathered level; true when nothing below can show.
    auto closeLevel = [&]() {
        SkeletonPose& level = *new (&levels[levelCount]) SkeletonPose(pose.mpSkeleton);
        // Without memory for the level the walk ends, and the levels finished so far are still
        // layered.
        if (!MakeLevelResult(scratch, sampled, retained, sums, level))
            return true;
        ++levelCount;
        MergeLevelContributions(pose, level);
        // In the upper part full coverage is not enough: lower contributions matter until A is 0
        // for every bone.
        return level.mContributionState == SkeletonPose::eCoverage_All && (!upper || passThrough.mState == 0);
    };

    bool ended = false;
    for (; entry; entry = mixer.mActiveValues.Next(entry)) {
        PlaybackController* controller = entry->mpController.get();
        if (controller->mPriority != priority) {
            // Must come before closeLevel, which reads the state of A, and before upper is updated
            // for the new priority.
            if (upper)
                passThrough.CloseLevel(n);
            if (retained > 0 && closeLevel()) {
                ended = true;
                break;
            }
            std::fill_n(sums, n, 0.0f);
            retained = 0;
            priority = controller->mPriority;
            upper = upper && priority >= minAdditivePriority;
        }
        if (skipPaused && controller->IsPaused())
            continue;
        const float* own = PerElementWeights(entry->mpWeights, n);
        if (!own)
            continue;
        const float contribution = controller->mActiveContribution;
        // A bone weight of 0.5, an incoming weight of 1 and a contribution of 0.5 give 0.25.
        for (int i = 0; i < n; ++i)
            weights[i] = own[i] * incoming[i] * contribution;
        SkeletonPose& bones = *new (&sampled[retained]) SkeletonPose(pose.mpSkeleton);
        // The poses kept so far are still closed into a level after the loop.
        if (!scratch.AllocatePose(bones, upper))
            break;
        entry->mpValue->ComputeValue(&bones, controller->mSampleTime, weights);
        // A pose that covers nothing gives its place to the next one.
        if (bones.mContributionState != SkeletonPose::eCoverage_None) {
            for (int i = 0; i < n; ++i)
                sums[i] += bones.mpContributions[i];
            ++retained;
        }
        // Done even for a pose that covered nothing, since it may still carry additive transforms.
        if (upper && bones.mpAdditiveTransforms)
            passThrough.Gather(bones, own, contribution, controller->mAdditiveMix, pose);
    }
    // The last level has no change of priority after it to close it.
    if (!ended && retained > 0)
        closeLevel();

    LayerLevelResults(levels, levelCount, pose);
    // Tests the array and not upper, which may have turned false further down the walk.
    if (passThrough.mpClosed)
        passThrough.Finish(pose);
}
