// WalkAnimator: the looping idle, face idle and eye animations and the
// talking idle.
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

// Starts the animation on the agent and binds it to `controller`. A plain animation wins over a
// chore when both are there, and it returns null even after it was applied, so null is no sign of
// failure. Just the chore path has a ChoreInst to return. `routes` matters to the animation path
// alone, `chorePriority` to the chore path alone.
ChoreInst* WalkAnimator::Apply(const AnimOrChore& animation, const Ptr<PlaybackController>& controller,
                               int32_t chorePriority, uint32_t routes)
{
    Agent* agent = mpAgent.get();
    if (!agent)
        return nullptr;
    if (Animation* object = animation.mhAnim.GetObject()) {
        if (AnimationManager* manager = AnimationManager::FindOrCreate(mpAgent)) {
            manager->mpAgent = mpAgent;
            manager->ApplyAnimation(controller, Ptr<Animation>(object), routes);
        }
        return nullptr;
    }
    Chore* chore = animation.mhChore.GetObject();
    if (!chore)
        return nullptr;
    // The chore's "default" agent is mapped to this agent's name, so a chore written for no one in
    // particular plays on this one.
    Map<String, String> remap;
    remap[String("default")] = agent->GetName();
    return chore->CreatePlayback(chorePriority, &remap, controller, false);
}

// Shared by the idle, face idle and eye loops; each passes its own slot and controller, which are
// replaced together. While a controller exists, asking for the animation of the same name again
// leaves it running without a jump. Otherwise the old loop is ended before anything else is
// decided, so a hidden agent or an empty animation leaves the slot cleared and the controller
// null.
void WalkAnimator::SetLooping(AnimOrChore animation, AnimOrChore& slot, Ptr<PlaybackController>& controller,
                              const char* what, int32_t priority, int32_t chorePriority, bool randomStart)
{
    if (controller) {
        if (animation.CompareNames(slot))
            return;
        EndAndDrop(controller);
    }
    slot.Clear();
    Agent* agent = mpAgent.get();
    if (!agent || agent->IsHidden())
        return;
    // An animation that has a name but did not resolve is reported. One without a name is a plain
    // request for no loop and ends silently.
    if (animation.IsEmpty()) {
        if (!animation.GetName().empty())
            ConsolePrintf(0, nullptr, "WalkAnimation - Can't find %s animation '%s for agent %s'\n", what,
                          animation.GetName().c_str(), agent->GetName().c_str());
        return;
    }
    slot = animation;
    slot.Lock();
    controller = Ptr<PlaybackController>(PlaybackController::Create());
    if (!controller)
        return;
    controller->SetPriority(priority);
    controller->mFlags |= PlaybackController::eLooping;
    const float length = slot.GetLength();
    controller->SetLength(length);
    // Three ways to start. A forced start of 0 or more sets the exact time at normal speed, and a
    // negative one means none is forced. Equal ends of the scale range mean no variation: speed 1
    // from time 0, whatever the ends are. `randomStart` skips both of these.
    if (!randomStart && mIdleForceStart >= 0.0f) {
        controller->mTimeScale = 1.0f;
        controller->SetTime(mIdleForceStart);
    } else if (!randomStart && mIdleScaleRange.min == mIdleScaleRange.max) {
        controller->mTimeScale = 1.0f;
        controller->SetTime(0.0f);
    } else {
        // Varies speed and phase so that agents sharing a loop do not move in step. With the range
        // 0.85 to 1.15, r1 = 0.5 gives speed 1.0; with a length of 4 seconds, r2 = 0.25 starts at
        // 1 second.
        const float low = randomStart ? 0.85f : mIdleScaleRange.min;
        const float high = randomStart ? 1.15f : mIdleScaleRange.max;
        const float r1 = Fraction();
        const float r2 = Fraction();
        controller->mTimeScale = low + (high - low) * r1;
        controller->SetTime(length * r2);
    }
    Apply(slot, controller, chorePriority, AnimationManager::eRouteAll);
    controller->SetName(Symbol(slot.GetName()));
    controller->Play();
}

// Passes false for the random start, so this loop is the one that obeys mIdleForceStart and
// mIdleScaleRange.
void WalkAnimator::SetIdle(AnimOrChore animation)
{
    SetLooping(animation, mIdleAnimation, mpIdleController, "idle", sPriorities.mIdle, sPriorities.mIdle, false);
}

void WalkAnimator::SetFaceIdle(AnimOrChore animation)
{
    // Bit 1 of the mode bits changes the chore's priority alone; the controller keeps mFaceIdle
    // either way. Mode bits of 2, for example, leave bit 1 clear and give the chore mIdle.
    const int32_t chorePriority = (sPriorities.mModeBits & 1u) ? sPriorities.mFaceIdle : sPriorities.mIdle;
    SetLooping(animation, mFaceIdleAnimation, mpFaceIdleController, "face idle", sPriorities.mFaceIdle, chorePriority,
               true);
}

void WalkAnimator::SetEyes(AnimOrChore animation)
{
    // The reverse of the face idle: bit 2 picks the controller's priority, while the chore keeps
    // mEye.
    const int32_t priority = (sPriorities.mModeBits & 2u) ? sPriorities.mEye : sPriorities.mIdle;
    SetLooping(animation, mEyeAnimation, mpEyeController, "eye", priority, sPriorities.mEye, true);
}

float WalkAnimator::TalkingTransitionTime() const
{
    // Stays at 0.1 seconds when no preferences are loaded.
    float seconds = 0.1f;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue(kTransitionTime, seconds, 1);
    return seconds;
}

// Replaces the talking loop without ending or fading the old one. A caller that wants the old one
// faded must hold its own pointer before calling. An empty animation drops the controller and
// returns null, so callers must test the result.
Ptr<PlaybackController> WalkAnimator::StartTalkingIdle(const AnimOrChore& animation)
{
    mTalkIdleAnimation.Clear();
    if (animation.IsEmpty()) {
        mpTalkController.reset();
        return Ptr<PlaybackController>();
    }
    mTalkIdleAnimation = animation;
    mTalkIdleAnimation.Lock();
    mpTalkController = Ptr<PlaybackController>(PlaybackController::Create());
    if (!mpTalkController)
        return mpTalkController;
    mpTalkController->SetPriority(sPriorities.mTalk);
    mpTalkController->mFlags |= PlaybackController::eLooping;
    const float length = mTalkIdleAnimation.GetLength();
    mpTalkController->SetLength(length);
    // Starts without any weight; the callers raise the contribution and fade the loop in.
    mpTalkController->SetContribution(0.0f);
    const float r1 = Fraction();
    const float r2 = Fraction();
    mpTalkController->mTimeScale = 0.85f + (1.15f - 0.85f) * r1;
    mpTalkController->SetTime(length * r2);
    Apply(mTalkIdleAnimation, mpTalkController, sPriorities.mTalk, AnimationManager::eRouteAll);
    mpTalkController->SetName(Symbol(mTalkIdleAnimation.GetName()));
    mpTalkController->Play();
    return mpTalkController;
}

// Switching on while a talk controller exists changes nothing, so repeated calls do not restart
// the loop.
void WalkAnimator::SetTalking(bool talking)
{
    Agent* agent = mpAgent.get();
    if (!agent)
        return;
    const float transition = TalkingTransitionTime();
    if (talking) {
        if (mpTalkController)
            return;
        AnimOrChore animation;
        if (PropertySet* props = agent->GetAgentProps().GetObject())
            props->GetKeyValue(kTalkingIdle, animation, 1);
        if (Ptr<PlaybackController> started = StartTalkingIdle(animation)) {
            started->SetContribution(1.0f);
            started->FadeIn(transition, PlaybackController::eFadeLinear);
        }
        return;
    }
    // The local pointer keeps the controller alive through the fade call. Dropping the member
    // afterwards lets the next switch to talking start a fresh controller.
    if (Ptr<PlaybackController> talk = mpTalkController) {
        talk->FadeOut(transition, PlaybackController::eFadeLinear);
        mpTalkController.reset();
    }
}

void WalkAnimator::SetTalkingIdle(AnimOrChore animation)
{
    // Taken before StartTalkingIdle overwrites the member; otherwise there would be nothing left
    // to fade out.
    const Ptr<PlaybackController> previous = mpTalkController;
    Agent* agent = mpAgent.get();
    bool talking = false;
    if (PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr)
        props->GetKeyValue(kTalking, talking, 1);
    // While the agent is silent nothing is stored here, because SetTalking reads the animation
    // from the agent's properties when talk begins.
    if (!talking)
        return;
    // The controller is tested too, since mTalkIdleAnimation keeps its name after talking has
    // stopped.
    if (mpTalkController && animation.CompareNames(mTalkIdleAnimation))
        return;
    const Ptr<PlaybackController> started = StartTalkingIdle(animation);
    const float transition = TalkingTransitionTime();
    // Cross-fade: the old one out while the new one comes in.
    if (previous)
        previous->FadeOut(transition, PlaybackController::eFadeLinear);
    // Null for an empty animation: the old loop then fades out and nothing replaces it.
    if (started) {
        started->SetContribution(1.0f);
        started->FadeIn(transition, PlaybackController::eFadeLinear);
    }
}
