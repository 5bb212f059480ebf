// The once-a-frame pose of an instance, its IK passes and skinning.

#include "animation/mixing/AnimationMixerBase.h"
#include "animation/pose/PoseScratch.h"
#include "animation/skeleton/SkeletonIK.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/ComputedValue.h"
#include "animvalues/pose/SkeletonPose.h"
#include "meta/UnitWeights.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

bool SklNodeData::BlendInto(const Transform& pose, float positionWeight, float rotationWeight, bool ikPass,
                            Transform& out)
{
    const bool ik = (mNodeFlags & eNodeIK) != 0;
    if (ikPass && !ik)
        return false;
    // The position always blends from mLocal: from x = 2 towards 10 at weight 0.25 it becomes 4.
    // Weight 0 keeps the current position.
    out.mTrans = mLocal.mTrans + (pose.mTrans - mLocal.mTrans) * positionWeight;
    // At practically full weight the rotation is copied exactly, without the interpolation.
    if (double(rotationWeight) > double(0.999999f)) {
        out.mRot = pose.mRot;
    } else {
        // A node without the flag, such as an extra node, blends from the identity instead, so a
        // partial weight gives a partial turn that doesn't build up over frames.
        const Quaternion from = (mNodeFlags & eNodeBlendFromCurrent) ? mLocal.mRot : Quaternion::Identity;
        Quaternion::Nlerp(out.mRot, from, pose.mRot, rotationWeight);
    }
    // An IK bone is posed twice in a frame and must start both times from the same transform. From
    // 0 towards 10 at weight 0.5 both passes give 5; storing the first result would make the
    // second 7.5.
    if (!ik || ikPass)
        mLocal = out;
    return true;
}

void SklNodeData::WriteNode(const Quaternion& rotation, const Vector3& translation)
{
    Node* node = mpNode.get();
    if (!node)
        return;
    // Each setter invalidates the node and its subtree once: the second
    // finds it invalid already.
    node->SetLocalRotation(rotation);
    node->SetLocalPosition(ToNodeTranslation(translation));
}

void SklNodeData::ApplyTransform(const Transform& pose, float positionWeight, float rotationWeight, bool ikPass)
{
    Transform blended;
    if (BlendInto(pose, positionWeight, rotationWeight, ikPass, blended))
        WriteNode(blended.mRot, blended.mTrans);
}

void SklNodeData::ApplyAdditiveTransform(const Transform& pose, const Transform& additive, float positionWeight,
                                         float rotationWeight, bool ikPass)
{
    Transform blended;
    if (!BlendInto(pose, positionWeight, rotationWeight, ikPass, blended))
        return;
    // The additive part is laid on in the frame of the blended rotation. It goes to the node but
    // not into mLocal, so it doesn't pile up from frame to frame.
    WriteNode(blended.mRot * additive.mRot, blended.mTrans + blended.mRot.Rotate(additive.mTrans));
}

void SkeletonInstance::Update()
{
    const int frame = GameEngine::GetFrameTimer().GetFrameNumber();
    if (mLastUpdateFrame == frame)
        return;
    // Claimed first, so that agents hung on one another in a loop end.
    mLastUpdateFrame = frame;
    // An agent hung on another agent's node has its carrier posed first, so that world transforms
    // read here already include this frame's pose of the carrier. The call climbs the chain of
    // carriers in the same way.
    if (Node* node = mpAgent ? mpAgent->GetNode() : nullptr)
        if (Node* parent = node->GetParent())
            if (Agent* carrier = parent->GetAgent())
                if (SkeletonInstance* above = Find(*carrier); above && above != this)
                    above->Update();

    ApplyPoseToNodes(false);
    if (mpIKSkeleton) {
        // Three separate walks are needed: all modules put in their input before the one solve,
        // and each fetches its result after it.
        if (mbIKPending) {
            for (SkeletonIKModule* m = mpFirstIKModule; m; m = m->mpNextIK)
                m->Update(*this);
            mpIKSkeleton->Solve(this);
            for (SkeletonIKModule* m = mpFirstIKModule; m; m = m->mpNextIK)
                m->FetchSolution(*this, *mpIKSkeleton);
        }
        // Runs even without pending IK, because the first pass didn't store the local transforms
        // of the IK bones.
        ApplyPoseToNodes(true);
        if (mbIKPending)
            for (SkeletonIKModule* m = mpFirstIKModule; m; m = m->mpNextIK)
                m->ResetWeights();
    }
    mbIKPending = false;
}

void SkeletonInstance::ApplyPoseToNodes(bool ikPass)
{
    Skeleton* skeleton = mhSkeleton.GetObject();
    if (!skeleton)
        return;
    if (mpPoseMixer) {
        // Declared before the pose that uses its memory, so it is destroyed after it.
        PoseScratch scratch;
        SkeletonPose pose(skeleton);
        // The pose is sized by the skeleton and the bones by this instance, so only indices that
        // both have are applied.
        const int count = std::min<int>(pose.mBoneCount, mNodes.GetSize());
        const float* weights = GetUnitWeights(pose.mBoneCount);
        if (weights && scratch.AllocatePose(pose, true)) {
            mpPoseMixer->ComputeValue(&pose, 0.0f, weights);
            // A dirty mixer is refreshed before its additive flag is read, as that flag picks the
            // branch below.
            if (mpPoseMixer->mFlags & AnimationMixerBase::eValueDirty)
                AnimationMixerBase::Refresh(mpPoseMixer);
            if (mpPoseMixer->mFlags & AnimationMixerBase::eValueAdditive) {
                for (int i = 0; i < count; ++i)
                    mNodes[i].ApplyAdditiveTransform(pose.mpTransforms[i], pose.mpAdditiveTransforms[i],
                                                     pose.mpContributions[i], pose.mpContributions[i], ikPass);
            } else {
                for (int i = 0; i < count; ++i)
                    mNodes[i].ApplyTransform(pose.mpTransforms[i], pose.mpContributions[i], pose.mpContributions[i],
                                             ikPass);
            }
        }
    }
    ApplyExtraNodes(ikPass);
}

void SkeletonInstance::ApplyExtraNodes(bool ikPass)
{
    for (SklExtraNode* extra = mpFirstExtraNode; extra; extra = extra->mpNext) {
        if (!extra->mpValueMixer)
            continue;
        ComputedValue<Transform> record;
        record.mValue = Transform(Quaternion(0.0f, 0.0f, 0.0f, 0.0f), Vector3());
        extra->mpValueMixer->ComputeValue(&record, 0.0f, GetUnitWeights());
        // Unlike a bone of the pose, an extra node has separate weights for position and rotation.
        extra->ApplyAdditiveTransform(record.mValue, record.mAdditiveValue, record.mContribution,
                                      record.mRotationContribution, ikPass);
    }
}

void SkeletonInstance::ComputeSkinningTransforms(Transform* outTransforms, Matrix4* outMatrices)
{
    const Transform agent = GetAgentWorldTransform();
    const Quaternion toAgent = agent.mRot.Conjugate();
    for (int32_t i = 0; i < mNodes.GetSize(); ++i) {
        const Transform world = GetBoneWorldTransform(i);
        // The world transform is taken relative to the agent, so moving the whole agent leaves the
        // skinning unchanged.
        const Transform relative(toAgent * world.mRot, toAgent.Rotate(world.mTrans - agent.mTrans));
        // A bone at its rest transform gives the identity. Without rotations, an agent at (10, 0,
        // 0), a bone at (10, 3, 0) and a rest position of (0, 1, 0) give a skinning offset of (0,
        // 2, 0).
        const Transform skin = relative * mNodes[i].mRest.Inverse();
        if (outTransforms)
            outTransforms[i] = skin;
        if (outMatrices)
            Matrix4::ComposeUniform(outMatrices[i], 1.0f, skin.mRot, skin.mTrans);
    }
}
