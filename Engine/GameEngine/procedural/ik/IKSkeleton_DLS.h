#pragma once

#include <cstdint>
#include <vector>

#include "animation/skeleton/SkeletonIK.h"
#include "core/math/Transform.h"
#include "core/text/Symbol.h"
#include "procedural/ik/DLSSolver.h"
#include "resource/Ptr.h"

class IKSkeleton_DLS;
class Node;
struct SklNodeData;

// A chain as a module holds it: its end bone, length, whether the end bone
// also takes the target's rotation, and the target. Deleting it takes it out
// of its skeleton, which then rebuilds the kit at the next solve.
class IKChain_DLS : public IKChain {
public:
    IKChain_DLS(IKSkeleton_DLS* owner, const Symbol& endBone, int length, bool useOrientation);
    ~IKChain_DLS() override;
    IKChain_DLS(const IKChain_DLS&) = delete;
    IKChain_DLS& operator=(const IKChain_DLS&) = delete;

    void SetTarget(const Transform& target) override { mTarget = target; }
    void MarkDirty() override { mbReset = true; }

    const Transform& GetTarget() const { return mTarget; }
    bool IsResetPending() const { return mbReset; }
    IKSkeleton_DLS* GetOwner() const { return mpOwner; }

    IKChain_DLS* mpPrev = nullptr;
    IKChain_DLS* mpNext = nullptr;
    Symbol mEndBone;
    int32_t mLength = 1;
    bool mbUseOrientation = false;

private:
    friend class IKSkeleton_DLS;

    IKSkeleton_DLS* mpOwner; // null once the skeleton is gone
    bool mbReset = false;
    Transform mTarget;
    // The kit's chain, -1 without one (no such bone).
    int32_t mKitChain = -1;
};

// The IK skeleton of one skeleton instance over our own solver (DLSSolver):
// the bones the chains need mirrored into the kit, every chain solved in one
// run, IK joints starting from their last solution, the end bones' rotation
// match and snap. Main thread only.
class IKSkeleton_DLS : public IKSkeleton {
public:
    // The fixed settings of every solve.
    static const DLSSolverSettings kSettings;
    // IK joints start from their last solution.
    static constexpr bool kWarmStart = true;
    // An end bone closer than this (squared) to its target is moved onto it.
    static constexpr float kSnapDistanceSquared = 0.00001f;

    IKSkeleton_DLS() = default;
    ~IKSkeleton_DLS() override;
    IKSkeleton_DLS(const IKSkeleton_DLS&) = delete;
    IKSkeleton_DLS& operator=(const IKSkeleton_DLS&) = delete;

    void SetSkeletonInstance(SkeletonInstance* instance) override { mpInstance = instance; }
    IKChain* AddChain(const Symbol& endBone, int length, bool useOrientation) override;
    void Solve(SkeletonInstance* instance) override;
    bool GetBoneResult(const Symbol& bone, Transform& out) const override;

    int GetChainCount() const { return mChainCount; }
    const DLSSolver& GetKit() const { return mKit; }
    // The kit's bone of that name, -1 when it has none.
    int FindBone(const Symbol& name) const;
    int GetLastIterations() const { return mLastIterations; }

private:
    friend class IKChain_DLS;

    struct BoneLink {
        Symbol mName;
        Ptr<Node> mpNode;
        SklNodeData* mpData = nullptr; // the instance's, null for other nodes
    };

    void Unlink(IKChain_DLS* chain);
    void Setup();
    // The kit bone of the node, adding it and the nodes above it as needed.
    int AddBone(Node* node);

    SkeletonInstance* mpInstance = nullptr;
    IKChain_DLS* mpFirstChain = nullptr;
    IKChain_DLS* mpLastChain = nullptr;
    int32_t mChainCount = 0;
    DLSSolver mKit;
    std::vector<BoneLink> mLinks; // by kit bone
    bool mbDirty = false;
    int mLastIterations = 0;
};
