/*
 * Drives an IK chain from a target animation: the pose that animation gives the target bone
 * becomes the chain's goal. OnAttach passes the properties to the key setters, then Rebuild
 * records the bones from the target bone upward and adds the chain. Compute samples those bones at
 * the controller's time and composes them into one transform; without a chain it does nothing.
 */
#include "procedural/ik/InverseKinematics.h"

#include "animation/controllers/PlaybackController.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/ComputedValue.h"
#include "meta/MathTypeDescriptions.h"
#include "procedural/ik/IKAnimatedValue.h"
#include "propertyset/PropertySet.h"
#include "scene/nodes/Node.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

const Symbol kTargetNodeKey("Target Node");
const Symbol kChainLengthKey("Chain Length");
const Symbol kMatchRotationKey("Match Rotation");

} // namespace

InverseKinematics::InverseKinematics(const InverseKinematics& other)
    : InverseKinematicsBase(other), mhTargetAnimation(other.mhTargetAnimation), mTargetNode(other.mTargetNode),
      mChainLength(other.mChainLength), mbMatchRotation(other.mbMatchRotation), mTargetLock(other.mTargetLock),
      mBones(other.mBones)
{
}

InverseKinematics::~InverseKinematics()
{
    // Called here because, once the base destructor runs, virtual calls no longer reach this
    // class's overrides.
    Unbind();
}

void InverseKinematics::SetTargetAnimation(const Handle<Animation>& animation)
{
    mhTargetAnimation = animation;
    mTargetLock = animation;
}

float InverseKinematics::GetLength()
{
    const Animation* animation = mhTargetAnimation.GetObject();
    return animation ? animation->mLength : 1.0f;
}

void InverseKinematics::OnAttach()
{
    if (PropertySet* props = mpProps.get()) {
        props->AddKeyCallback(kTargetNodeKey, this, &InverseKinematics::SetTargetNode);
        props->AddKeyCallback(kChainLengthKey, this, &InverseKinematics::SetChainLength);
        props->AddKeyCallback(kMatchRotationKey, this, &InverseKinematics::SetMatchRotation);
        // Has to come before Rebuild: the setters only store the fields that Rebuild reads.
        props->CallAllCallbacks(this);
    }
    Rebuild();
}

void InverseKinematics::Rebuild()
{
    ClearBones();
    Animation* target = mhTargetAnimation.GetObject();
    SkeletonInstance* instance = mpSkeletonInstance;
    if (!target || !instance)
        return;
    Skeleton* skeleton = instance->mhSkeleton.GetObject();
    SklNodeData* bone = instance->FindNodeData(mTargetNode);
    IKSkeleton* ik = GetIKSkeleton();
    // A node names its parent by name: a bound on the walk guards against
    // names that lead back down.
    const int most = instance->mNodes.GetSize() + instance->GetExtraNodeCount();
    for (int i = 0; bone && bone->mpNode && i < most; ++i) {
        const Symbol name = bone->mpNode->mName;
        BoneEntry entry;
        // Null when the animation has no transform value for this bone; Compute then uses the rest
        // pose.
        entry.mpValue = target->FindValue(name, ::GetMetaClassDescription<Transform>());
        entry.mpBone = bone;
        const int index = skeleton ? skeleton->FindEntry(name) : -1;
        if (index >= 0) {
            entry.mRestRot = skeleton->mEntries[index].mLocalQuat;
            entry.mRestPos = skeleton->mEntries[index].mLocalPos;
        }
        mBones.Add(entry);
        // Bones above the chain are recorded for composing the target but get no joint value: with
        // length 2 and a path of five bones, five are recorded and two are driven.
        if (i < mChainLength)
            AddJointValue(*bone);
        Node* parent = bone->mpNode->GetParent();
        bone = parent ? instance->FindAnyNodeData(parent->mName) : nullptr;
    }
    mpChain = ik ? ik->AddChain(mTargetNode, mChainLength, mbMatchRotation) : nullptr;
}

void InverseKinematics::Compute()
{
    if (!mpChain)
        return;
    const PlaybackController* controller = mpController.get();
    const float time = controller ? controller->mSampleTime : 0.0f;
    Transform accumulated;
    // The array runs from the target bone up, so going backwards composes parents before children.
    for (int i = mBones.GetSize() - 1; i >= 0; --i) {
        const BoneEntry& entry = mBones[i];
        Transform local(entry.mRestRot, entry.mRestPos);
        if (AnimationValueInterfaceBase* value = entry.mpValue.get()) {
            ComputedValue<Transform> record;
            const float unit = 1.0f;
            value->ComputeValue(&record, time, &unit);
            const Transform& v = record.mValue;
            const Transform& d = record.mAdditiveValue;
            // The additive part is applied in the frame of the base value, hence its translation
            // is turned by the base rotation first.
            local.mRot = v.mRot * d.mRot;
            const Vector3 t = v.mTrans + v.mRot.Rotate(d.mTrans);
            local.mTrans = entry.mpBone ? entry.mpBone->ToNodeTranslation(t) : t;
        }
        // Both parts use the parent's rotation from before this step. A parent at (0,1,0) turned
        // 90 degrees about z puts a child at local (1,0,0) at (0,2,0).
        accumulated =
            Transform(accumulated.mRot * local.mRot, accumulated.mTrans + accumulated.mRot.Rotate(local.mTrans));
    }
    mpChain->SetTarget(accumulated);
}
