#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/skeleton/SkeletonInstance.h"
#include "animation/tests/pose/PoseTestSupport.h"
#include "resource/ObjCacheMgr.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace animation_test {

// A skeleton from text lines, its homogeneous data computed, made as the
// cache that will own it deletes it.
inline Skeleton* SkeletonFromText(const std::string& text)
{
    auto* skeleton = static_cast<Skeleton*>(GetMetaClassDescription<Skeleton>()->New());
    std::string error;
    EXPECT_TRUE(BuildSkeletonFromText(text, *skeleton, error)) << error;
    skeleton->ComputeHomogeneousInfo();
    return skeleton;
}

inline bool IsFinite(const Transform& t)
{
    for (float f : {t.mRot.x, t.mRot.y, t.mRot.z, t.mRot.w, t.mTrans.x, t.mTrans.y, t.mTrans.z})
        if (!std::isfinite(f))
            return false;
    return true;
}

// Instances of skeletons kept in a cache of the test's own, built under
// loose nodes without an agent and fed by fake values on playing
// controllers. Instances go before the controllers end.
class SkeletonInstanceTest : public PoseMixingTest {
protected:
    void SetUp() override
    {
        PoseMixingTest::SetUp();
        mpCache = std::make_unique<ObjCacheMgr>();
    }
    void TearDown() override
    {
        mInstances.clear();
        mParents.clear();
        mpCache.reset();
        PoseMixingTest::TearDown();
    }

    // The skeleton of the text lines under a new name, in the cache.
    Handle<Skeleton> AddSkeleton(const std::string& text)
    {
        const String name(("s" + std::to_string(++mSkeletonCount) + ".skl").c_str());
        return Handle<Skeleton>(mpCache->AddObject<Skeleton>(name, SkeletonFromText(text)));
    }

    SkeletonInstance* Build(const std::string& text)
    {
        const Handle<Skeleton> handle = AddSkeleton(text);
        mParents.push_back(Node::Create());
        mInstances.emplace_back(
            SkeletonInstance::BuildNodes(*handle.GetObject(), Ptr<Agent>(), mParents.back(), handle));
        return mInstances.back().get();
    }

    static Transform NodeLocal(const SkeletonInstance& instance, int bone)
    {
        return instance.mNodes[bone].mpNode->GetLocalTransform();
    }

    // A one-bone Transform value (kind 3) of the bone, owned by its mixer entry.
    static FakeValue<Transform>* BoneValue(const char* bone, const Transform& sample, bool additive = false,
                                           bool homogeneous = true)
    {
        auto* value = new FakeValue<Transform>(sample, additive);
        value->mName = Symbol(bone);
        value->SetValueKind(3);
        value->mFlags |= AnimationMixerBase::eValueOwnedByMixer;
        if (homogeneous)
            value->mFlags |= AnimationMixerBase::eValueHomogeneous;
        return value;
    }

    static void NextFrame() { GameEngine::GetFrameTimer().Update(); }

    std::unique_ptr<ObjCacheMgr> mpCache;
    int mSkeletonCount = 0;
    std::vector<Ptr<Node>> mParents;
    std::vector<std::unique_ptr<SkeletonInstance, SkeletonInstance::Deleter>> mInstances;
};

} // namespace animation_test
