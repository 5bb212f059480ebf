#pragma once

#include "core/math/Transform.h"
#include "core/text/Symbol.h"
#include "resource/Ptr.h"

class PlaybackController;
class SkeletonInstance;

// One chain of an IK skeleton: from an end bone some bones up. Owned by the
// module that asked for it; deleting it takes it out of its skeleton.
class IKChain {
public:
    virtual ~IKChain() = default;
    // Where the end bone should be (rotation, then translation), in the space
    // of the skeleton instance's root node.
    virtual void SetTarget(const Transform& target) = 0;
    // The next solve restarts the chain from the animated pose.
    virtual void MarkDirty() = 0;
};

// The solver a skeleton instance hands its bones to when IK modules own
// some: every chain of the instance solved together, once a frame. Procedural
// animation makes it (AnimationProceduralSeam).
class IKSkeleton {
public:
    virtual ~IKSkeleton() = default;
    virtual void SetSkeletonInstance(SkeletonInstance* instance) = 0;
    virtual IKChain* AddChain(const Symbol& endBone, int length, bool useOrientation) = 0;
    virtual void Solve(SkeletonInstance* instance) = 0;
    // The solved local transform of a bone (node space); false when there is
    // none.
    virtual bool GetBoneResult(const Symbol& bone, Transform& out) const = 0;
};

// An IK module as a skeleton instance keeps it: linked into the instance's
// list, driven by one controller, owning some bones (which it marks with
// eNodeIK) and holding the IK values that carry the solution into the pose.
class SkeletonIKModule {
public:
    SkeletonIKModule() = default;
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
    bool IsLinked(const SkeletonInstance* instance) const { return instance && mpLinkedTo == instance; }

    SkeletonIKModule* mpPrevIK = nullptr;
    SkeletonIKModule* mpNextIK = nullptr;

protected:
    Ptr<PlaybackController> mpController;

private:
    friend class SkeletonInstance;
    // The instance whose list holds the module.
    SkeletonInstance* mpLinkedTo = nullptr;
};
