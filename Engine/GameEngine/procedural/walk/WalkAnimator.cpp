// WalkAnimator: the list of walk animators, binding to an agent and its
// keys, the module's schema and description; the idles, the walk cycle and
// the attachments are in WalkAnimator{Idles,Walk,Attachments}.cpp.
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
#include "procedural/walk/WalkAnimatorKeys.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

using namespace walk_animator;

// Ties each animator to one agent through that agent's property set and keeps the live animators
// in a list. Refresh drops the old agent's callbacks, registers a handler for each key it follows,
// then fires the handlers so that the current values reach the members and controllers. After that
// UpdateAll drives the per-frame work, while key changes arrive through the handlers.
// CreateModuleProps writes the defaults for those keys and for a few more, such as the look-at
// node's name, that handlers read when they run. The destructor undoes the binding, so its order
// matters.
WalkAnimator::Priorities WalkAnimator::sPriorities;
WalkAnimator::List WalkAnimator::sAll;

void WalkAnimator::UseCurrentPriorities()
{
    // Sets bits 0 and 1 and leaves the numbers alone: after UsePrioritiesVer2 the forward and eye
    // priorities stay at -549 and -548.
    sPriorities.mModeBits |= 3u;
}

void WalkAnimator::UsePrioritiesVer2()
{
    sPriorities.mModeBits |= 3u;
    // Both values rise by 50 from their defaults, -599 to -549 and -598 to -548, so the eyes still
    // play one step above the walk cycle.
    sPriorities.mForward = -549;
    sPriorities.mEye = -548;
}

WalkAnimator::WalkAnimator()
{
    // With no position given the animator goes to the end, which keeps the list in creation order;
    // UpdateAll walks it from the head.
    sAll.Insert(nullptr, this);
}

WalkAnimator::~WalkAnimator()
{
    // Leaving the list comes first, so UpdateAll cannot reach an animator that is already being
    // taken apart.
    sAll.Remove(this);
    StopControllers();
    // Binding to no agent removes this object's callbacks from the old agent's property set, which
    // would otherwise go on calling a deleted object. It needs mpAgent, so it must run before that
    // pointer is reset.
    Refresh(Ptr<Agent>());
    // An empty handle releases the lock count that SetWalkBoxes took on the current walk boxes.
    SetWalkBoxes(Handle<WalkBoxes>());
    // This raw pointer points into mpForwardAnim, so it is cleared before the animation is let go.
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
    // The old property set is reachable only through the old agent, so this happens before mpAgent
    // changes. Binding again to the same agent also passes here, so its handlers are not
    // registered twice.
    if (Agent* old = mpAgent.get())
        if (PropertySet* props = old->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    // Set before the callbacks fire, because handlers such as SetShadowProperties and
    // SetAnimationSet work on mpAgent.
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
        // Must follow the registrations above, since it calls what they registered. Handlers can
        // do real work here, including creating the shadow and eye look-at agents.
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    }
    // Starts from the node's present place, so that the distance from a former agent, or from the
    // initial position, is not taken for travel.
    if (Node* node = agent->GetNode()) {
        const Transform& world = node->GetWorldTransform();
        mPrevPos = world.mTrans;
        mPrevQuat = world.mRot;
    }
}

void WalkAnimator::OnAgentHiddenChanged(bool hidden)
{
    Agent* agent = mpAgent.get();
    if (!agent)
        return;
    // The shadow is found by the name SetShadowProperties gives it: for an agent "guard" that is
    // "guard_shadow". Without one this step does nothing.
    if (const Ptr<Agent> shadow = Agent::FindAgent(Symbol(agent->GetName() + "_shadow")))
        shadow->SetHidden(hidden);
    // Only the three looping slots are stopped, and their pointers are kept so that the same
    // controllers can play again. The forward and talk controllers are not touched.
    if (hidden) {
        for (Ptr<PlaybackController>* c : {&mpEyeController, &mpIdleController, &mpFaceIdleController})
            if (*c)
                (*c)->Stop();
        return;
    }
    // Runs before the controllers play because the handlers may replace them. The loop below goes
    // through the addresses of the members, so it plays whatever they hold by then.
    if (PropertySet* props = agent->GetAgentProps().GetObject())
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    for (Ptr<PlaybackController>* c : {&mpEyeController, &mpIdleController, &mpFaceIdleController})
        if (*c)
            (*c)->Play();
}

// Ends all five slots, the forward and talk controllers included, unlike hiding the agent, which
// only pauses three.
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
    // The fade times, turn rate, clamp, speed scale and idle start repeat the member initialisers
    // in the header. Change both together, or an animator without these keys will behave
    // differently from one that has them.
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
    // The same name is the fallback in SetLookAtTargetNodePosition, for an agent without a
    // property set.
    props.SetKeyValue(kLookAtTargetNodeName, String("LookHere"), true);
    props.SetKeyValue(kLookAtTargetNodePosition, Vector3(0.0f, 1.5f, 0.0f), true);
    props.SetKeyValue(kLookAtTargetNodeOffset, Vector3(0.0f, 0.0f, 0.0f), true);
    props.SetKeyValue(kWalkBoxes, Handle<WalkBoxes>(), true);
    props.SetKeyValue(kShadowProperties, Handle<PropertySet>(), true);
    props.SetKeyValue(kTurnDampen, 12.5f, true);
    // The range reaches 0.15 to either side of 1; the header gives this member no initial value of
    // its own.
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
    // Without user data the time is 0.
    const float time = pUserData ? *static_cast<const float*>(pUserData) : 0.0f;
    // The two handles have different types, so both are cast to their common base to let one
    // expression choose between them.
    for (const AnimOrChore* animation :
         {&animator->mIdleAnimation, &animator->mFaceIdleAnimation, &animator->mForwardAnimation,
          &animator->mEyeAnimation, &animator->mTalkIdleAnimation}) {
        // The animation when one is set, else the chore.
        const HandleBase& wanted = animation->mhAnim.GetHandleObjectInfo()
                                       ? static_cast<const HandleBase&>(animation->mhAnim)
                                       : static_cast<const HandleBase&>(animation->mhChore);
        // A slot with neither an animation nor a chore has no record and is skipped.
        if (HandleObjectInfo* record = wanted.GetHandleObjectInfo())
            record->PreloadAsync(time);
    }
    return eMetaOp_Succeed;
}

MetaClassDescription* WalkAnimator::DescribeMetaClass(MetaClassDescription* d)
{
    // The descriptions are handed over by address, so they are static in order to outlive this
    // call. Of the animator's state only the last place and two idle settings are described; the
    // controllers and animations are not.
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
