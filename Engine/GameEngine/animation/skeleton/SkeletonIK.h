#pragma once

#include "core/math/Transform.h"
#include "resource/Ptr.h"

class PlaybackController;
class SkeletonInstance;

// The solver a skeleton instance hands its bones to when IK modules own
// some. Inverse kinematics proper comes with procedural animation; until then
// the instance makes the stand-in below, which solves nothing.
class IKSkeleton {
public:
    virtual ~IKSkeleton() = default;
    virtual void SetSkeletonInstance(SkeletonInstance* instance) = 0;
    virtual void Solve(SkeletonInstance* instance) = 0;
    // The solved local transform of a bone; false when there is none.
    virtual bool GetBoneResult(int bone, Transform& out) const = 0;
};

// Gives no result, so IK values keep weight 0 and no bone moves.
class StandInIKSkeleton : public IKSkeleton {
public:
    void SetSkeletonInstance(SkeletonInstance* instance) override { mpInstance = instance; }
    void Solve(SkeletonInstance*) override {}
    bool GetBoneResult(int, Transform&) const override { return false; }

private:
    SkeletonInstance* mpInstance = nullptr;
};

// An IK module as a skeleton instance keeps it: linked into the instance's
// list, driven by one controller, owning some bones (which it marks with
// eNodeIK) and holding the IK values that carry the solution into the pose.
class SkeletonIKModule {
public:
    explicit SkeletonIKModule(const Ptr<PlaybackController>& controller) : mpController(controller) {}
    virtual ~SkeletonIKModule() = default;
    SkeletonIKModule(const SkeletonIKModule&) = delete;
    SkeletonIKModule& operator=(const SkeletonIKModule&) = delete;

    virtual void MarkBones(SkeletonInstance& instance) = 0;
    virtual void Update(SkeletonInstance&) {}
    // Copies the solution into the IK values (weight 1, translations in
    // animation space).
    virtual void FetchSolution(SkeletonInstance&, IKSkeleton&) {}
    virtual void ResetWeights() {}
    // Called once the instance has let go of the module.
    virtual void Detach() {}

    PlaybackController* GetController() const { return mpController.get(); }

    SkeletonIKModule* mpPrevIK = nullptr;
    SkeletonIKModule* mpNextIK = nullptr;

private:
    Ptr<PlaybackController> mpController;
};
