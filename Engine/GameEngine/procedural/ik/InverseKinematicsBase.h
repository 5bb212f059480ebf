#pragma once

#include <vector>

#include "animation/resource/Animation.h"
#include "animation/skeleton/SkeletonIK.h"
#include "core/text/Symbol.h"
#include "propertyset/KeyCallbackTarget.h"
#include "resource/Ptr.h"

class ChoreAgentInst;
class IKAnimatedValue;
class PropertySet;
struct SklNodeData;

// What both IK chore resources share: bound to the skeleton instance of the
// agent a chore plays on, it holds one chain of the instance's IK skeleton
// and one IKAnimatedValue per bone of the chain, which carry the solution
// into the pose under the resource's controller. The settings are keys of
// the resource's property set, read at each bind. Main thread only.
class InverseKinematicsBase : public SkeletonIKModule, public KeyCallbackTarget {
public:
    static constexpr const char* kDefault = "default";

    InverseKinematicsBase() = default;
    ~InverseKinematicsBase() override;
    InverseKinematicsBase& operator=(const InverseKinematicsBase&) = delete;

    // The chain's target of this frame.
    virtual void Compute() = 0;
    // Forgets what the last rebuild found of the bones.
    virtual void ClearBones() {}
    // Follows the keys, takes their values and rebuilds.
    virtual void OnAttach() = 0;
    virtual MetaClassDescription* GetMetaClassDescription() = 0;
    virtual void* GetObjectAddress() { return this; }

    // The chore play operation: binds to the agent of the chore agent
    // instance with the resource it binds now.
    void Bind(ChoreAgentInst& inst);

    // The skeleton instance's IK pass.
    void MarkBones(SkeletonInstance&) override { MarkJointNodes(); }
    void Update(SkeletonInstance&) override;
    void FetchSolution(SkeletonInstance&, IKSkeleton& skeleton) override;
    void ResetWeights() override { ClearValueWeights(); }
    void Detach() override;

    void MarkJointNodes();
    void ClearValueWeights();

    SkeletonInstance* GetSkeletonInstance() const { return mpSkeletonInstance; }
    IKChain* GetChain() const { return mpChain; }
    PropertySet* GetProps() const { return mpProps.get(); }
    // The values, one per bone from the target bone up.
    const Animation& GetValues() const { return mValues; }
    int GetValueCount() const { return mValues.mValues.GetSize(); }
    IKAnimatedValue* GetValue(int index) const;

    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static const char* GetMetaTypeName() { return "InverseKinematicsBase"; }
    static MetaOpResult MetaOperation_PlayOnAgent(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData);

protected:
    // A copy takes nothing of the other's binding (skeleton instance, chain,
    // values, key callbacks): it binds at its own play.
    InverseKinematicsBase(const InverseKinematicsBase&) : SkeletonIKModule(), KeyCallbackTarget() {}

    // A value for the bone, in the values: a retired one of its name when
    // there is one.
    void AddJointValue(SklNodeData& bone);
    // The instance's IK skeleton; made on first use.
    IKSkeleton* GetIKSkeleton();
    // Takes the last binding apart: the module leaves the instance, its
    // values retire and its chain goes.
    void Unbind();

    Animation mValues;
    // Values of earlier bindings. The mixers of a chore instance that played
    // them may still hold them, so they live as long as the module.
    std::vector<IKAnimatedValue*> mRetired;
    SkeletonInstance* mpSkeletonInstance = nullptr; // cleared when detached
    Ptr<PropertySet> mpProps;
    IKChain* mpChain = nullptr; // owned
    float mLastTime = 0.0f;
};
