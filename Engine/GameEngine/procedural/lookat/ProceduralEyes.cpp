/*
 * Turns two eye bones, and more weakly a follower bone, toward the active camera. Bind stores the
 * agent, names the three values from the chore's properties and hands them to ordinary animation
 * playback. When a value is sampled, ComputeValue asks its owner's Compute for the turn and
 * weights it by the contribution. The direction is measured at the second eye for all three
 * values, so they share one rotation. The values reach their owner through a raw pointer, so they
 * must not be sampled once it is gone.
 */
#include "procedural/lookat/ProceduralEyes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "animation/chores/ChoreResource.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/ComputedValue.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperations.h"
#include "procedural/lookat/AnimationHeader.h"
#include "procedural/lookat/LookAtTarget.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "propertyset/PropertySet.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
constexpr float kDegreesPerRadian = 57.29578f;

// The fallback is in place before the read, whose result is not checked, so a null set or an
// absent key returns it.
String KeyOr(PropertySet* props, const char* key, const char* fallback)
{
    String name(fallback);
    if (props)
        props->GetKeyValue(Symbol(key), name, 1);
    return name;
}

MetaOpResult Succeed(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

void Procedural_Eyes_Value::ComputeValue(void* output, float, const float* contribution)
{
    auto* record = static_cast<ComputedValue<Transform>*>(output);
    if (!record)
        return;
    // A missing contribution counts as full weight.
    const float c = contribution ? *contribution : 1.0f;
    Quaternion q;
    // Compute sets q to the identity even when it fails, so the rotation written below is valid
    // either way.
    const bool turned = mpOwner && mpOwner->Compute(q);
    record->mValue.mRot = q;
    // The bone keeps its own translation: the pose record weights a bone's
    // translation with its rotation.
    if (Agent* host = mpOwner ? mpOwner->GetHostAgent() : nullptr)
        if (SkeletonInstance* skeleton = SkeletonInstance::Find(*host))
            if (SklNodeData* bone = skeleton->FindNodeData(mName))
                record->mValue.mTrans = bone->mLocal.mTrans;
    // The eyes reach full strength at a contribution of 0.1: c = 0.05 gives k = 0.5 and a weight
    // of 0.025, while c = 0.5 gives 0.5. A follower with factor 0.1 gets 0.05 at c = 0.5.
    const float k = mbSteep ? std::min(1.0f, 10.0f * c) : mWeightFactor;
    record->mContribution = 0.0f;
    record->mRotationContribution = turned ? c * k : 0.0f;
}

MetaClassDescription* Procedural_Eyes_Value::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<Procedural_Eyes_Value>();
}

MetaClassDescription* Procedural_Eyes_Value::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sBase;
    d->mLifecycle = &AnimatedValueLifecycle<Procedural_Eyes_Value>::kTable;
    d->AddMember(&sBase, "Baseclass_AnimatedValueInterface<Transform>", 0, eMetaMember_BaseClass,
                 &::GetMetaClassDescription<AnimatedValueInterface<Transform>>);
    return d;
}

ProceduralEyes::ProceduralEyes()
    : mMaxTurn(40.0f * kRadiansPerDegree), mMaxUp(35.0f * kRadiansPerDegree), mMaxDown(20.0f * kRadiansPerDegree)
{
    mLength = 1.0f;
    mpFirstEye = AddValue(true);
    mpSecondEye = AddValue(true);
    mpFollow = AddValue(false);
}

// The host agent is not copied. The values are made anew rather than shared, because each points
// back to the one owner whose limits and host it uses.
ProceduralEyes::ProceduralEyes(const ProceduralEyes& other)
    : Animation(), mFollowWeight(other.mFollowWeight), mMaxTurn(other.mMaxTurn), mMaxUp(other.mMaxUp),
      mMaxDown(other.mMaxDown)
{
    CopyAnimationHeader(*this, other);
    const Procedural_Eyes_Value* sources[] = {other.mpFirstEye, other.mpSecondEye, other.mpFollow};
    Procedural_Eyes_Value** targets[] = {&mpFirstEye, &mpSecondEye, &mpFollow};
    for (size_t i = 0; i < std::size(sources); ++i) {
        Procedural_Eyes_Value* value = AddValue(sources[i]->mbSteep);
        value->mName = sources[i]->mName;
        value->mWeightFactor = sources[i]->mWeightFactor;
        *targets[i] = value;
    }
}

// The list holds the value, while the returned raw pointer is a shortcut to it that is good only
// as long as the value stays in mValues.
Procedural_Eyes_Value* ProceduralEyes::AddValue(bool steep)
{
    auto* value = new Procedural_Eyes_Value;
    value->mbSteep = steep;
    value->mpOwner = this;
    value->SetValueKind(kKindNodeTransform);
    mValues.Add(Ptr<AnimationValueInterfaceBase>(value));
    return value;
}

void ProceduralEyes::SetHostAgent(Agent* agent)
{
    mpHostAgent = agent;
}

Agent* ProceduralEyes::GetHostAgent() const
{
    return mpHostAgent.get();
}

void ProceduralEyes::NameValues(PropertySet* props)
{
    mpFirstEye->mName = Symbol(KeyOr(props, kFirstEyeKey, kFirstEyeDefault));
    mpSecondEye->mName = Symbol(KeyOr(props, kSecondEyeKey, kSecondEyeDefault));
    mpFollow->mName = Symbol(KeyOr(props, kFollowKey, kFollowDefault));
}

// The names must be set before the base class operation runs, since it binds the values to bones
// by name. The follower's factor is also copied here, so a change to mFollowWeight takes effect at
// the next bind.
void ProceduralEyes::Bind(ChoreAgentInst& inst)
{
    mpHostAgent = inst.mpAgent.get();
    mpFollow->mWeightFactor = mFollowWeight;
    NameValues(inst.mpCurrentResource ? &inst.mpCurrentResource->mResourceProperties : nullptr);
    Animation::MetaOperation_PlayOnAgent(static_cast<Animation*>(this), ::GetMetaClassDescription<Animation>(), nullptr,
                                         &inst);
}

// Runs anew for each value sampled, with nothing cached. The second eye's name is the one looked
// up, so a missing second eye stops the first eye and the follower too.
bool ProceduralEyes::Compute(Quaternion& rotation)
{
    rotation = Quaternion();
    Agent* host = mpHostAgent.get();
    SkeletonInstance* skeleton = host ? SkeletonInstance::Find(*host) : nullptr;
    SklNodeData* reference = skeleton ? skeleton->FindNodeData(mpSecondEye->mName) : nullptr;
    if (!reference || !reference->mpNode)
        return false;
    // Without a camera node the world origin is the point looked at.
    Vector3 camera(0.0f, 0.0f, 0.0f);
    if (Agent* agent = look_at_target::FindCameraAgent())
        if (Node* node = agent->GetNode())
            camera = node->GetWorldTransform().mTrans;
    const Vector3 l = look_at_target::DirectionInRestFrame(*reference->mpNode, Quaternion(), camera);
    // Cosine of the angle from the z axis in the xz plane. With x and z both 0 it is NaN, the test
    // below fails and the yaw stays 0.
    const float d = l.z / std::sqrt(l.x * l.x + l.z * l.z);
    float yaw = 0.0f;
    if (d < 1.0f) {
        // The arc cosine has no sign, so l.x supplies it after the limit: by the default limits
        // (1, 0, 1) gives 45 degrees cut to 40, and (-1, 0, 1) gives -40.
        yaw = std::min(std::acos(d), mMaxTurn);
        if (l.x < 0.0f)
            yaw = -yaw;
    }
    float pitch = std::asin(l.y / l.Length());
    // A camera at the node itself gives no direction: no pitch.
    pitch = std::isnan(pitch) ? 0.0f : std::clamp(pitch, -mMaxDown, mMaxUp);
    // Angles are limited in radians here, but Rotation takes degrees.
    rotation = Procedural_LookAt::Rotation(yaw * kDegreesPerRadian, pitch * kDegreesPerRadian);
    return true;
}

MetaClassDescription* ProceduralEyes::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<ProceduralEyes>();
}

MetaOpResult ProceduralEyes::MetaOperation_PlayOnAgent(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                       void* pUserData)
{
    auto* eyes = static_cast<ProceduralEyes*>(pObj);
    auto* inst = static_cast<ChoreAgentInst*>(pUserData);
    if (eyes && inst)
        eyes->Bind(*inst);
    return eMetaOp_Succeed;
}

MetaClassDescription* ProceduralEyes::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"Baseclass_Animation", 0, eMetaMember_BaseClass, &::GetMetaClassDescription<Animation>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // One slot for each operation installed below; another operation needs a larger array.
    static MetaOperationDescription sOperations[4];
    d->mLifecycle = &MetaLifecyclePolymorphic<ProceduralEyes>::kTable;
    d->AddMembers(sMembers, members);
    // Nothing of the eyes is stored: their values are made by the constructor.
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &Succeed);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpGetLength, &Animation::MetaOperation_GetLength);
    // Setup has nothing to do, since the values are named at each bind.
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpSetupChoreResource, &Succeed);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpPlayOnAgent, &ProceduralEyes::MetaOperation_PlayOnAgent);
    return d;
}
