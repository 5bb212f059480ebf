#pragma once

#include <cstdint>
#include <vector>

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "procedural/ik/DLSSolverSettings.h"

// Our inverse-kinematics kit: a tree of bones with joint limits and chains
// that pull their end bones to goals, solved together by damped least
// squares: each step turns every joint of every chain at once by the
// damped pseudo-inverse of the chains' Jacobian, then brings the joints back
// inside their limits. A hinge is one degree of freedom, a ball joint three.
// Chains that share no joint are independent groups of the same solve. A
// bone's origin is where its parent puts it; turning a joint moves every bone
// below it. Bones are added parents first, so index order is a valid order to
// compose world transforms in. Bone 0 is the root and never turns. Main
// thread only; no allocation while solving once the buffers have grown.
class DLSSolver {
public:
    enum JointKind : int32_t {
        eJointHinge = 0,
        eJointBall = 2,
    };

    struct Bone {
        int32_t mParent = -1;
        int32_t mKind = eJointBall;
        // In the bone's bind frame; unit length.
        Vector3 mHingeAxis{0.0f, 1.0f, 0.0f};
        // Per axis (x, y, z) for a ball joint; a hinge uses the range of the
        // axis its own axis is closest to. Radians, relative to mBind.
        float mMin[3];
        float mMax[3];
        Transform mBind;
        Transform mLocal;
        Transform mWorld;

        Bone();
        // Sets the joint from a bone's stored constraints; a zero hinge axis
        // keeps the default.
        void SetHinge(const Vector3& axis);
        bool IsUnlimited() const;
        int HingeRange() const;
    };

    struct Chain {
        int32_t mFirst = 0;
        int32_t mEnd = 0;
        Vector3 mGoal;
        // The end bone, then its parents up to the first bone.
        std::vector<int32_t> mPath;
    };

    void Clear();
    // Appends a bone under `parent` (-1 for the root); its index.
    int AddBone(int parent);
    // A chain from `first` (an ancestor of `end`, or `end` itself) to `end`;
    // -1 when `first` is not above `end`.
    int AddChain(int first, int end);

    Bone& GetBone(int index) { return mBones[index]; }
    const Bone& GetBone(int index) const { return mBones[index]; }
    int GetBoneCount() const { return int(mBones.size()); }
    Chain& GetChain(int index) { return mChains[index]; }
    const Chain& GetChain(int index) const { return mChains[index]; }
    int GetChainCount() const { return int(mChains.size()); }

    // The world transforms of every bone from the local ones.
    void UpdateWorld();
    // Turns the chains' joints toward their goals. Every joint a chain turns
    // is first brought inside its limits. The number of iterations used (the
    // most any group used).
    int Solve(const DLSSolverSettings& settings);

    // The joint's rotation brought inside its limits.
    static Quaternion Constrain(const Bone& bone, const Quaternion& rotation, float softness);

private:
    struct Joint {
        int32_t mBone;
        int32_t mColumn;  // its first column
        int32_t mColumns; // 1 for a hinge, 3 for a ball joint
    };

    // The joints of the chains `first` .. `first + count - 1` of mMovable,
    // each once, with their columns.
    void CollectJoints(int first, int count);
    // One step of those chains damped by `damping`; the largest turn it made.
    float Step(int first, int count, float damping, const DLSSolverSettings& settings);
    // Iterates the group until met, stalled or out of iterations; the
    // iterations used.
    int SolveGroup(int first, int count, const DLSSolverSettings& settings);
    float Miss(const Chain& chain) const;
    void Turn(const Joint& joint, const float* step, const DLSSolverSettings& settings);

    std::vector<Bone> mBones;
    std::vector<Chain> mChains;
    // Kept for their capacity.
    std::vector<Chain*> mMovable; // grouped: chains sharing joints side by side
    std::vector<int32_t> mLabels;
    std::vector<Joint> mJoints;
    std::vector<int32_t> mJointOfBone;
    std::vector<float> mJacobian;
    std::vector<float> mSystem;
    std::vector<float> mError;
    std::vector<float> mStep;
    std::vector<Quaternion> mSaved;
    int mColumns = 0;
};
