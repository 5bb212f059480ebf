#include "procedural/walk/WalkAnimator.h"

#include <algorithm>
#include <cmath>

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
#include "propertyset/KeyCallbackFunctions.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

const Symbol kIdle("Walk Animation - Idle");
const Symbol kFaceIdle("Walk Animation - Idle Face");
const Symbol kForward("Walk Animation - Forward");
const Symbol kEyes("Walk Animation - Eyes");
const Symbol kTalkingIdle("Talking Idle");
const Symbol kTalking("Talking");
const Symbol kBlend("Walk Animation - Blend Animations");
const Symbol kFadeIn("Walk Animation - Fade In Time");
const Symbol kFadeOut("Walk Animation - Fade Out Time");
const Symbol kAnimationSet("Walk Animation - Animation Set");
const Symbol kWalkBoxes("Walk Animator - Walk Boxes");
const Symbol kTurnDampen("Turn Dampen");
const Symbol kIdleScaleRange("Idle Scale Range");
const Symbol kIdleForceStart("Idle Force Start");
const Symbol kUseMinClamp("Use Forward Scale Min Clamp");
const Symbol kMinClamp("Forward Scale Min Clamp");
const Symbol kWalkSpeedScale("Walk Speed Scale");
const Symbol kLookAtTargetNodeName("Look-at Target Node Name");
const Symbol kLookAtTargetNodePosition("Look-at Target Node Position");
const Symbol kLookAtTargetNodeOffset("Look-at Target Node Offset");
const Symbol kShadowProperties("Shadow Properties");
const Symbol kEyeLookAtProperties("Eye Look-At Properties");
const Symbol kEyeLookAtPosition("Eye Look-At Position");
const Symbol kShadowOffset("Shadow Offset");
const Symbol kRuntimeVisible("Runtime: Visible");
const Symbol kRelativeNode("relativeNode");
const Symbol kTransitionTime("Talking Idle Transition Time");

// A draw of the engine's generator as a fraction from 0 to 1.
float Fraction()
{
    return float(RandomNumbers::Draw()) / float(RandomNumbers::kMax);
}

// Ends the controller (its callbacks run, it completes) and lets go of it.
void EndAndDrop(Ptr<PlaybackController>& controller)
{
    if (Ptr<PlaybackController> ended = controller) {
        controller.reset();
        ended->End();
    }
}

} // namespace

WalkAnimator::Priorities WalkAnimator::sPriorities;
WalkAnimator::List WalkAnimator::sAll;

void WalkAnimator::UseCurrentPriorities()
{
    sPriorities.mModeBits |= 3u;
}

void WalkAnimator::UsePrioritiesVer2()
{
    sPriorities.mModeBits |= 3u;
    sPriorities.mForward = -549;
    sPriorities.mEye = -548;
}

WalkAnimator::WalkAnimator()
{
    sAll.Insert(nullptr, this);
}

WalkAnimator::~WalkAnimator()
{
    sAll.Remove(this);
    StopControllers();
    Refresh(Ptr<Agent>());
    SetWalkBoxes(Handle<WalkBoxes>());
    mpForwardRootValue = nullptr;
    mpForwardController.reset();
    mpForwardAnim.reset();
    mIdleAnimation.Clear();
    mFaceIdleAnimation.Clear();
    mForwardAnimation.Clear();
    mEyeAnimation.Clear();
    mTalkIdleAnimation.Clear();
    mpIdleController.reset();
    mpFaceIdleController.reset();
    mpEyeController.reset();
    mpTalkController.reset();
    mpAgent.reset();
    mForwardAnimCallbacks.Clear();
}

void WalkAnimator::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<WalkAnimator>(agent, module);
}

WalkAnimator* WalkAnimator::Find(const Agent& agent)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<WalkAnimator>(Symbol(), false) : nullptr;
}

void WalkAnimator::UpdateAll(float)
{
    for (WalkAnimator* animator = sAll.GetHead(); animator;) {
        // An update may end controllers whose callbacks delete agents.
        WalkAnimator* next = List::Next(animator);
        animator->Update();
        animator = next;
    }
}

void WalkAnimator::Refresh(const Ptr<Agent>& agent)
{
    if (Agent* old = mpAgent.get())
        if (PropertySet* props = old->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    mpAgent = agent;
    if (!agent)
        return;
    if (PropertySet* props = agent->GetAgentProps().GetObject()) {
        props->AddKeyCallback(kIdle, this, &WalkAnimator::SetIdle);
        props->AddKeyCallback(kFaceIdle, this, &WalkAnimator::SetFaceIdle);
        props->AddKeyCallback(kForward, this, &WalkAnimator::SetForward);
        props->AddKeyCallback(kEyes, this, &WalkAnimator::SetEyes);
        props->AddKeyCallback(kTalkingIdle, this, &WalkAnimator::SetTalkingIdle);
        props->AddKeyCallback(kTalking, this, &WalkAnimator::SetTalking);
        props->AddKeyCallback(kBlend, this, &WalkAnimator::SetBlendAnimations);
        props->AddKeyCallback(kFadeIn, this, &WalkAnimator::SetFadeInTime);
        props->AddKeyCallback(kFadeOut, this, &WalkAnimator::SetFadeOutTime);
        props->AddKeyCallback(kAnimationSet, this, &WalkAnimator::SetAnimationSet);
        props->AddKeyCallback(kWalkBoxes, this, &WalkAnimator::SetWalkBoxes);
        props->AddKeyCallback(kTurnDampen, this, &WalkAnimator::SetTurnDampen);
        props->AddKeyCallback(kIdleScaleRange, this, &WalkAnimator::SetIdleScaleRange);
        props->AddKeyCallback(kIdleForceStart, this, &WalkAnimator::SetIdleForceStart);
        props->AddKeyCallback(kUseMinClamp, this, &WalkAnimator::SetUseForwardScaleMinClamp);
        props->AddKeyCallback(kMinClamp, this, &WalkAnimator::SetForwardScaleMinClamp);
        props->AddKeyCallback(kWalkSpeedScale, this, &WalkAnimator::SetWalkSpeedScale);
        props->AddKeyCallback(kLookAtTargetNodePosition, this, &WalkAnimator::SetLookAtTargetNodePosition);
        props->AddKeyCallback(kShadowProperties, this, &WalkAnimator::SetShadowProperties);
        props->AddKeyCallback(kEyeLookAtProperties, this, &WalkAnimator::SetEyeLookAtProperties);
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    }
    if (Node* node = agent->GetNode()) {
        const Transform& world = node->GetWorldTransform();
        mPrevPos = world.mTrans;
        mPrevQuat = world.mRot;
    }
}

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
    Map<String, String> remap;
    remap[String("default")] = agent->GetName();
    return chore->CreatePlayback(chorePriority, &remap, controller, false);
}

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
    if (!randomStart && mIdleForceStart >= 0.0f) {
        controller->mTimeScale = 1.0f;
        controller->SetTime(mIdleForceStart);
    } else if (!randomStart && mIdleScaleRange.min == mIdleScaleRange.max) {
        controller->mTimeScale = 1.0f;
        controller->SetTime(0.0f);
    } else {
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

void WalkAnimator::SetIdle(AnimOrChore animation)
{
    SetLooping(animation, mIdleAnimation, mpIdleController, "idle", sPriorities.mIdle, sPriorities.mIdle, false);
}

void WalkAnimator::SetFaceIdle(AnimOrChore animation)
{
    const int32_t chorePriority = (sPriorities.mModeBits & 1u) ? sPriorities.mFaceIdle : sPriorities.mIdle;
    SetLooping(animation, mFaceIdleAnimation, mpFaceIdleController, "face idle", sPriorities.mFaceIdle, chorePriority,
               true);
}

void WalkAnimator::SetEyes(AnimOrChore animation)
{
    const int32_t priority = (sPriorities.mModeBits & 2u) ? sPriorities.mEye : sPriorities.mIdle;
    SetLooping(animation, mEyeAnimation, mpEyeController, "eye", priority, sPriorities.mEye, true);
}

float WalkAnimator::TalkingTransitionTime() const
{
    float seconds = 0.1f;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue(kTransitionTime, seconds, 1);
    return seconds;
}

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
    if (Ptr<PlaybackController> talk = mpTalkController) {
        talk->FadeOut(transition, PlaybackController::eFadeLinear);
        mpTalkController.reset();
    }
}

void WalkAnimator::SetTalkingIdle(AnimOrChore animation)
{
    const Ptr<PlaybackController> previous = mpTalkController;
    Agent* agent = mpAgent.get();
    bool talking = false;
    if (PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr)
        props->GetKeyValue(kTalking, talking, 1);
    if (!talking)
        return;
    if (mpTalkController && animation.CompareNames(mTalkIdleAnimation))
        return;
    const Ptr<PlaybackController> started = StartTalkingIdle(animation);
    const float transition = TalkingTransitionTime();
    // Cross-fade: the old one out while the new one comes in.
    if (previous)
        previous->FadeOut(transition, PlaybackController::eFadeLinear);
    if (started) {
        started->SetContribution(1.0f);
        started->FadeIn(transition, PlaybackController::eFadeLinear);
    }
}

void WalkAnimator::CallForwardCallbacks()
{
    // Ptr<Animation> has no description: the callbacks take it as it is.
    Ptr<Animation> forward = mpForwardAnim;
    mForwardAnimCallbacks.Call(&forward, nullptr);
}

void WalkAnimator::SetForward(AnimOrChore animation)
{
    if (mpForwardController) {
        if (animation.CompareNames(mForwardAnimation))
            return;
        EndAndDrop(mpForwardController);
    }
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

void WalkAnimator::SetAnimationSet(Set<String> names)
{
    if (AnimationManager* manager = AnimationManager::FindOrCreate(mpAgent)) {
        manager->mpAgent = mpAgent;
        manager->mAnimationSet = names;
    }
}

void WalkAnimator::SetWalkBoxes(Handle<WalkBoxes> walkBoxes)
{
    if (mbWalkBoxesLocked)
        if (HandleObjectInfo* record = mhWalkBoxes.GetHandleObjectInfo())
            record->ModifyLockCount(-1);
    mbWalkBoxesLocked = false;
    mhWalkBoxes = walkBoxes;
    if (mhWalkBoxes.GetObject())
        if (HandleObjectInfo* record = mhWalkBoxes.GetHandleObjectInfo()) {
            record->ModifyLockCount(1);
            mbWalkBoxesLocked = true;
        }
}

void WalkAnimator::SetLookAtTargetNodePosition(Vector3 position)
{
    Agent* agent = mpAgent.get();
    SkeletonInstance* skeleton = agent ? SkeletonInstance::Find(*agent) : nullptr;
    Node* agentNode = agent ? agent->GetNode() : nullptr;
    if (!skeleton || !agentNode)
        return;
    String name("LookHere");
    if (PropertySet* props = agent->GetAgentProps().GetObject())
        props->GetKeyValue(kLookAtTargetNodeName, name, 1);
    SklExtraNode* extra = skeleton->FindOrAddExtraNode(Symbol(name), true);
    Node* node = extra ? extra->mpNode.get() : nullptr;
    if (!node)
        return;
    node->SetLocalPosition(position);
    node->AttachToParent(agentNode, false);
}

void WalkAnimator::SetEyeLookAtProperties(Handle<PropertySet> props)
{
    Agent* agent = mpAgent.get();
    Scene* scene = agent ? agent->GetScene() : nullptr;
    if (!scene || !props.GetObject())
        return;
    const String name = "obj_lookAt" + agent->GetName();
    if (Agent::FindAgent(Symbol(name)))
        return;
    Vector3 position(0.0f, 0.0f, 0.0f);
    if (PropertySet* own = agent->GetAgentProps().GetObject())
        own->GetKeyValue(kEyeLookAtPosition, position, 1);
    const Ptr<Agent> eye = scene->CreateAgent(name, props, position, Quaternion(), false);
    // The agent's set-up may have removed this one's.
    if (eye && eye->GetNode() && mpAgent && mpAgent->GetNode())
        eye->GetNode()->AttachToParent(mpAgent->GetNode(), false);
}

void WalkAnimator::SetShadowProperties(Handle<PropertySet> props)
{
    Agent* agent = mpAgent.get();
    Scene* scene = agent ? agent->GetScene() : nullptr;
    PropertySet* shadowProps = props.GetObject();
    if (!scene || !shadowProps)
        return;
    const String name = agent->GetName() + "_shadow";
    if (Agent::FindAgent(Symbol(name)))
        return;
    Vector3 offset(0.0f, 0.001f, 0.0f);
    shadowProps->GetKeyValue(kShadowOffset, offset, 1);
    const String owner = agent->GetName();
    const Ptr<Agent> shadow = scene->CreateAgent(name, props, offset, Quaternion(), false);
    if (!shadow || !shadow->GetNode() || !mpAgent || !mpAgent->GetNode())
        return;
    shadow->GetNode()->AttachToParent(mpAgent->GetNode(), false);
    PropertySet* ownerScene = scene->GetAgentSceneProps(owner).GetObject();
    PropertySet* shadowScene = scene->GetAgentSceneProps(name).GetObject();
    bool visible = true;
    if (ownerScene && shadowScene && ownerScene->GetKeyValue(kRuntimeVisible, visible, 1))
        shadowScene->SetKeyValue(kRuntimeVisible, visible, true);
}

Vector3 WalkAnimator::SampleRootMotion()
{
    ComputedValue<Transform> sample;
    mpForwardRootValue->ComputeValue(&sample, mpForwardController->GetTime(), GetUnitWeights());
    return sample.mValue.mTrans + sample.mValue.mRot.Rotate(sample.mAdditiveValue.mTrans);
}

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
    const Vector3 velocity = world.mRot.Conjugate().Rotate(mPrevPos - world.mTrans) * (-1.0f / dt);
    const float speed = mbNeedsRefresh ? 0.0f : velocity.Length();

    if (PlaybackController* forward = mpForwardController.get()) {
        float contribution = forward->mContribution;
        if (speed > kStandingSpeed) {
            forward->EnsurePlaying(true);
            forward->Pause();
            if (contribution < 1.0f)
                contribution = (!mbBlendAnimations || !(mFadeInTime > 0.0f))
                                   ? 1.0f
                                   : std::min(1.0f, contribution + dt / mFadeInTime);
            float time = forward->GetTime() + dt;
            if (mpForwardRootValue) {
                forward->SetContribution(1.0f);
                const float zAnim = SampleRootMotion().z;
                float rate = velocity.z / zAnim;
                if (mbUseForwardScaleMinClamp)
                    rate = std::max(rate, mForwardScaleMinClamp);
                if (std::isfinite(rate) && std::fabs(rate) > 0.001f && std::fabs(rate) < 1e30f)
                    time = forward->GetTime() + rate * dt;
            }
            forward->SetTime(time);
            forward->SetContribution(contribution);
        } else if (contribution > 0.0f && !mbNeedsRefresh) {
            const float fall =
                (!mbBlendAnimations || !(mFadeOutTime > 0.0f)) ? 1.0f : std::min(1.0f, dt / mFadeOutTime);
            forward->SetContribution(std::max(0.0f, contribution - fall));
        } else {
            forward->SetTime(0.0f);
            forward->Stop();
        }
    }
    mbNeedsRefresh = false;
    mPrevPos = node->GetWorldTransform().mTrans;
}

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
    mbNeedsRefresh = needsRefresh;
}

void WalkAnimator::OnAgentHiddenChanged(bool hidden)
{
    Agent* agent = mpAgent.get();
    if (!agent)
        return;
    if (const Ptr<Agent> shadow = Agent::FindAgent(Symbol(agent->GetName() + "_shadow")))
        shadow->SetHidden(hidden);
    if (hidden) {
        for (Ptr<PlaybackController>* c : {&mpEyeController, &mpIdleController, &mpFaceIdleController})
            if (*c)
                (*c)->Stop();
        return;
    }
    if (PropertySet* props = agent->GetAgentProps().GetObject())
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    for (Ptr<PlaybackController>* c : {&mpEyeController, &mpIdleController, &mpFaceIdleController})
        if (*c)
            (*c)->Play();
}

void WalkAnimator::StopControllers()
{
    EndAndDrop(mpEyeController);
    EndAndDrop(mpIdleController);
    EndAndDrop(mpFaceIdleController);
    EndAndDrop(mpForwardController);
    EndAndDrop(mpTalkController);
}

void WalkAnimator::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(kIdle, AnimOrChore(), true);
    props.SetKeyValue(kFaceIdle, AnimOrChore(), true);
    props.SetKeyValue(kForward, AnimOrChore(), true);
    props.SetKeyValue(kEyes, AnimOrChore(), true);
    props.SetKeyValue(kTalkingIdle, AnimOrChore(), true);
    props.SetKeyValue(kTalking, false, true);
    props.SetKeyValue(kBlend, true, true);
    props.SetKeyValue(kFadeIn, 0.1f, true);
    props.SetKeyValue(kFadeOut, 0.1f, true);
    props.SetKeyValue(kAnimationSet, Set<String>(), true);
    props.SetKeyValue(kLookAtTargetNodeName, String("LookHere"), true);
    props.SetKeyValue(kLookAtTargetNodePosition, Vector3(0.0f, 1.5f, 0.0f), true);
    props.SetKeyValue(kLookAtTargetNodeOffset, Vector3(0.0f, 0.0f, 0.0f), true);
    props.SetKeyValue(kWalkBoxes, Handle<WalkBoxes>(), true);
    props.SetKeyValue(kShadowProperties, Handle<PropertySet>(), true);
    props.SetKeyValue(kTurnDampen, 12.5f, true);
    props.SetKeyValue(kIdleScaleRange, TRange<float>{0.85f, 1.15f}, true);
    props.SetKeyValue(kIdleForceStart, -1.0f, true);
    props.SetKeyValue(kEyeLookAtProperties, Handle<PropertySet>(), true);
    props.SetKeyValue(kEyeLookAtPosition, Vector3(0.0f, 1.5f, 1.5f), true);
    props.SetKeyValue(kUseMinClamp, false, true);
    props.SetKeyValue(kMinClamp, 1.0f, true);
    props.SetKeyValue(kWalkSpeedScale, 1.0f, true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eWalkAnimator), props);
}

MetaOpResult WalkAnimator::MetaOperation_PreloadAtTime(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                       void* pUserData)
{
    const auto* animator = static_cast<const WalkAnimator*>(pObj);
    if (!animator)
        return eMetaOp_Succeed;
    const float time = pUserData ? *static_cast<const float*>(pUserData) : 0.0f;
    for (const AnimOrChore* animation :
         {&animator->mIdleAnimation, &animator->mFaceIdleAnimation, &animator->mForwardAnimation,
          &animator->mEyeAnimation, &animator->mTalkIdleAnimation}) {
        // The animation when one is set, else the chore.
        const HandleBase& wanted = animation->mhAnim.GetHandleObjectInfo()
                                       ? static_cast<const HandleBase&>(animation->mhAnim)
                                       : static_cast<const HandleBase&>(animation->mhChore);
        if (HandleObjectInfo* record = wanted.GetHandleObjectInfo())
            record->PreloadAsync(time);
    }
    return eMetaOp_Succeed;
}

MetaClassDescription* WalkAnimator::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sPrevPos, sPrevQuat, sIdleScaleRange, sIdleForceStart;
    static MetaOperationDescription sPreload;
    d->mLifecycle = &MetaLifecycle<WalkAnimator>::kTable;
    d->InstallSpecializedOperation(&sPreload, eMetaOpPreloadAtTime, &MetaOperation_PreloadAtTime);
    d->AddMember(&sPrevPos, "mPrevPos", MetaMemberOffset(&WalkAnimator::mPrevPos), 0,
                 &GetMetaClassDescription<Vector3>);
    d->AddMember(&sPrevQuat, "mPrevQuat", MetaMemberOffset(&WalkAnimator::mPrevQuat), 0,
                 &GetMetaClassDescription<Quaternion>);
    d->AddMember(&sIdleScaleRange, "mIdleScaleRange", MetaMemberOffset(&WalkAnimator::mIdleScaleRange), 0,
                 &GetMetaClassDescription<TRange<float>>);
    d->AddMember(&sIdleForceStart, "mIdleForceStart", MetaMemberOffset(&WalkAnimator::mIdleForceStart), 0,
                 &GetMetaClassDescription<float>);
    return d;
}
