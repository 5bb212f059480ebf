// The descriptions of both IK chore resources and their value, their chore
// play, length and reading operations, and the module files their keys come
// from.
#include <iterator>

#include "animation/resource/Animation.h"
#include "animvalues/AnimatedValueInterface.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "procedural/ik/IKAnimatedValue.h"
#include "procedural/ik/InverseKinematics.h"
#include "procedural/ik/InverseKinematicsAttach.h"
#include "propertyset/PropertySet.h"
#include "scene/modules/AgentModules.h"

namespace {

// An attach resource reports a fixed length of 1, whatever its settings are. Without a place to
// write the length the operation still succeeds.
MetaOpResult AttachLength(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (auto* length = static_cast<float*>(pUserData))
        *length = 1.0f;
    return eMetaOp_Succeed;
}

} // namespace

MetaClassDescription* IKAnimatedValue::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sBase;
    d->mLifecycle = &AnimatedValueLifecycle<IKAnimatedValue>::kTable;
    d->AddMember(&sBase, "Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
                 &::GetMetaClassDescription<AnimationValueInterfaceBase>);
    return d;
}

MetaClassDescription* InverseKinematicsBase::DescribeMetaClass(MetaClassDescription* d)
{
    // Only the derived modules are stored; the base adds nothing to a file.
    d->mFlags |= eMetaClass_NotSerialized;
    // The class has pure virtual methods and cannot be created by itself, hence the abstract
    // lifecycle table.
    d->mLifecycle = &MetaLifecycleAbstract<InverseKinematicsBase>::kTable;
    return d;
}

MetaClassDescription* InverseKinematics::GetMetaClassDescription()
{
    // The leading colons are needed: inside the class the plain name finds this method, which
    // hides the global template.
    return ::GetMetaClassDescription<InverseKinematics>();
}

// Runs the generic operation first and then renews the lock on the target animation, because
// reading may have put another handle into mhTargetAnimation. The direction is not checked, so a
// write relocks as well. The global qualifier on the generic call keeps this method from calling
// itself.
MetaOpResult InverseKinematics::MetaOperation_Serialize(void* pObj, MetaClassDescription* description,
                                                        MetaMemberDescription* context, void* pUserData)
{
    auto* ik = static_cast<InverseKinematics*>(pObj);
    if (!ik)
        return eMetaOp_Succeed;
    ::MetaOperation_Serialize(pObj, description, context, pUserData);
    ik->RelockTargetAnimation();
    return eMetaOp_Succeed;
}

MetaOpResult InverseKinematics::MetaOperation_GetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                        void* pUserData)
{
    auto* ik = static_cast<InverseKinematics*>(pObj);
    // A null object gives the same length of 1 that an attach resource reports.
    if (auto* length = static_cast<float*>(pUserData))
        *length = ik ? ik->GetLength() : 1.0f;
    return eMetaOp_Succeed;
}

MetaClassDescription* InverseKinematics::DescribeMetaClass(MetaClassDescription* d)
{
    using T = InverseKinematics;
    // The rows are a local array, valid only while AddMembers runs, whereas the member and
    // operation records below are statics that outlive the call.
    const MetaMemberRow members[] = {
        {"Baseclass_InverseKinematicsBase", 0, eMetaMember_BaseClass,
         &::GetMetaClassDescription<InverseKinematicsBase>},
        {"mhTargetAnimation", MetaMemberOffset(&T::mhTargetAnimation), 0,
         &::GetMetaClassDescription<Handle<Animation>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // The size has to match the installs below, each of which takes a record of its own.
    static MetaOperationDescription sOperations[3];
    d->mLifecycle = &MetaLifecyclePolymorphic<T>::kTable;
    d->AddMembers(sMembers, members);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &T::MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpGetLength, &T::MetaOperation_GetLength);
    // The play operation casts the raw object pointer straight to InverseKinematicsBase, so that
    // base has to lie at offset 0, as the first member row says.
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpPlayOnAgent,
                                   &InverseKinematicsBase::MetaOperation_PlayOnAgent);
    return d;
}

MetaClassDescription* InverseKinematicsAttach::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<InverseKinematicsAttach>();
}

MetaClassDescription* InverseKinematicsAttach::DescribeMetaClass(MetaClassDescription* d)
{
    using T = InverseKinematicsAttach;
    // Only the base is listed. The target node, chain length, attach agent and attach node have no
    // rows, since they come from the resource's property set at each bind.
    const MetaMemberRow members[] = {
        {"Baseclass_InverseKinematicsBase", 0, eMetaMember_BaseClass,
         &::GetMetaClassDescription<InverseKinematicsBase>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    static MetaOperationDescription sOperations[2];
    d->mLifecycle = &MetaLifecyclePolymorphic<T>::kTable;
    d->AddMembers(sMembers, members);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpGetLength, &AttachLength);
    // The same shared play operation as for InverseKinematics, with the same need for the base at
    // offset 0.
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpPlayOnAgent,
                                   &InverseKinematicsBase::MetaOperation_PlayOnAgent);
    return d;
}

void InverseKinematics::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(Symbol("Target Node"), Symbol("root"), true);
    // The explicit int32_t fixes the type the key is stored with, so it agrees with the chain
    // length setting.
    props.SetKeyValue(Symbol("Chain Length"), int32_t(1), true);
    props.SetKeyValue(Symbol("Match Rotation"), false, true);
    AgentModules::WriteModuleProps(kModuleFileName, props);
}

void InverseKinematicsAttach::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(Symbol("Target Node"), Symbol("root"), true);
    props.SetKeyValue(Symbol("Chain Length"), int32_t(1), true);
    // Wrapped in Symbol because kDefault is a plain character pointer, while both attach settings
    // are symbols. An untouched file thus means the own agent and its root node.
    props.SetKeyValue(Symbol("Attach Agent"), Symbol(kDefault), true);
    props.SetKeyValue(Symbol("Attach Node"), Symbol(kDefault), true);
    AgentModules::WriteModuleProps(kModuleFileName, props);
}
