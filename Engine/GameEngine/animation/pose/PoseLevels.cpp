/*
 * Blends skeleton poses in two stages, first within a priority and then across priorities.
 * MakeLevelResult combines the poses of one level, MergeLevelContributions folds that level's
 * contributions into the pose, and LayerLevelResults blends the transforms at the end. The last
 * step divides by the merged contributions, so every level must be merged before it runs.
 */
#include "animation/pose/PoseLevels.h"

#include <algorithm>

#include "animation/mixing/RotationMixingRules.h"
#include "animation/mixing/ValueMixingRules.h"
#include "animation/pose/PoseScratch.h"
#include "animvalues/pose/SkeletonPose.h"

bool MakeLevelResult(PoseScratch& scratch, const SkeletonPose* poses, int count, const float* sums, SkeletonPose& level)
{
    if (!scratch.AllocatePose(level, false))
        return false;
    bool coversAll = true;
    for (int k = 0; k < count; ++k)
        coversAll = coversAll && poses[k].mContributionState == SkeletonPose::eCoverage_All;
    for (int i = 0; i < level.mBoneCount; ++i) {
        // The floor keeps a bone that no pose touches from dividing by zero. Contributions of 0.6
        // and 0.2 give weights of 0.75 and 0.25, and a level contribution of 0.6.
        const float sum = std::max(sums[i], kMixFloor);
        Transform& out = level.mpTransforms[i];
        float largest = 0.0f;
        for (int k = 0; k < count; ++k) {
            const float contribution = poses[k].mpContributions[i];
            const Transform& bone = poses[k].mpTransforms[i];
            const float w = contribution / sum;
            out.mTrans = out.mTrans + bone.mTrans * w;
            AddRotationTerm(out.mRot, bone.mRot, w);
            largest = std::max(largest, contribution);
        }
        level.mpContributions[i] = largest;
    }
    level.mContributionState = coversAll ? SkeletonPose::eCoverage_All : SkeletonPose::eCoverage_Some;
    return true;
}

void MergeLevelContributions(SkeletonPose& pose, const SkeletonPose& level)
{
    const int n = pose.mBoneCount;
    if (level.mContributionState == SkeletonPose::eCoverage_All) {
        pose.mContributionState = SkeletonPose::eCoverage_All;
        std::copy_n(level.mpContributions, n, pose.mpContributions);
        return;
    }
    pose.mContributionState = SkeletonPose::eCoverage_Some;
    for (int i = 0; i < n; ++i)
        pose.mpContributions[i] = std::max(pose.mpContributions[i], level.mpContributions[i]);
}

void LayerLevelResults(const SkeletonPose* levels, int count, SkeletonPose& pose)
{
    if (count == 0)
        return;
    const int n = pose.mBoneCount;
    std::copy_n(levels[count - 1].mpTransforms, n, pose.mpTransforms);
    for (int g = count - 2; g >= 0; --g) {
        const SkeletonPose& higher = levels[g];
        for (int i = 0; i < n; ++i) {
            // With 0.25 here and 1.0 in the pose, the bone moves a quarter of the way to the
            // higher level.
            const float w = higher.mpContributions[i] / std::max(pose.mpContributions[i], kMixFloor);
            Transform& bone = pose.mpTransforms[i];
            const Transform& over = higher.mpTransforms[i];
            bone.mTrans = bone.mTrans + (over.mTrans - bone.mTrans) * w;
            // Copied because Nlerp writes its result into the same bone it starts from.
            const Quaternion from = bone.mRot;
            Quaternion::Nlerp(bone.mRot, from, over.mRot, w);
        }
    }
}
