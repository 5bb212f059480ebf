/*
 * Mixes the placement values of an agent's animations and writes the outcome to its root node.
 * AddController and AddValue fill up to three mixers, and a controller's completion takes its
 * values out again. Update adds the relative mix to mCurrentTransform, pulls that toward the
 * absolute mix and lays the overlay mix over a copy, which goes to the node. mLastTransform keeps
 * what was written, so the next update can tell whether something else moved the node. UpdateAll
 * walks the global list and passes over movers that UpdateEarly has already handled.
 */
#include "navigation/movers/Mover.h"

#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/playback/BoundCallbacks.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/UnitWeights.h"
#include "propertyset/CountedMethod1.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

using Completion = Method1<Mover, PlaybackController, Ptr<Mover>>;

const Symbol kAbsoluteNode("absoluteNode");
const Symbol kRelativeNode("relativeNode");

// Squared distance below which the node still stands where the mover put it.
constexpr float kMovedDistanceSquared = 1e-8f;

// Rotation is compared exactly, translation with a tolerance: 1e-8 squared is a distance of
// 0.0001.
bool MovedFrom(const Transform& node, const Transform& written)
{
    const Quaternion& a = node.mRot;
    const Quaternion& b = written.mRot;
    if (a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w)
        return true;
    // Negated, so that a distance that is not a number counts as moved.
    return !((node.mTrans - written.mTrans).LengthSquared() < kMovedDistanceSquared);
}

// A record nothing contributed to: both weights 0, identity additive parts.
ComputedValue<Transform> Compute(AnimationMixerBase* mixer)
{
    ComputedValue<Transform> record;
    // Without a mixer the record stays as constructed, and Blend then gives its base back.
    if (mixer)
        mixer->ComputeValue(&record, 0.0f, nullptr);
    return record;
}

} // namespace

Mover::Mover()
{
    sMovers.Insert(nullptr, this);
}

Mover::~Mover()
{
    while (!mControllers.empty()) {
        // This local reference keeps the controller alive after the set lets go of it, while its
        // values and callbacks are removed. A callback left behind would call into a destroyed
        // mover.
        Ptr<PlaybackController> controller = *mControllers.begin();
        mControllers.erase(mControllers.begin());
        RemoveControllerValues(controller.get());
        while (DeleteBoundCallback<Mover>(controller->mCompletionCallbacks, this, &Mover::OnControllerCompleted)) {
        }
    }
    delete mpAbsoluteMixer;
    delete mpAbsoluteOverlayMixer;
    delete mpRelativeMixer;
    sMovers.Remove(this);
}

MetaClassDescription* Mover::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<Mover>::kTable;
    return description;
}

Mover* Mover::Find(const Agent& agent)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<Mover>(Symbol(), false) : nullptr;
}

Mover* Mover::FindOrCreate(const Ptr<Agent>& agent)
{
    Node* node = agent ? agent->GetNode() : nullptr;
    Mover* mover = node ? node->GetObjData<Mover>(Symbol(), true) : nullptr;
    if (mover)
        mover->SetAgent(agent);
    return mover;
}

void Mover::SetAgent(const Ptr<Agent>& agent)
{
    if (mpAgent != agent)
        mpAgent = agent;
}

void Mover::AddController(const Ptr<PlaybackController>& controller)
{
    // A second call for the same controller does nothing, so it never gets two completion
    // callbacks.
    if (!controller || mControllers.count(controller))
        return;
    mControllers.insert(controller);
    Callbacks& callbacks = controller->mCompletionCallbacks;
    // First in the list: the values leave the mix before anything else hears
    // of the completion.
    callbacks.Insert(callbacks.GetHead(), new Completion(Ptr<Mover>(this), &Mover::OnControllerCompleted));
}

// Takes the slot by reference to fill the member itself. The flags are applied only when the mixer
// is made; if that fails the slot stays null and the next value tries again.
AnimationMixerBase* Mover::MixerFor(AnimationMixerBase*& slot, const char* name, uint32_t flags)
{
    if (!slot) {
        slot = AnimationMixerBase::Create(GetMetaClassDescription<Transform>(), Symbol(name));
        if (slot)
            slot->mFlags |= flags;
    }
    return slot;
}

bool Mover::AddValue(PlaybackController* controller, AnimationValueInterfaceBase* value)
{
    if (!controller || !value || value->GetValueType() != GetMetaClassDescription<Transform>())
        return true;
    AnimationMixerBase* mixer = nullptr;
    if (value->mName == kAbsoluteNode) {
        // The overlay bit matters for "absoluteNode" only; a "relativeNode" value carrying it
        // still goes to the relative mixer.
        const bool overlay = (value->mFlags & kOverlayValue) != 0;
        mixer = overlay ? MixerFor(mpAbsoluteOverlayMixer, "absoluteNode", 0)
                        : MixerFor(mpAbsoluteMixer, "absoluteNode", 0);
    } else if (value->mName == kRelativeNode) {
        // A paused animation adds no velocity.
        mixer = MixerFor(mpRelativeMixer, "relativeNode", AnimationMixerBase::eMixerSkipPaused);
    }
    if (mixer)
        mixer->AddValue(controller, value, GetUnitWeights(), 1);
    return true;
}

// Asks every mixer made so far, because nothing records which of them the controller's values went
// to.
void Mover::RemoveControllerValues(PlaybackController* controller)
{
    for (AnimationMixerBase* mixer : {mpAbsoluteMixer, mpAbsoluteOverlayMixer, mpRelativeMixer})
        if (mixer)
            mixer->RemoveValue(controller);
}

void Mover::OnControllerCompleted(PlaybackController* controller)
{
    if (!controller)
        return;
    RemoveControllerValues(controller);
    // Deletes the callback running now: nothing of it is read afterwards.
    while (DeleteBoundCallback<Mover>(controller->mCompletionCallbacks, this, &Mover::OnControllerCompleted)) {
    }
    // Erased last: the set's reference may be the one keeping the controller alive for the steps
    // above.
    mControllers.erase(Ptr<PlaybackController>(controller));
}

void Mover::SetEnabled(bool enabled)
{
    mFlags = enabled ? (mFlags & ~uint32_t(eDisabled)) : (mFlags | eDisabled);
}

Transform Mover::Blend(const Transform& base, const ComputedValue<Transform>& record)
{
    Transform out = base;
    // A weight of 0.25 takes x from 2 toward 10 as far as 4; a weight of 0 leaves the base
    // untouched.
    if (record.mContribution != 0.0f)
        out.mTrans = base.mTrans + (record.mValue.mTrans - base.mTrans) * record.mContribution;
    if (record.mRotationContribution != 0.0f)
        Quaternion::Slerp(out.mRot, base.mRot, record.mValue.mRot, record.mRotationContribution);
    // Turned by the rotation blended so far, so this has to come before the additive rotation is
    // multiplied in.
    out.mTrans = out.mTrans + out.mRot.Rotate(record.mAdditiveValue.mTrans);
    out.mRot = out.mRot * record.mAdditiveValue.mRot;
    return out;
}

void Mover::Update(float delta)
{
    if (!IsEnabled())
        return;
    Agent* agent = mpAgent.get();
    Node* node = agent ? agent->GetNode() : nullptr;
    if (!node)
        return;
    // With a global scale of 0.5, an unscaled frame of 0.04 s arrives as a delta of 0.02 and gives
    // a step of 0.01 in a scene at scale 1.
    const Scene* scene = agent->GetScene();
    // The frame delta holds the global time scale already; it counts twice.
    const float step = GameEngine::GetFrameTimer().GetTimeScale() * delta * (scene ? scene->GetTimeScale() : 1.0f);
    // Frozen time leaves the node to the scripts.
    if (step == 0.0f)
        return;

    if (mpRelativeMixer) {
        const Transform velocity = Blend(Transform(), Compute(mpRelativeMixer));
        mCurrentTransform.mTrans =
            mCurrentTransform.mTrans + node->GetLocalTransform().mRot.Rotate(velocity.mTrans) * step;
    }
    const ComputedValue<Transform> absolute = Compute(mpAbsoluteMixer);
    // Moved from outside: this frame's relative motion is dropped with the
    // old transform.
    if (MovedFrom(node->GetLocalTransform(), mLastTransform))
        mCurrentTransform = node->GetLocalTransform();
    // The result is stored, so a weight of 0.5 halves the gap to a fixed value on each update,
    // from 8 to 4 to 2. A weight of 1 replaces the accumulated transform.
    mCurrentTransform = Blend(mCurrentTransform, absolute);
    // Overlays sit on top every frame without accumulating.
    const Transform placed = Blend(mCurrentTransform, Compute(mpAbsoluteOverlayMixer));

    node->SetLocalRotation(placed.mRot);
    node->SetLocalPosition(placed.mTrans);
    // The overlaid transform is remembered, not mCurrentTransform: the node holds the former, and
    // comparing with the latter would take an overlay for a move from outside.
    mLastTransform = placed;
}

void Mover::UpdateEarly(float delta)
{
    // Further early calls do nothing until UpdateAll clears the flag.
    if (mbUpdatedEarly)
        return;
    Update(delta);
    mbUpdatedEarly = true;
}

void Mover::UpdateAll(float delta)
{
    for (Mover* mover = sMovers.GetHead(); mover;) {
        // Fetched before the update, so the walk can go on if this mover leaves the list
        // meanwhile.
        Mover* next = List::Next(mover);
        if (mover->mbUpdatedEarly)
            mover->mbUpdatedEarly = false;
        else
            mover->Update(delta);
        mover = next;
    }
}
