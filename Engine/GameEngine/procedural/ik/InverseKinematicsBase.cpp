/*
 * Ties an IK module to the skeleton instance of the agent a chore plays on and carries the solved
 * bones back into the pose through weighted values. The play operation enters Bind, which undoes
 * the previous binding, lets the derived class build its chain and values in OnAttach, plays the
 * values on the agent and joins the instance. From then on Update computes the target,
 * FetchSolution fills the values and ResetWeights silences them. Unbind retires the values instead
 * of deleting them, and AddJointValue takes them up again by bone name.
 */
#include "procedural/ik/InverseKinematicsBase.h"

#include "animation/chores/ChoreResource.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "procedural/ik/IKAnimatedValue.h"
#include "propertyset/PropertySet.h"
#include "scene/agents/Agent.h"

// Unbind first moves the live values to mRetired, so the one loop deletes them all. Virtual calls
// made from here no longer reach a derived class, so whatever its ClearBones override releases
// needs releasing in its own destructor.
InverseKinematicsBase::~InverseKinematicsBase()
{
    Unbind();
    for (IKAnimatedValue* value : mRetired)
        delete value;
}

IKAnimatedValue* InverseKinematicsBase::GetValue(int index) const
{
    if (index < 0 || index >= mValues.mValues.GetSize())
        return nullptr;
    // The cast relies on mValues holding nothing but IKAnimatedValue objects, as AddJointValue
    // adds them.
    return static_cast<IKAnimatedValue*>(mValues.mValues[index].get());
}

void InverseKinematicsBase::AddJointValue(SklNodeData& bone)
{
    if (!bone.mpNode)
        return;
    const Symbol name = bone.mpNode->mName;
    IKAnimatedValue* value = nullptr;
    for (size_t i = 0; i < mRetired.size(); ++i)
        if (mRetired[i]->mName == name) {
            value = mRetired[i];
            // Taken out of the retired list, so a second bone of the same name cannot get the same
            // value.
            mRetired.erase(mRetired.begin() + std::ptrdiff_t(i));
            break;
        }
    if (!value)
        value = new IKAnimatedValue(this, name);
    value->mTransform = Transform();
    // Without weight the value leaves the pose alone until FetchSolution has a result for it.
    value->mWeight = 0.0f;
    value->mpBone = &bone;
    mValues.mValues.Add(Ptr<AnimationValueInterfaceBase>(value));
}

IKSkeleton* InverseKinematicsBase::GetIKSkeleton()
{
    return mpSkeletonInstance ? mpSkeletonInstance->GetIKSkeleton() : nullptr;
}

void InverseKinematicsBase::Unbind()
{
    if (SkeletonInstance* instance = mpSkeletonInstance; instance && IsLinked(instance))
        instance->RemoveIKModule(mpController.get());
    Detach();
    for (int i = 0; i < GetValueCount(); ++i)
        if (IKAnimatedValue* value = GetValue(i)) {
            value->mWeight = 0.0f;
            // The raw pointers have to be saved before Clear empties the list that holds them.
            mRetired.push_back(value);
        }
    // The values are the module's, not the animation's to destroy.
    mValues.mValues.Clear();
}

void InverseKinematicsBase::Bind(ChoreAgentInst& inst)
{
    Unbind();
    Agent* agent = inst.mpAgent.get();
    SkeletonInstance* instance = agent ? SkeletonInstance::Find(*agent) : nullptr;
    if (!instance)
        return;
    mpSkeletonInstance = instance;
    mpController = inst.mpCurrentController;
    mpProps = inst.mpCurrentResource ? &inst.mpCurrentResource->mResourceProperties : nullptr;
    if (PropertySet* props = mpProps.get())
        props->RemoveAllCallbacks(this);
    mLastTime = 0.0f;
    // OnAttach comes before the play operation, which hands over mValues and so needs them filled.
    OnAttach();
    if (inst.mpCurrentController)
        Animation::MetaOperation_PlayOnAgent(&mValues, ::GetMetaClassDescription<Animation>(), nullptr, &inst);
    instance->AddIKModule(this);
}

void InverseKinematicsBase::Update(SkeletonInstance&)
{
    Compute();
    const PlaybackController* controller = mpController.get();
    if (!controller)
        return;
    // Restarted or wrapped: the solution starts again from the animated pose.
    if (mLastTime > controller->mSampleTime && mpChain)
        mpChain->MarkDirty();
    mLastTime = controller->mSampleTime;
}

void InverseKinematicsBase::FetchSolution(SkeletonInstance&, IKSkeleton& skeleton)
{
    for (int i = 0; i < GetValueCount(); ++i) {
        IKAnimatedValue* value = GetValue(i);
        Transform result;
        // A bone without a result keeps the weight it had, which is 0 after ResetWeights.
        if (!value || !skeleton.GetBoneResult(value->mName, result))
            continue;
        value->mTransform.mRot = result.mRot;
        value->mTransform.mTrans = value->mpBone ? value->mpBone->FromNodeTranslation(result.mTrans) : result.mTrans;
        value->mWeight = 1.0f;
    }
}

void InverseKinematicsBase::ClearValueWeights()
{
    for (int i = 0; i < GetValueCount(); ++i)
        if (IKAnimatedValue* value = GetValue(i))
            value->mWeight = 0.0f;
}

void InverseKinematicsBase::MarkJointNodes()
{
    for (int i = 0; i < GetValueCount(); ++i)
        if (IKAnimatedValue* value = GetValue(i); value && value->mpBone)
            value->mpBone->mNodeFlags |= SklNodeData::eNodeIK;
}

void InverseKinematicsBase::Detach()
{
    // ClearBones runs while the instance and the chain are still set, so an override can use both.
    ClearBones();
    if (PropertySet* props = mpProps.get())
        props->RemoveAllCallbacks(this);
    mpProps = nullptr;
    mpSkeletonInstance = nullptr;
    mpController = nullptr;
    // A chain nobody drives would still pull on the bones it shares.
    delete mpChain;
    mpChain = nullptr;
    // The values stay in mValues without a bone until the next Unbind retires them.
    for (int i = 0; i < GetValueCount(); ++i)
        if (IKAnimatedValue* value = GetValue(i))
            value->mpBone = nullptr;
}

MetaOpResult InverseKinematicsBase::MetaOperation_PlayOnAgent(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                              void* pUserData)
{
    auto* module = static_cast<InverseKinematicsBase*>(pObj);
    auto* inst = static_cast<ChoreAgentInst*>(pUserData);
    if (module && inst)
        module->Bind(*inst);
    return eMetaOp_Succeed;
}
