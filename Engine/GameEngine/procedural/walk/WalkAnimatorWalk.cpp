// WalkAnimator: the walk cycle (the forward animation) and the frame
// update that plays it at the speed the agent travels.
#include "procedural/walk/WalkAnimator.h"

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/playback/ChoreInst.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/ComputedValue.h"
#include "core/console/ConsoleBase.h"
#include "core/math/RandomNumbers.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/UnitWeights.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "procedural/walk/WalkAnimatorKeys.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include <algorithm>
#include <cmath>

using namespace walk_animator;

// Tells the listeners which animation is now the forward one, with a null pointer inside when
// there is none. They get the address of a local copy that lives just for this call, so a listener
// that wants to keep the animation must copy the Ptr.
void WalkAnimator::CallForwardCallbacks()
{
    // Ptr<Animation> has no description: the callbacks take it as it is.
    Ptr<Animation> forward = mpForwardAnim;
    mForwardAnimCallbacks.Call(&forward, nullptr);
}

// Swaps the walk cycle and prepares it at zero contribution without playing it; Update starts it
// once the agent moves. Asking for the same name while a controller exists returns early and calls
// no callbacks. A hidden agent or an empty animation leaves no forward animation, and the
// listeners are told so.
void WalkAnimator::SetForward(AnimOrChore animation)
{
    if (mpForwardController) {
        if (animation.CompareNames(mForwardAnimation))
            return;
        EndAndDrop(mpForwardController);
    }
    // The root value is a plain pointer got from the animation in mpForwardAnim, so the two are
    // dropped together and nothing samples through a value of the old animation.
    mForwardAnimation.Clear();
    mpForwardAnim.reset();
    mpForwardRootValue = nullptr;
    Agent* agent = mpAgent.get();
    if (!agent || agent->IsHidden()) {
        CallForwardCallbacks();
        return;
    }
    if (animation.IsEmpty()) {
        CallForwardCallbacks();
        if (!animation.GetName().empty())
            ConsolePrintf(0, nullptr, "WalkAnimation - Can't find forward animation '%s for agent %s'\n",
                          animation.GetName().c_str(), agent->GetName().c_str());
        return;
    }
    mForwardAnimation = animation;
    mForwardAnimation.Lock();
    mpForwardController = Ptr<PlaybackController>(PlaybackController::Create());
    if (!mpForwardController)
        return;
    mpForwardController->SetPriority(sPriorities.mForward);
    mpForwardController->mFlags |= PlaybackController::eLooping;
    mpForwardController->SetLength(mForwardAnimation.GetLength());
    ChoreInst* inst = Apply(mForwardAnimation, mpForwardController, sPriorities.mForward, kRouteAllButMover);
    // A plain animation is used as it is. A chore is searched for the part that plays on this
    // agent, under the same name that Apply put in place of "default".
    if (Animation* object = mForwardAnimation.mhAnim.GetObject())
        mpForwardAnim = Ptr<Animation>(object);
    else if (inst)
        mpForwardAnim = Ptr<Animation>(inst->FindAgentInstByName(agent->GetName()));
    if (Animation* forward = mpForwardAnim.get()) {
        mpForwardRootValue = forward->FindValue(kRelativeNode, GetMetaClassDescription<Transform>()).get();
        mpForwardController->SetContribution(0.0f);
        mpForwardController->SetName(Symbol(mForwardAnimation.GetName()));
    }
    CallForwardCallbacks();
}

// Reads the walk cycle's root movement at the controller's current time. The additive translation
// is turned by the sampled rotation before it is added: with no rotation, (0, 0, 1) and an
// additive (0, 0, 0.5) give (0, 0, 1.5). Both the root value and the controller must be set, which
// the callers check, and they raise the contribution to 1 first.
Vector3 WalkAnimator::SampleRootMotion()
{
    ComputedValue<Transform> sample;
    mpForwardRootValue->ComputeValue(&sample, mpForwardController->GetTime(), GetUnitWeights());
    return sample.mValue.mTrans + sample.mValue.mRot.Rotate(sample.mAdditiveValue.mTrans);
}

// Measures how fast the node moved since the last measured frame and steps the walk cycle to
// match. The early returns leave mPrevPos and mbNeedsRefresh as they were.
void WalkAnimator::Update()
{
    Agent* agent = mpAgent.get();
    Node* node = agent ? agent->GetNode() : nullptr;
    if (!node)
        return;
    const Scene* scene = agent->GetScene();
    const float sceneScale = scene ? scene->GetTimeScale() : 1.0f;
    if (sceneScale == 0.0f)
        return;
    const FrameTimer& timer = GameEngine::GetFrameTimer();
    const float dt = timer.GetTimeScale() * timer.GetFrameTime() * sceneScale;
    // No time, or no sensible time: nothing to measure a speed by.
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    const Transform& world = node->GetWorldTransform();
    // The difference is taken backwards and the negative factor turns it round, then it is rotated
    // into the agent's own axes. Moving from z = 0 to z = 0.1 in 0.05 seconds without rotation
    // gives -0.1 * -20 = 2 units per second along z.
    const Vector3 velocity = world.mRot.Conjugate().Rotate(mPrevPos - world.mTrans) * (-1.0f / dt);
    // With a refresh pending, mPrevPos is not compared against, so a jump in position does not
    // count as walking.
    const float speed = mbNeedsRefresh ? 0.0f : velocity.Length();

    if (PlaybackController* forward = mpForwardController.get()) {
        float contribution = forward->mContribution;
        if (speed > kStandingSpeed) {
            // Active but paused, because the time is stepped by hand below.
            forward->EnsurePlaying(true);
            forward->Pause();
            // Fades in by frame time: with a fade of 0.2 seconds and dt = 0.05, each frame adds
            // 0.25. Without blending or a positive fade time it goes straight to 1, which also
            // avoids a division by zero.
            if (contribution < 1.0f)
                contribution = (!mbBlendAnimations || !(mFadeInTime > 0.0f))
                                   ? 1.0f
                                   : std::min(1.0f, contribution + dt / mFadeInTime);
            float time = forward->GetTime() + dt;
            if (mpForwardRootValue) {
                // Full contribution is just for the sample; the faded value is set again after the
                // time step.
                forward->SetContribution(1.0f);
                const float zAnim = SampleRootMotion().z;
                // The agent's forward speed over the animation's own: 2 against 1.6 gives a rate
                // of 1.25, so a frame of 0.04 seconds advances the cycle by 0.05. Walking
                // backwards gives a negative rate and plays the cycle in reverse, unless the
                // minimum clamp lifts it.
                float rate = velocity.z / zAnim;
                if (mbUseForwardScaleMinClamp)
                    rate = std::max(rate, mForwardScaleMinClamp);
                // A root movement of zero makes the rate infinite or NaN. Such rates, and those
                // close to zero, keep the plain step of dt.
                if (std::isfinite(rate) && std::fabs(rate) > 0.001f && std::fabs(rate) < 1e30f)
                    time = forward->GetTime() + rate * dt;
            }
            forward->SetTime(time);
            forward->SetContribution(contribution);
        } else if (contribution > 0.0f && !mbNeedsRefresh) {
            // Standing still, the cycle holds its pose while its weight drains: a fade of 0.5
            // seconds at dt = 0.05 takes off 0.1 a frame.
            const float fall =
                (!mbBlendAnimations || !(mFadeOutTime > 0.0f)) ? 1.0f : std::min(1.0f, dt / mFadeOutTime);
            forward->SetContribution(std::max(0.0f, contribution - fall));
        } else {
            // Faded out, or a refresh is pending: rewind, so that the next walk begins at the
            // start of the cycle.
            forward->SetTime(0.0f);
            forward->Stop();
        }
    }
    // Done even without a forward controller, so a walk cycle set later has a recent position to
    // measure from.
    mbNeedsRefresh = false;
    mPrevPos = node->GetWorldTransform().mTrans;
}

// The velocity of the walk cycle at its current time, scaled by mWalkSpeedScale, or zero when
// there is no root value or controller. The controller is raised to full contribution and
// activated just for the sample, then its activity and contribution are put back.
Vector3 WalkAnimator::GetForwardAnimVelocity()
{
    PlaybackController* forward = mpForwardController.get();
    if (!mpForwardRootValue || !forward)
        return Vector3(0.0f, 0.0f, 0.0f);
    const float contribution = forward->mContribution;
    const bool wasActive = forward->IsActive();
    forward->SetContribution(1.0f);
    if (!wasActive)
        forward->EnsurePlaying(true);
    const Vector3 velocity = SampleRootMotion() * mWalkSpeedScale;
    if (!wasActive)
        forward->Stop();
    forward->SetContribution(contribution);
    return velocity;
}

// Switching on saves the controller's activity and contribution and raises it to full; switching
// off restores them. Calls must alternate, because a second switch on would save the raised state
// over the real one.
void WalkAnimator::SetPathMoving(bool on)
{
    PlaybackController* forward = mpForwardController.get();
    if (!forward)
        return;
    const bool needsRefresh = mbNeedsRefresh;
    if (on) {
        mbSavedForwardActive = forward->IsActive();
        mSavedForwardContribution = forward->mContribution;
        if (!mbSavedForwardActive)
            forward->EnsurePlaying(true);
        forward->SetContribution(1.0f);
    } else {
        if (!mbSavedForwardActive)
            forward->Stop();
        forward->SetContribution(mSavedForwardContribution);
    }
    // Put back last, so the flag leaves this method with the value it had on entry.
    mbNeedsRefresh = needsRefresh;
}
