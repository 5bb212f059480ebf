#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "procedural/ik/InverseKinematicsBase.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"

class AnimationValueInterfaceBase;

// An IK chore resource whose target is the pose a target animation gives the
// target bone at the controller's time, in the space of the skeleton
// instance's root node. Keys: "Target Node" (Symbol), "Chain Length" (int),
// "Match Rotation" (bool): the end bone then also takes the target's
// rotation.
class InverseKinematics : public InverseKinematicsBase {
public:
    struct BoneEntry {
        Ptr<AnimationValueInterfaceBase> mpValue; // the target animation's, or null
        SklNodeData* mpBone = nullptr;
        Quaternion mRestRot;
        Vector3 mRestPos;
    };

    static constexpr const char* kModuleFileName = "module_inversekinematics.prop";

    InverseKinematics() = default;
    // The settings, the target animation (shared and locked again) and the
    // bone records; the binding stays the other's.
    InverseKinematics(const InverseKinematics& other);
    ~InverseKinematics() override;

    void Compute() override;
    void ClearBones() override { mBones.Clear(); }
    void OnAttach() override;
    void Rebuild();

    // Locks the new animation and unlocks the old one.
    void SetTargetAnimation(const Handle<Animation>& animation);
    // A loaded handle keeps its lock: called after reading.
    void RelockTargetAnimation() { mTargetLock = mhTargetAnimation; }
    float GetLength();

    // Key setters: the fields only; the chain follows at the next bind.
    void SetTargetNode(Symbol name) { mTargetNode = name; }
    void SetChainLength(int length) { mChainLength = length; }
    void SetMatchRotation(bool match) { mbMatchRotation = match; }

    const DCArray<BoneEntry>& GetBones() const { return mBones; }

    // Writes "module_inversekinematics.prop" with the keys and defaults.
    static void CreateModuleProps();

    MetaClassDescription* GetMetaClassDescription() override;
    static const char* GetMetaTypeName() { return "InverseKinematics"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData);
    static MetaOpResult MetaOperation_GetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData);

    Handle<Animation> mhTargetAnimation;
    Symbol mTargetNode{"root"};
    int32_t mChainLength = 1;
    bool mbMatchRotation = false;

private:
    HandleLock<Animation> mTargetLock;
    DCArray<BoneEntry> mBones;
};
