// The chore agent instance's life: set-up, the chore controller's callbacks,
// the control curves each frame, attachments, and its description.

#include "animation/playback/ChoreAgentInst.h"

#include <iterator>

#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/playback/BoundCallbacks.h"
#include "animation/playback/ChoreInst.h"
#include "animation/playback/PlaybackLifecycle.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/ComputedValue.h"
#include "core/memory/SpareBlocks.h"
#include "meta/UnitWeights.h"
#include "propertyset/CountedMethod1.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/seams/ProceduralSeam.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

using InstCallback = Method1<ChoreAgentInst, PlaybackController, Ptr<ChoreAgentInst>>;

// A control curve's value at `time`: what it samples plus its additive part.
float SampleCurve(AnimationValueInterfaceBase& curve, float time)
{
    if (curve.GetValueType() != GetMetaClassDescription<float>())
        return 0.0f;
    ComputedValue<float> sample;
    curve.ComputeValue(&sample, time, GetUnitWeights());
    return sample.mValue + sample.mAdditiveValue;
}

// The value arrays' blocks of instances gone, taken by the next ones made:
// a chore played again finds its mixers' array without the heap.
using SpareValueBlocks = SpareBlocks<Ptr<AnimationValueInterfaceBase>, 16>;

} // namespace

uint32_t ChoreAgentInst::sNextCameraOwnerId = 0;

// Camera layers name their owner by a number; each instance gets its own.
// (1 to 0x7FFFFFFE: the scene's own layer has owner 0.)
ChoreAgentInst::ChoreAgentInst() : mCameraOwnerId(int32_t(sNextCameraOwnerId++ % 0x7FFFFFFEu + 1))
{
    SpareValueBlocks::Take(mValues.mpStorage, mValues.mCapacity);
}

ChoreAgentInst::~ChoreAgentInst()
{
    ClearEntries(mTimeEntries);
    ClearEntries(mContributionEntries);
    ClearEntries(mAdditiveEntries);
    while (ResourceGroupEntry* entry = mWeightEntries.GetHead()) {
        mWeightEntries.Remove(entry);
        TypeBlockPool<ResourceGroupEntry>::Delete(entry);
    }
    if (mpController)
        RemoveCallbacks(mpController.get());
    mpCurrentController = nullptr;
    mhSkeleton = nullptr;
    mpController = nullptr;
    mpAgent = nullptr;
    mpChoreAgent = nullptr;
    // Let go of before the hold: the last hold lets the chore remove curves
    // the contributions point at.
    ReleaseContributions();
    mChoreHold.Release();
    // What the animation's own end would do, here so that the block is kept.
    ClearValues();
    SpareValueBlocks::Keep(mValues.mpStorage, mValues.mCapacity);
}

void ChoreAgentInst::Init(const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent)
{
    mpChoreAgent = choreAgent;
    mpAgent = agent;
    mChoreHold.Hold(choreAgent ? choreAgent->GetChore() : nullptr);
    mAttachment = choreAgent ? choreAgent->mAttachment : ChoreAgent::Attachment();
    if (!agent)
        return;
    SetCameraLayer(true);
    if (SkeletonInstance* skeleton = SkeletonInstance::Find(*agent))
        mhSkeleton = skeleton->mhSkeleton.GetHandleObjectInfo();
}

void ChoreAgentInst::SetCameraLayer(bool add)
{
    Agent* agent = mpAgent.get();
    if (!add) {
        // By the name it was added under: the chore agent may be gone.
        if (mbCameraLayer && agent && agent->GetScene())
            agent->GetScene()->RemoveCameraLayer(mCameraLayerName, mCameraOwnerId);
        mbCameraLayer = false;
        return;
    }
    Chore* chore = mpChoreAgent ? mpChoreAgent->GetChore() : nullptr;
    if (!agent || !chore || !agent->GetScene() || !Camera::GetAgentCamera(*agent))
        return;
    mCameraLayerName = chore->mName;
    mbCameraLayer = true;
    agent->GetScene()->AddCameraLayer(mCameraLayerName, mCameraOwnerId);
}

void ChoreAgentInst::ReleaseContributions()
{
    for (const Ptr<AnimationValueInterfaceBase>& value : mValues)
        if (AnimationMixerBase* mixer = AnimationMixerBase::FromValue(value.get()))
            mixer->RemoveAllValues();
}

void ChoreAgentInst::SetCurrentResource(ChoreResource* resource, PlaybackController* subController)
{
    mpCurrentResource = resource;
    mpCurrentController = subController;
}

void ChoreAgentInst::AddEntry(SyncList& list, PlaybackController* subController, AnimationValueInterfaceBase* curve)
{
    SyncValue* entry = TypeBlockPool<SyncValue>::New();
    if (!entry)
        return;
    entry->mpController = subController;
    entry->mpCurve = curve;
    list.PushBack(entry);
}

void ChoreAgentInst::AddTimeEntry(PlaybackController* subController, AnimationValueInterfaceBase* curve)
{
    AddEntry(mTimeEntries, subController, curve);
}

void ChoreAgentInst::AddContributionEntry(PlaybackController* subController, AnimationValueInterfaceBase* curve)
{
    AddEntry(mContributionEntries, subController, curve);
}

void ChoreAgentInst::AddAdditiveEntry(PlaybackController* subController, AnimationValueInterfaceBase* curve)
{
    AddEntry(mAdditiveEntries, subController, curve);
}

void ChoreAgentInst::ClearEntries(SyncList& list)
{
    while (SyncValue* entry = list.GetHead()) {
        list.Remove(entry);
        TypeBlockPool<SyncValue>::Delete(entry);
    }
}

void ChoreAgentInst::RemoveCallbacks(PlaybackController* controller)
{
    DeleteBoundCallback(controller->mCompletionCallbacks, this, &ChoreAgentInst::OnControllerCompleted);
    DeleteBoundCallback(controller->mStateCallbacks, this, &ChoreAgentInst::ActivateResources);
}

void ChoreAgentInst::SetController(PlaybackController* controller)
{
    if (mpController)
        RemoveCallbacks(mpController.get());
    mpController = controller;
    if (!controller)
        return;
    controller->mCompletionCallbacks.Add(new InstCallback(this, &ChoreAgentInst::OnControllerCompleted));
    controller->mStateCallbacks.Add(new InstCallback(this, &ChoreAgentInst::ActivateResources));
    ApplyResourceCurves(controller->mSampleTime);
}

void ChoreAgentInst::Update()
{
    ApplyResourceCurves(mpController ? mpController->mSampleTime : 0.0f);
}

void ChoreAgentInst::ApplyResourceCurves(float choreTime)
{
    for (SyncValue* e = mTimeEntries.GetHead(); e; e = SyncList::Next(e))
        if (e->mpController && e->mpCurve)
            e->mpController->SetTime(e->mpController->GetLength() * SampleCurve(*e->mpCurve, choreTime));
    for (SyncValue* e = mContributionEntries.GetHead(); e; e = SyncList::Next(e))
        if (e->mpController && e->mpCurve)
            e->mpController->SetContribution(SampleCurve(*e->mpCurve, choreTime));
    for (SyncValue* e = mAdditiveEntries.GetHead(); e; e = SyncList::Next(e))
        if (e->mpController && e->mpCurve)
            e->mpController->SetAdditiveMix(1.0f - SampleCurve(*e->mpCurve, choreTime));
}

void ChoreAgentInst::ActivateResources(PlaybackController* controller)
{
    Agent* agent = mpAgent.get();
    if (!agent || !controller)
        return;
    // A chore that places the agent makes it jump: its walk animator must not
    // take the jump for walking.
    if (controller->IsActive() && FindValue(Symbol("absoluteNode")))
        ProceduralSeam::Get().WalkAnimatorMarkDirty(*agent);
    const ChoreAgent::Attachment& attachment = mAttachment;
    Node* node = agent->GetNode();
    if (!attachment.mbDoAttach || !node)
        return;
    if (!controller->IsActive()) {
        if (!attachment.mbLeaveAttachedWhenComplete)
            node->DetachFromParent(true);
        return;
    }
    if (attachment.mAttachTo.IsEqualNoCase("nothing")) {
        node->DetachFromParent(true);
        return;
    }
    const String target = mpChoreInst ? mpChoreInst->RemapAgentName(attachment.mAttachTo) : attachment.mAttachTo;
    Ptr<Agent> parentAgent = Agent::FindAgent(Symbol(target));
    if (!parentAgent || !parentAgent->GetNode())
        return;
    Node* parent = parentAgent->GetNode();
    if (!attachment.mAttachToNode.empty()) {
        if (SkeletonInstance* skeleton = SkeletonInstance::Find(*parentAgent))
            if (SklNodeData* bone = skeleton->FindNodeData(Symbol(attachment.mAttachToNode)))
                if (bone->mpNode)
                    parent = bone->mpNode.get();
    }
    if (attachment.mbAttachPreserveWorldPos) {
        node->AttachToParent(parent, true);
    } else {
        node->AttachToParent(parent, false);
        node->SetLocalPosition(attachment.mAttachPos);
        node->SetLocalRotation(attachment.mAttachQuat);
    }
}

void ChoreAgentInst::OnControllerCompleted(PlaybackController*)
{
    SetController(nullptr);
    SetCameraLayer(false);
    mpAgent = nullptr;
    ClearEntries(mTimeEntries);
    ClearEntries(mContributionEntries);
    ClearEntries(mAdditiveEntries);
    // The agent's manager lets go of the instance at this completion too, so
    // nothing samples the mixers any more; what they hold are the chore's
    // curves, which may be removed from now on.
    ReleaseContributions();
    mChoreHold.Release();
}

MetaClassDescription* ChoreAgentInst::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<ChoreAgentInst>();
}

MetaClassDescription* ChoreAgentInst::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"Baseclass_Animation", 0, eMetaMember_BaseClass, &::GetMetaClassDescription<Animation>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &PlaybackLifecycle<ChoreAgentInst>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}
