/*
 * Builds and tears down navigation cameras and takes in the settings that steer them.
 * AttachToAgent makes the object, hands it to the agent's node and calls SetAgent, which creates
 * the controller, registers the key callbacks, has them called with the current values and finally
 * applies the camera as an animation. Most setters just store a value or raise a flag; the
 * per-frame update acts on it later. SetAnimation resolves an animation or a chore into one played
 * animation plus raw pointers to its two values. Detaching runs first in SetAgent, so callbacks
 * and controller belong to one agent at a time.
 */
#include "navigation/cameras/NavCam.h"

#include <algorithm>
#include <cmath>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/playback/ChoreAgentInst.h"
#include "core/console/ConsoleBase.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "navigation/movers/Mover.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"

namespace {

// Used in two roles: the name of the constant this camera publishes, and the name looked up in the
// played camera animation. Both sides have to agree on it.
const Symbol kAbsoluteNode("absoluteNode");
const Symbol kFieldOfView("Field of View");

constexpr uint32_t kKindPlacement = 4;
constexpr uint32_t kKindProperty = 5;
constexpr uint32_t kFieldOfViewFlag = 0x80000;
constexpr int32_t kControllerPriority = -1000;

// A key value that would turn the easing or the trigger box into NaN.
bool TakeFinite(float& field, float value, const char* key)
{
    if (std::isfinite(value)) {
        field = value;
        return true;
    }
    // The refused value is dropped and the field keeps its previous number, which the line prints.
    ConsolePrintf(0, nullptr, "Warning, NavCam key \"%s\" is not a finite number; the camera keeps %g\n", key,
                  double(field));
    return false;
}

} // namespace

NavCam::NavCam()
{
    mpAbsoluteValue = new SingleValue<Transform>;
    mpAbsoluteValue->mName = kAbsoluteNode;
    mpAbsoluteValue->SetValueKind(kKindPlacement);
    mpFieldOfViewValue = new SingleContributionValue<float>;
    mpFieldOfViewValue->mName = kFieldOfView;
    mpFieldOfViewValue->SetValueKind(kKindProperty);
    mpFieldOfViewValue->mFlags |= kFieldOfViewFlag;
    // Stays 0 until SetAnimation finds a "Field of View" value in the played animation and raises
    // it to 1; ReleaseAnimation puts it back to 0.
    mpFieldOfViewValue->mContributionScale = 0.0f;
    // mValues holds the counted references; the two raw members are typed shortcuts to the same
    // objects and must not be deleted separately.
    mValues.Add(Ptr<AnimationValueInterfaceBase>(mpAbsoluteValue));
    mValues.Add(Ptr<AnimationValueInterfaceBase>(mpFieldOfViewValue));
    sNavCams.PushBack(this);
}

NavCam::~NavCam()
{
    // The animation goes first, while the agent and controller a chore instance was made with are
    // still set. An empty handle makes SetAnimation stop after the release, and a null agent makes
    // SetAgent stop after the detach.
    SetAnimation(AnimOrChore());
    SetAgent(Ptr<Agent>());
    sNavCams.Remove(this);
    ClearObjData();
}

void NavCam::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    // The camera module is required besides the one passed in, so an agent with just one of the
    // two gets nothing.
    if (!agent || !agent->GetNode() || !AgentModules::HasModule(agent, module) ||
        !AgentModules::HasModule(agent, AgentModules::GetHandle(AgentModules::eCamera)))
        return;
    if (!Mover::FindOrCreate(agent) || !AnimationManager::FindOrCreate(agent))
        return;
    MetaClassDescription* description = ::GetMetaClassDescription<NavCam>();
    auto* navCam = static_cast<NavCam*>(description->New());
    if (!navCam)
        return;
    // The node takes the object before SetAgent runs, so a refused one is deleted before it has
    // made a controller or registered a callback. It is deleted through the description that
    // created it.
    if (!agent->GetNode()->AddObjData<NavCam>(Symbol(), navCam)) {
        description->Delete(navCam);
        return;
    }
    navCam->SetAgent(agent);
}

NavCam* NavCam::Find(const Agent& agent)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<NavCam>(Symbol(), false) : nullptr;
}

void NavCam::DetachAgent()
{
    // Forgets which limits arrived, so the next agent's orbit offset waits for that agent's own
    // limits.
    mOrbitLimitFlags = 0;
    // The local reference keeps the controller alive through End() while the member is already
    // null, so code reached from End() finds no controller here.
    if (Ptr<PlaybackController> controller = mpNavController) {
        mpNavController.reset();
        controller->End();
    }
    // Has to come before mpAgent is released, because the property set is reached through the
    // agent.
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    mpAgent.reset();
    mpCamera = nullptr;
}

void NavCam::SetAgent(const Ptr<Agent>& agent)
{
    DetachAgent();
    mpAgent = agent;
    if (!agent)
        return;
    // Fetched before the callbacks run, since SetAnimation reads the camera's field of view.
    mpCamera = Camera::GetAgentCamera(*agent);

    Ptr<PlaybackController> controller(PlaybackController::Create());
    if (!controller)
        return;
    controller->SetName(Symbol(agent->GetName() + " - Internal NavCam controller"));
    controller->SetPriority(kControllerPriority);
    controller->SetLength(1.0f);
    controller->mFlags |= PlaybackController::eLooping;
    mpNavController = controller;
    // Starts from where the node stands now, so that applying the animation below does not begin
    // from an unset placement.
    if (Node* node = agent->GetNode())
        mpAbsoluteValue->SetValue(node->GetWorldTransform());
    if (mpAnimFieldOfViewValue && mpCamera)
        mpFieldOfViewValue->SetValue(mpCamera->GetFOV());

    // Registers first, then has the callbacks called with the values already in the set. The
    // controller exists by now because SetAnimationKey and SetAnimationTime use it. The orbit
    // offset may arrive before its limits, which SetOrbitOffset allows for.
    if (PropertySet* props = agent->GetAgentProps().GetObject()) {
        props->AddKeyCallback(Symbol("NavCam - Mode"), this, &NavCam::SetMode);
        props->AddKeyCallback(Symbol("NavCam - Home Position"), this, &NavCam::SetHomePos);
        props->AddKeyCallback(Symbol("NavCam - Trigger Horizontal Percentage"), this,
                              &NavCam::SetHorizontalTriggerPercentage);
        props->AddKeyCallback(Symbol("NavCam - Trigger Vertical Percentage"), this,
                              &NavCam::SetVerticalTriggerPercentage);
        props->AddKeyCallback(Symbol("NavCam - Target Agent"), this, &NavCam::SetTargetAgentName);
        props->AddKeyCallback(Symbol("NavCam - Target Agent Node"), this, &NavCam::SetTargetNodeName);
        props->AddKeyCallback(Symbol("NavCam - Target Offset"), this, &NavCam::SetTargetOffset);
        props->AddKeyCallback(Symbol("NavCam - Orbit Offset"), this, &NavCam::SetOrbitOffset);
        props->AddKeyCallback(Symbol("NavCam - Orbit Min"), this, &NavCam::SetOrbitMin);
        props->AddKeyCallback(Symbol("NavCam - Orbit Max"), this, &NavCam::SetOrbitMax);
        props->AddKeyCallback(Symbol("NavCam - Animation"), this, &NavCam::SetAnimationKey);
        props->AddKeyCallback(Symbol("NavCam - Animation Time"), this, &NavCam::SetAnimationTime);
        props->AddKeyCallback(Symbol("NavCam - Dampen"), this, &NavCam::SetDampen);
        props->AddKeyCallback(Symbol("NavCam - Interesting Agents"), this, &NavCam::SetInterestingAgents);
        props->AddKeyCallback(Symbol("NavCam - Reset on Activate"), this, &NavCam::SetResetOnActivate);
        props->AddKeyCallback(Symbol("NavCam - Orbit Relative"), this, &NavCam::SetOrbitRelative);
        props->AddKeyCallback(Symbol("NavCam - Dynamic Conversation Reference Agent"), this,
                              &NavCam::SetDynamicConversationRefAgent);
        props->AddKeyCallback(Symbol("NavCam - Dynamic Conversation Distance"), this,
                              &NavCam::SetDynamicConversationDistance);
        props->AddKeyCallback(Symbol("NavCam - Always Active"), this, &NavCam::SetAlwaysActive);
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    }
    if (AnimationManager* manager = AnimationManager::FindOrCreate(agent)) {
        manager->mpAgent = agent;
        manager->ApplyAnimation(mpNavController, Ptr<Animation>(this), AnimationManager::eRouteAll);
    }
}

void NavCam::ReleaseAnimation()
{
    // The kept framing time is recognised partly by the value's address, which a later animation
    // could reuse, so it is dropped explicitly.
    mbFramingKept = false;
    mpNavAnimation.reset();
    // Both point into the animation being let go, so they are cleared together with it.
    mpAnimTransformValue = nullptr;
    mpAnimFieldOfViewValue = nullptr;
    RemoveObjData<ChoreAgentInst>(Symbol());
    mpFieldOfViewValue->mContributionScale = 0.0f;
    mhNavCamAnim.Clear();
}

void NavCam::SetAnimation(const AnimOrChore& animation)
{
    ReleaseAnimation();
    mhNavCamAnim = animation;
    if (mhNavCamAnim.IsEmpty())
        return;
    mhNavCamAnim.Lock();

    Animation* played = nullptr;
    if (mhNavCamAnim.GetObjectDescription() == ::GetMetaClassDescription<Animation>()) {
        played = mhNavCamAnim.mhAnim.GetObject();
    } else if (Chore* chore = mhNavCamAnim.mhChore.GetObject(); chore && mpAgent) {
        // A chore can hold many agents; the part is picked by this camera agent's name. A negative
        // index means the chore has no such agent, and nothing is played.
        const int index = chore->FindAgent(mpAgent->GetName());
        if (index >= 0) {
            ChoreAgentInst* inst = chore->CreateAgentInst(chore->GetAgent(index), mpAgent, mpNavController.get());
            if (inst) {
                inst->SetController(mpNavController.get());
                // The instance is kept as object data under the empty name, where ReleaseAnimation
                // removes it. If it is not accepted, it is deleted here and nothing is played.
                if (AddObjData<ChoreAgentInst>(Symbol(), inst))
                    played = inst;
                else
                    ::GetMetaClassDescription<ChoreAgentInst>()->Delete(inst);
            }
        }
    }
    if (played) {
        mpNavAnimation = played;
        if (mpNavController)
            mpNavController->SetLength(played->mLength);
        mpAnimTransformValue = played->FindValue(kAbsoluteNode, ::GetMetaClassDescription<Transform>()).get();
        mpAnimFieldOfViewValue = played->FindValue(kFieldOfView, ::GetMetaClassDescription<float>()).get();
        // Without this value ComputeAnimationTransform returns false and FindBestFramingTime
        // returns 0, so the animated modes fall back to the home position.
        if (!mpAnimTransformValue)
            ConsolePrintf(0, nullptr,
                          "NavCam::SetAnimation:\"%s\" does not have absoulte position and rotations data!\n",
                          mhNavCamAnim.GetName().c_str());
        // The constant takes the camera's present field of view before its scale goes to 1, so the
        // easing starts from what is on screen.
        if (mpAnimFieldOfViewValue && mpCamera) {
            mpFieldOfViewValue->SetValue(mpCamera->GetFOV());
            mpFieldOfViewValue->mContributionScale = 1.0f;
        }
    }
    // Gets the next update past its early return even when the target sits inside the trigger box.
    mbMoving = true;
}

// False cancels a reset that is waiting. True leaves the flag set after the immediate update;
// PeriodicCall clears it after its own update.
void NavCam::Settle(bool reset)
{
    mbResetPending = reset;
    if (reset)
        UpdateCamera();
}

void NavCam::ResetAll()
{
    for (NavCam* navCam = sNavCams.GetHead(); navCam; navCam = List::Next(navCam))
        navCam->mbResetPending = true;
}

void NavCam::SetHorizontalTriggerPercentage(float value)
{
    TakeFinite(mHorizontalTriggerPercentage, value, "NavCam - Trigger Horizontal Percentage");
}

void NavCam::SetVerticalTriggerPercentage(float value)
{
    TakeFinite(mVerticalTriggerPercentage, value, "NavCam - Trigger Vertical Percentage");
}

void NavCam::SetDampen(float value)
{
    TakeFinite(mDampenValue, value, "NavCam - Dampen");
}

void NavCam::SetTargetAgentName(const String& name)
{
    mTargetAgentName = name;
    // The lookup waits for PeriodicCall, so changing agent and node names in one frame costs a
    // single search.
    mbTargetResolved = false;
}

void NavCam::SetTargetNodeName(const String& name)
{
    mTargetNodeName = name;
    mbTargetResolved = false;
}

Polar NavCam::ClampOrbit(const Polar& offset) const
{
    // Written so that limits in the wrong order give the lower one, not UB.
    auto clamp = [](float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); };
    // Example: with limits 5 and 2 in the wrong order, 3 becomes min(3, 2) = 2 and then max(5, 2)
    // = 5. A NaN component also ends up at the lower limit, because both comparisons with it are
    // false.
    return Polar(clamp(offset.mR, mOrbitMin.mR, mOrbitMax.mR), clamp(offset.mTheta, mOrbitMin.mTheta, mOrbitMax.mTheta),
                 clamp(offset.mPhi, mOrbitMin.mPhi, mOrbitMax.mPhi));
}

void NavCam::SetOrbitOffset(const Polar& offset)
{
    constexpr uint32_t kBoth = eOrbitMinReceived | eOrbitMaxReceived;
    // Until both limits have arrived the offset is only stored. Clamping against the initial
    // limits, both (1, 0, 0), would turn a distance of 3 into 1.
    if ((mOrbitLimitFlags & kBoth) == kBoth) {
        mOrbitPos = ClampOrbit(offset);
        mOrbitLimitFlags |= eOrbitPendingApplied;
    } else {
        mPendingOrbitPos = offset;
    }
}

void NavCam::SetOrbitMin(const Polar& limit)
{
    mOrbitMin = limit;
    // The waiting offset is not clamped here, as the other limit may still be missing;
    // ApplyPendingOrbitOffset does it.
    mOrbitLimitFlags |= eOrbitMinReceived;
}

void NavCam::SetOrbitMax(const Polar& limit)
{
    mOrbitMax = limit;
    mOrbitLimitFlags |= eOrbitMaxReceived;
}

void NavCam::ApplyPendingOrbitOffset()
{
    constexpr uint32_t kBoth = eOrbitMinReceived | eOrbitMaxReceived;
    // Runs once per attached agent: the flags reach 3 with both limits, become 7 below, and stay
    // so until DetachAgent zeroes them. An offset that SetOrbitOffset applied directly sets the
    // same bit, so an older stored one cannot overwrite it.
    if ((mOrbitLimitFlags & kBoth) != kBoth || (mOrbitLimitFlags & eOrbitPendingApplied))
        return;
    mOrbitPos = ClampOrbit(mPendingOrbitPos);
    mOrbitLimitFlags |= eOrbitPendingApplied;
}

void NavCam::SetAnimationTime(float time)
{
    // Stored even without a controller; UpdateCamera limits it to the animation's length in
    // eAnimation_Time.
    mAnimationTime = time;
    if (mpNavController)
        mpNavController->SetTime(time);
}

void NavCam::SetResetOnActivate(bool reset)
{
    mbResetOnActivate = reset;
    // Turning the key on also asks for a reset right away, and turning it off withdraws one that
    // is waiting.
    mbResetPending = reset;
}
