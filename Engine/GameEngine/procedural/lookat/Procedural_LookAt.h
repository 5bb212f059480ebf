#pragma once

#include <cstdint>

#include "animation/resource/Animation.h"
#include "animvalues/AnimatedValueInterface.h"
#include "containers/DCArray.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MathTypeDescriptions.h"
#include "propertyset/KeyCallbackTarget.h"
#include "resource/Ptr.h"

class Agent;
class ChoreAgentInst;
class Node;
class PropertySet;
class Procedural_LookAt;
class Skeleton;
struct SklNodeData;

// The one value of a look-at: computes the turn every time the mixer samples
// it. Bound to a private node (a Transform of kind 3) or, without one, to the
// host bone inside the agent's skeleton pose (kind 8).
class Procedural_LookAt_Value : public AnimatedValueInterface<Transform> {
public:
    MetaClassDescription* GetValueType() override;
    void ComputeValue(void* output, float time, const float* contribution) override;
    MetaClassDescription* GetMetaClassDescription() override;

    static const char* GetMetaTypeName() { return "Procedural_LookAt_Value"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    Procedural_LookAt* mpLookAt = nullptr; // not counted
    Symbol mBoneName;
    const Skeleton* mpSkeleton = nullptr;
    int32_t mBoneIndex = -1;
};

// A chore resource that turns one node of its agent (the host node) toward a
// target: another agent, one of its nodes, or "cam", the camera of the first
// visible scene. The turn is a yaw and a pitch limited by a list of angle
// ranges (constraints) and mixed like any other animation, by priority and
// contribution. Configured by keys of the chore's resource property set
// ("module_procedual_look_at.prop" declares them). Main thread only.
class Procedural_LookAt : public Animation, public KeyCallbackTarget {
public:
    // A new constraint holds the engine's default limits, in degrees.
    struct Constraint {
        float mMaxLeftRight = 30.0f;
        float mMinLeftRight = -30.0f;
        float mMaxUp = 35.0f;
        float mMinUp = -20.0f;
        float mLeftRightFixedOffsset = 0.0f;
        float mUpDownFixedOffsset = 0.0f;

        static const char* GetMetaTypeName() { return "Procedural_LookAt::Constraint"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // The private node's name adds this to the host node's.
    static constexpr const char* kPrivateNodeSuffix = ":procedural look";
    static constexpr int kKindNodeTransform = 3;
    static constexpr int kKindSkeletonPose = 8;

    Procedural_LookAt();
    ~Procedural_LookAt() override;
    // A copy has the other's settings, constraints and a value of its own
    // configured as the other's; it starts unbound (no agent, no key
    // callbacks) and binds at its own play.
    Procedural_LookAt(const Procedural_LookAt& other);
    Procedural_LookAt& operator=(const Procedural_LookAt&) = delete;

    // Play on agent: follows the resource's keys and binds the value.
    void Bind(ChoreAgentInst& inst);
    void SetHostNode(String name);
    void InsertPrivateNode();
    SklNodeData* GetDrivenNode();
    // The turn of this frame: the rotation, at the driven node's rest position.
    Transform Compute();

    // Key setters.
    void SetUsePrivateNode(bool use) { mbUsePrivateNode = use; }
    void SetTargetAgent(String name);
    void SetTargetNode(String name)
    {
        mTargetNode = name;
        mTargetNodeName = Symbol(name);
    }
    void SetTargetOffset(Vector3 offset) { mTargetOffset = offset; }
    void SetConstraints(DCArray<Constraint> constraints);

    void SetForcedConstraint(int index) { mForcedConstraint = index; }
    int GetForcedConstraint() const { return mForcedConstraint; }
    const DCArray<Constraint>& GetConstraints() const { return mConstraints; }
    Procedural_LookAt_Value* GetValue() const { return mpValue; }
    Agent* GetHostAgent() const;
    PropertySet* GetProps() const { return mpProps.get(); }

    // The yaw and pitch (degrees) of a direction in the driven node's frame,
    // chosen and limited by the constraints (only `forced` when it is not -1),
    // fixed offsets added.
    static void ChooseAngles(const Vector3& direction, const DCArray<Constraint>& constraints, int forced, float& yaw,
                             float& pitch);
    // The rotation of a yaw and a pitch in degrees, as the head turns.
    static Quaternion Rotation(float yawDegrees, float pitchDegrees);
    // Writes "module_procedual_look_at.prop" with the keys and defaults.
    static void CreateModuleProps();
    // The file it writes.
    static constexpr const char* kModuleFileName = "module_procedual_look_at.prop";

    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectAddress() override { return this; }
    static const char* GetMetaTypeName() { return "Procedural_LookAt"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData);
    static MetaOpResult MetaOperation_PlayOnAgent(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData);

    Ptr<PropertySet> mpProps;
    WeakPointer<Agent> mpHostAgent;
    String mHostNode;
    String mTargetAgent;
    String mTargetNode;
    bool mbUsePrivateNode = true;
    Vector3 mTargetOffset;
    Quaternion mBaseRotation;
    int mForcedConstraint = -1;
    DCArray<Constraint> mConstraints;

private:
    // The value in mValues, made when there is none; pointed at this.
    void AdoptValue();
    void AddKeyCallbacks(PropertySet& props);

    Procedural_LookAt_Value* mpValue = nullptr; // in mValues
    // Names looked up every frame, hashed once.
    Symbol mHostName;
    Symbol mPrivateName;
    Symbol mTargetName;
    Symbol mTargetNodeName;
};
