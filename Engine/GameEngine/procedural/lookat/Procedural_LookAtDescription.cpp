// The descriptions of the look-at, its value and its constraint; the value's
// sampling; the module file the look-at's keys come from.
#include <iterator>

#include "animation/playback/ChoreAgentInst.h"
#include "animvalues/ComputedValue.h"
#include "animvalues/pose/SkeletonPose.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperations.h"
#include "meta/UnitWeights.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "propertyset/PropertySet.h"
#include "scene/modules/AgentModules.h"
#include "shell/GameEngine.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

// A bone weight below this leaves the bone to the rest of the pose.
constexpr float kBoneWeightFloor = 0.00001f;

// Stands in for an operation that the look-at has no work for: it ignores its arguments and
// reports success, so the caller goes on.
MetaOpResult Succeed(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

// The kind alone decides the type, and ComputeValue makes the same choice when it casts its
// untyped output. The two tests must change together, or a record would be written with the wrong
// layout.
MetaClassDescription* Procedural_LookAt_Value::GetValueType()
{
    if (GetValueKind() == Procedural_LookAt::kKindNodeTransform)
        return ::GetMetaClassDescription<Transform>();
    return ::GetMetaClassDescription<SkeletonPose>();
}

// Fills one of two layouts: a single transform record for the node kind, or one bone of a skeleton
// pose for the other kinds. A null contribution means full weight in both.
void Procedural_LookAt_Value::ComputeValue(void* output, float, const float* contribution)
{
    // With no output or no look-at the call writes nothing, so the output keeps what it held.
    if (!output || !mpLookAt)
        return;
    if (GetValueKind() == Procedural_LookAt::kKindNodeTransform) {
        auto* record = static_cast<ComputedValue<Transform>*>(output);
        record->mValue = mpLookAt->Compute();
        // Takes no share of the blend: turns the node on top of the rest.
        record->mContribution = 0.0f;
        // Only the rotation carries the weight. A contribution of 0.4 gives mContribution 0 and
        // mRotationContribution 0.4, and a null pointer gives 1.
        record->mRotationContribution = contribution ? *contribution : 1.0f;
        return;
    }
    auto* pose = static_cast<SkeletonPose*>(output);
    // The bone is looked up by name only when the pose brings another skeleton than last time;
    // otherwise the stored index is used again. A null skeleton sets the index to -1, which the
    // range test below turns away.
    if (pose->mpSkeleton != mpSkeleton) {
        mpSkeleton = pose->mpSkeleton;
        mBoneIndex = mpSkeleton ? mpSkeleton->FindEntry(mBoneName) : -1;
    }
    // The weights are read by bone index, so the substitute for a null contribution is asked for
    // with the pose's own bone count.
    const float* weights = contribution ? contribution : GetUnitWeights(pose->mBoneCount);
    // The index is checked against this pose before it is used on the arrays. A weight equal to
    // the floor is also passed over, since the comparison is strict.
    if (mBoneIndex >= 0 && mBoneIndex < pose->mBoneCount && pose->mpTransforms && pose->mpContributions && weights &&
        weights[mBoneIndex] > kBoneWeightFloor) {
        // Only this bone's transform and weight are written; the entries of the other bones stay
        // as they came in.
        pose->mpTransforms[mBoneIndex] = mpLookAt->Compute();
        pose->mpContributions[mBoneIndex] = weights[mBoneIndex];
    }
    pose->mContributionState = SkeletonPose::eCoverage_Some;
}

MetaClassDescription* Procedural_LookAt_Value::GetMetaClassDescription()
{
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free template.
    return ::GetMetaClassDescription<Procedural_LookAt_Value>();
}

// A look-at value is made afresh by each play of its resource: it writes and
// reads no bytes.
MetaOpResult Procedural_LookAt_Value::MetaOperation_Serialize(void*, MetaClassDescription*, MetaMemberDescription*,
                                                              void*)
{
    return eMetaOp_Succeed;
}

MetaClassDescription* Procedural_LookAt_Value::DescribeMetaClass(MetaClassDescription* d)
{
    // The description is given the addresses of these two objects, so they are static and outlive
    // the call.
    static MetaMemberDescription sBase;
    static MetaOperationDescription sSerialize;
    d->mLifecycle = &AnimatedValueLifecycle<Procedural_LookAt_Value>::kTable;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &Procedural_LookAt_Value::MetaOperation_Serialize);
    d->AddMember(&sBase, "Baseclass_AnimatedValueInterface<Transform>", 0, eMetaMember_BaseClass,
                 &::GetMetaClassDescription<AnimatedValueInterface<Transform>>);
    return d;
}

MetaClassDescription* Procedural_LookAt::Constraint::DescribeMetaClass(MetaClassDescription* d)
{
    using C = Procedural_LookAt::Constraint;
    const MetaMemberRow members[] = {
        {"mMaxLeftRight", MetaMemberOffset(&C::mMaxLeftRight), 0, &::GetMetaClassDescription<float>},
        {"mMinLeftRight", MetaMemberOffset(&C::mMinLeftRight), 0, &::GetMetaClassDescription<float>},
        {"mMaxUp", MetaMemberOffset(&C::mMaxUp), 0, &::GetMetaClassDescription<float>},
        {"mMinUp", MetaMemberOffset(&C::mMinUp), 0, &::GetMetaClassDescription<float>},
        {"mLeftRightFixedOffsset", MetaMemberOffset(&C::mLeftRightFixedOffsset), 0, &::GetMetaClassDescription<float>},
        {"mUpDownFixedOffsset", MetaMemberOffset(&C::mUpDownFixedOffsset), 0, &::GetMetaClassDescription<float>},
    };
    // Sized from the row table, so a new row needs no second edit. The rows are local and end with
    // the call, while these entries are static and stay.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<C>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* Procedural_LookAt::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<Procedural_LookAt>();
}

// Reading and writing share this path. A read first empties the object, then the Animation part is
// streamed, then AdoptValue runs in both directions. A null object or stream fails before anything
// is touched.
MetaOpResult Procedural_LookAt::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                        void* pUserData)
{
    auto* lookAt = static_cast<Procedural_LookAt*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!lookAt || !stream)
        return eMetaOp_Fail;
    // The stored value replaces the one the constructor made.
    if (!stream->IsWriting()) {
        // mpValue is cleared along with the list, so it does not go on naming a value that the
        // list no longer holds.
        lookAt->ClearValues();
        lookAt->mpValue = nullptr;
    }
    // Called directly with Animation's own description, because the operation installed for this
    // class is this very function.
    const MetaOpResult result = Animation::MetaOperation_Serialize(
        static_cast<Animation*>(lookAt), ::GetMetaClassDescription<Animation>(), nullptr, pUserData);
    // Runs whatever the result was; the caller still gets the result of the Animation part.
    lookAt->AdoptValue();
    return result;
}

// The user data is the agent instance that the look-at is bound to. If either pointer is null
// nothing is bound, and the operation still reports success.
MetaOpResult Procedural_LookAt::MetaOperation_PlayOnAgent(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                          void* pUserData)
{
    auto* lookAt = static_cast<Procedural_LookAt*>(pObj);
    auto* inst = static_cast<ChoreAgentInst*>(pUserData);
    if (lookAt && inst)
        lookAt->Bind(*inst);
    return eMetaOp_Succeed;
}

MetaClassDescription* Procedural_LookAt::DescribeMetaClass(MetaClassDescription* d)
{
    using T = Procedural_LookAt;
    const MetaMemberRow members[] = {
        {"Baseclass_Animation", 0, eMetaMember_BaseClass, &::GetMetaClassDescription<Animation>},
        {"mHostNode", MetaMemberOffset(&T::mHostNode), 0, &::GetMetaClassDescription<String>},
        {"mTargetAgent", MetaMemberOffset(&T::mTargetAgent), 0, &::GetMetaClassDescription<String>},
        {"mTargetNode", MetaMemberOffset(&T::mTargetNode), 0, &::GetMetaClassDescription<String>},
        {"mTargetOffset", MetaMemberOffset(&T::mTargetOffset), 0, &::GetMetaClassDescription<Vector3>},
        {"mbUsePrivateNode", MetaMemberOffset(&T::mbUsePrivateNode), 0, &::GetMetaClassDescription<bool>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // Four entries for the four installs below, each with its own index; another operation needs a
    // larger array.
    static MetaOperationDescription sOperations[4];
    d->mLifecycle = &MetaLifecyclePolymorphic<T>::kTable;
    d->AddMembers(sMembers, members);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &T::MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpGetLength, &Animation::MetaOperation_GetLength);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpSetupChoreResource, &Succeed);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpPlayOnAgent, &T::MetaOperation_PlayOnAgent);
    return d;
}

// Gathers the default keys in a local property set and hands it to AgentModules to be written
// under the module's file name.
void Procedural_LookAt::CreateModuleProps()
{
    // Stays empty when no preferences are loaded, and the host key is then written with that empty
    // name.
    String host;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue(Symbol("Default LookAt Host Node"), host, 1);
    DCArray<Constraint> constraints;
    // The values are positional, so they depend on the order in which Constraint takes its six
    // floats. A reorder there would still compile and would change the limits.
    constraints.Add(Constraint{30.0f, -30.0f, 35.0f, -20.0f, 0.0f, 0.0f});
    PropertySet props;
    props.SetKeyValue(Symbol("Target Agent"), String(), true);
    props.SetKeyValue(Symbol("Target Agent Node"), String("LookHere"), true);
    props.SetKeyValue(Symbol("Target Agent Node Offset"), Vector3(0.0f, 0.0f, 0.0f), true);
    // The first true is the stored value; the second is the same last argument that the other
    // calls pass.
    props.SetKeyValue(Symbol("Use Private Node"), true, true);
    props.SetKeyValue(Symbol("Host Agent Node"), host, true);
    props.SetKeyValue(Symbol("Constraints"), constraints, true);
    AgentModules::WriteModuleProps(kModuleFileName, props);
}
