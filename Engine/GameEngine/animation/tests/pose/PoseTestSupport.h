#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/mixing/AnimationMixer.h"
#include "animation/pose/SkeletonPoseCompoundValue.h"
#include "animation/tests/mixing/MixerTestSupport.h"
#include "animvalues/pose/SkeletonPose.h"
#include "Authoring/SkeletonText.h"
#include "core/memory/TempHeap.h"
#include "typedesc/skeleton/Skeleton.h"

namespace animation_test {

// A skeleton of the named joints, each the child of the one before, or all
// roots.
inline std::unique_ptr<Skeleton> SkeletonOf(const std::vector<std::string>& joints, bool chained = true)
{
    std::string text;
    for (size_t i = 0; i < joints.size(); ++i)
        text += "joint " + joints[i] + (chained && i > 0 ? " " + joints[i - 1] : std::string()) + "\n";
    auto skeleton = std::make_unique<Skeleton>();
    std::string error;
    EXPECT_TRUE(BuildSkeletonFromText(text, *skeleton, error)) << error;
    return skeleton;
}

// Joints "b0" to "b<count-1>".
inline std::vector<std::string> NumberedJoints(int count)
{
    std::vector<std::string> joints;
    for (int i = 0; i < count; ++i)
        joints.push_back("b" + std::to_string(i));
    return joints;
}

inline Transform At(float x, float y, float z, const Quaternion& rot = Quaternion::Identity)
{
    return Transform(rot, Vector3(x, y, z));
}

// A whole-skeleton value that writes one transform, with its weight, to the
// bones it covers (all when none are named), counting its samplings. An
// additive one writes the transform into the additive transforms instead.
class FakePoseValue : public AnimatedValueInterface<SkeletonPose> {
public:
    FakePoseValue(const Transform& sample, bool additive, std::vector<int> bones)
        : mSample(sample), mBones(std::move(bones))
    {
        mFlags |= AnimationMixerBase::eValueOwnedByMixer | (additive ? eValue_Additive : 0u);
    }

    void ComputeValue(void* output, float, const float* weights) override
    {
        ++mSamples;
        auto& pose = *static_cast<SkeletonPose*>(output);
        std::vector<int> bones = mBones;
        if (bones.empty())
            for (int i = 0; i < pose.mBoneCount; ++i)
                bones.push_back(i);
        float sum = 0.0f;
        for (int i : bones) {
            if (IsAdditive()) {
                pose.mpAdditiveTransforms[i] = mSample;
                continue;
            }
            pose.mpTransforms[i] = mSample;
            pose.mpContributions[i] = weights[i];
            sum += weights[i];
        }
        if (!IsAdditive())
            pose.mContributionState = sum >= float(pose.mBoneCount) - 0.000001f ? 1 : (sum > 0.000001f ? 2 : 0);
    }

    Transform mSample;
    std::vector<int> mBones;
    int mSamples = 0;
};

// Pose mixers over a five-joint chain. Poses live in the scratch heap until
// the test ends.
class PoseMixingTest : public MixingTest {
protected:
    void SetUp() override
    {
        MixingTest::SetUp();
        mMark = TempHeap::GetMark();
        mpSkeleton = SkeletonOf({"root", "spine", "arm", "hand", "leg"});
    }
    void TearDown() override
    {
        MixingTest::TearDown();
        TempHeap::SetMark(mMark);
    }

    // A pose built as a skeleton instance builds it.
    SkeletonPose NewPose(const Skeleton* skeleton = nullptr)
    {
        SkeletonPose pose(skeleton ? skeleton : mpSkeleton.get());
        EXPECT_TRUE(pose.AllocateWithAdditive());
        return pose;
    }

    static void Compute(AnimationValueInterfaceBase& mixer, SkeletonPose& pose)
    {
        mixer.ComputeValue(&pose, 0.0f, GetUnitWeights());
    }

    int Bone(const char* name) const { return mpSkeleton->FindEntry(Symbol(name)); }

    // A bone value (a Transform value named after its bone) that the entry
    // owning it deletes, added to `mixer` with `weight`.
    FakeValue<Transform>* AddBone(AnimationMixerBase& mixer, PlaybackController* controller, const char* bone,
                                  const Transform& sample, bool additive = false, float weight = 1.0f)
    {
        auto* value = new FakeValue<Transform>(sample, additive);
        value->mName = Symbol(bone);
        value->mFlags |= AnimationMixerBase::eValueOwnedByMixer;
        mixer.AddValue(controller, value, &weight, 0);
        return value;
    }

    FakePoseValue* AddPose(AnimationMixerBase& mixer, PlaybackController* controller, const Transform& sample,
                           std::vector<int> bones = {}, bool additive = false)
    {
        auto* value = new FakePoseValue(sample, additive, std::move(bones));
        mixer.AddValue(controller, value, GetUnitWeights(), 0);
        return value;
    }

    static int EntryCount(const AnimationMixerBase& mixer)
    {
        return mixer.mActiveValues.GetCount() + mixer.mInactiveValues.GetCount();
    }

    std::unique_ptr<Skeleton> mpSkeleton;
    uint32_t mMark = 0;
};

MATCHER_P2(NearTransform, expected, tolerance, "")
{
    const Transform& t = arg;
    const bool near = std::abs(t.mTrans.x - expected.mTrans.x) <= tolerance &&
                      std::abs(t.mTrans.y - expected.mTrans.y) <= tolerance &&
                      std::abs(t.mTrans.z - expected.mTrans.z) <= tolerance &&
                      std::abs(std::abs(t.mRot.Dot(expected.mRot)) - 1.0f) <= tolerance;
    *result_listener << "translation (" << t.mTrans.x << ", " << t.mTrans.y << ", " << t.mTrans.z << ") rotation ("
                     << t.mRot.x << ", " << t.mRot.y << ", " << t.mRot.z << ", " << t.mRot.w << ")";
    return near;
}

} // namespace animation_test
