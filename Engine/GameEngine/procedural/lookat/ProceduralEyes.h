#pragma once

#include "animation/resource/Animation.h"
#include "animvalues/AnimatedValueInterface.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MathTypeDescriptions.h"

class Agent;
class ChoreAgentInst;
class PropertySet;
class ProceduralEyes;

// One of the three values of procedural eyes: the eye turn, at a weight that
// follows the contribution steeply (the eyes) or by a fixed factor (the
// follower). Bound to the bone its name names.
class Procedural_Eyes_Value : public AnimatedValueInterface<Transform> {
public:
    void ComputeValue(void* output, float time, const float* contribution) override;
    MetaClassDescription* GetMetaClassDescription() override;

    static const char* GetMetaTypeName() { return "Procedural_Eyes_Value"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    bool mbSteep = true;
    float mWeightFactor = 1.0f;
    ProceduralEyes* mpOwner = nullptr; // not counted
};

// A chore resource that turns its agent's eyes toward the camera of the first
// visible scene, within fixed limits. Its three values (two eyes and a
// follower at a tenth of the strength) are named after bones given by keys of
// the chore's resource property set, read at each bind:
//   "Eyes - First Eye Node"   default "Eye_L"
//   "Eyes - Second Eye Node"  default "Eye_R"; also the node the direction
//                             to the camera is measured from
//   "Eyes - Follow Node"      default "Head"
// Without that node (no skeleton, or no bone of the name) the eyes give the
// identity at weight 0. Main thread only.
class ProceduralEyes : public Animation {
public:
    static constexpr const char* kFirstEyeKey = "Eyes - First Eye Node";
    static constexpr const char* kSecondEyeKey = "Eyes - Second Eye Node";
    static constexpr const char* kFollowKey = "Eyes - Follow Node";
    static constexpr const char* kFirstEyeDefault = "Eye_L";
    static constexpr const char* kSecondEyeDefault = "Eye_R";
    static constexpr const char* kFollowDefault = "Head";
    static constexpr int kKindNodeTransform = 3;

    ProceduralEyes();
    // A copy has the other's limits and three values of its own named and
    // weighted as the other's; it starts unbound and binds at its own play.
    ProceduralEyes(const ProceduralEyes& other);
    ProceduralEyes& operator=(const ProceduralEyes&) = delete;

    // Play on agent: names the values from the resource's keys and binds them
    // as any animation's.
    void Bind(ChoreAgentInst& inst);
    // Names the three values from `props` (the defaults where it has no key).
    void NameValues(PropertySet* props);
    // The eye turn of this frame; false (with the identity) without a host
    // or a reference node.
    bool Compute(Quaternion& rotation);
    void SetHostAgent(Agent* agent);
    Agent* GetHostAgent() const;

    Procedural_Eyes_Value* GetFirstEye() const { return mpFirstEye; }
    Procedural_Eyes_Value* GetSecondEye() const { return mpSecondEye; }
    Procedural_Eyes_Value* GetFollow() const { return mpFollow; }

    MetaClassDescription* GetMetaClassDescription() override;
    static const char* GetMetaTypeName() { return "ProceduralEyes"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_PlayOnAgent(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData);

    WeakPointer<Agent> mpHostAgent;
    float mFollowWeight = 0.1f;
    float mMaxTurn;
    float mMaxUp;
    float mMaxDown;

private:
    Procedural_Eyes_Value* AddValue(bool steep);

    Procedural_Eyes_Value* mpFirstEye = nullptr;  // in mValues
    Procedural_Eyes_Value* mpSecondEye = nullptr; // in mValues
    Procedural_Eyes_Value* mpFollow = nullptr;    // in mValues
};
