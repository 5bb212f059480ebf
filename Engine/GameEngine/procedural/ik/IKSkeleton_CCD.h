#pragma once

#include <cstdint>
#include <vector>

#include "animation/skeleton/SkeletonIK.h"
#include "core/math/Transform.h"
#include "core/text/Symbol.h"
#include "procedural/ik/CCDSolver.h"
#include "resource/Ptr.h"

class IKSkeleton_CCD;
class Node;
struct SklNodeData;

// A chain as a module holds it: its end bone, length, whether the end bone
// also takes the target's rotation, and the target. Deleting it takes it out
// of its skeleton, which then rebuilds the kit at the next solve.
class IKChain_CCD : public IKChain {
public:
    IKChain_CCD(IKSkeleton_CCD* owner, const Symbol& endBone, int length, bool useOrientation);
    ~IKChain_CCD() override;
    IKChain_CCD(const IKChain_CCD&) = delete;
    IKChain_CCD& operator=(const IKChain_CCD&) = delete;

    void SetTarget(const Transform& target) override { mTarget = target; }
    void MarkDirty() override { mbReset = true; }

    const Transform& GetTarget() const { return mTarget; }
    bool IsResetPending() const { return mbReset; }
    IKSkeleton_CCD* GetOwner() const { return mpOwner; }

    IKChain_CCD* mpPrev = nullptr;
    IKChain_CCD* mpNext = nullptr;
    Symbol mEndBone;
    int32_t mLength = 1;
    bool mbUseOrientation = false;

private:
    friend class IKSkeleton_CCD;

    IKSkeleton_CCD* mpOwner; // null once the skeleton is gone
    bool mbReset = false;
    Transform mTarget;
    // The kit's chain, -1 without one (no such bone).
    int32_t mKitChain = -1;
};

// The IK skeleton of one skeleton instance over our own solver (CCDSolver):
// the bones the chains need mirrored into the kit, every chain solved in one
// run, IK joints starting from their last solution, the end bones' rotation
// match and snap. Main thread only.
class IKSkeleton_CCD : public IKSkeleton {
public:
    // The fixed settings of every solve.
    static const CCDSolverSettings kSettings;
    // IK joints start from their last solution.
    static constexpr bool kWarmStart = true;
    // An end bone closer than this (squared) to its target is moved onto it.
    static constexpr float kSnapDistanceSquared = 0.00001f;

    IKSkeleton_CCD() = default;
    ~IKSkeleton_CCD() override;
    IKSkeleton_CCD(const IKSkeleton_CCD&) = delete;
    IKSkeleton_CCD& operator=(const IKSkeleton_CCD&) = delete;

    void SetSkeletonInstance(SkeletonInstance* instance) override { mpInstance = instance; }
    IKChain* AddChain(const Symbol& endBone, int length, bool useOrientation) override;
    void Solve(SkeletonInstance* instance) override;
    bool GetBoneResult(const Symbol& bone, Transform& out) const override;

    int GetChainCount() const { return mChainCount; }
    const CCDSolver& GetKit() const { return mKit; }
    // The kit's bone of that name, -1 when it has none.
    int FindBone(const Symbol& name) const;
    int GetLastIterations() const { return mLastIterations; }

private:
    friend class IKChain_CCD;

    struct BoneLink {
        Symbol mName;
        Ptr<Node> mpNode;
        SklNodeData* mpData = nullptr; // the instance's, null for other nodes
    };

    void Unlink(IKChain_CCD* chain);
    void Setup();
    // The kit bone of the node, adding it and the nodes above it as needed.
    int AddBone(Node* node);

    SkeletonInstance* mpInstance = nullptr;
    IKChain_CCD* mpFirstChain = nullptr;
    IKChain_CCD* mpLastChain = nullptr;
    int32_t mChainCount = 0;
    CCDSolver mKit;
    std::vector<BoneLink> mLinks; // by kit bone
    bool mbDirty = false;
    int mLastIterations = 0;
};
