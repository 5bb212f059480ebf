#pragma once

#include <cstdint>

#include "animation/chores/AnimOrChore.h"
#include "animation/resource/Animation.h"
#include "containers/Callbacks.h"
#include "containers/Set.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "meta/TRange.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;
class AnimationValueInterfaceBase;
class ChoreInst;
class PlaybackController;
class WalkBoxes;

// Keeps a character alive without a script: loops its idle, face idle and
// eye animations, a talking idle while it talks, and plays its walk cycle
// (the forward animation) whenever its node moves, at the speed it actually
// travels, fading the cycle in and out. Every setting is a key of the agent's
// property set ("module_walk_animator.prop"), followed through callbacks, so
// changing a key restarts its animation at once.
//
// Object data of the agent's root node under the empty name. All walk
// animators stand in one list, in creation order, updated once a frame by
// UpdateAll. Main thread only.
class WalkAnimator : public KeyCallbackTarget, public ListNode<WalkAnimator, 0> {
public:
    // The priorities every walk animator plays at (global, changed only by the
    // two script functions while the game runs; the library's uninstall puts
    // back those its install found, so a later start begins from the
    // defaults).
    struct Priorities {
        int32_t mIdle = -1000;
        int32_t mFaceIdle = -1001;
        int32_t mTalk = 10000;
        int32_t mForward = -599;
        int32_t mEye = -598;
        // Bit 0: face idle chores take the face idle priority; bit 1: eye
        // controllers take the eye priority.
        uint32_t mModeBits = 0;
    };
    static const Priorities& GetPriorities() { return sPriorities; }
    static void UseCurrentPriorities();
    static void UsePrioritiesVer2();
    static void RestorePriorities(const Priorities& priorities) { sPriorities = priorities; }

    // Below it an agent counts as standing (units a second).
    static constexpr float kStandingSpeed = 0.0001f;
    static constexpr uint32_t kRouteAllButMover = 0xFFFFFFFDu;

    WalkAnimator();
    ~WalkAnimator();
    WalkAnimator(const WalkAnimator&) = delete;
    WalkAnimator& operator=(const WalkAnimator&) = delete;

    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    static void CreateModuleProps();
    static WalkAnimator* Find(const Agent& agent);
    static void UpdateAll(float unused);
    static int GetCount() { return sAll.GetCount(); }

    // Binds to the agent (or to none): follows its keys, takes their values
    // and its node's place.
    void Refresh(const Ptr<Agent>& agent);
    void SetAgent(const Ptr<Agent>& agent) { Refresh(agent); }
    void Update();

    Vector3 GetForwardAnimVelocity();
    // A mover samples the forward animation at full strength while on.
    void SetPathMoving(bool on);
    // A chore has placed the agent: the next update takes it as standing.
    void MarkDirty() { mbNeedsRefresh = true; }
    Ptr<Animation> GetForwardAnimation() const { return mpForwardAnim; }
    void OnAgentHiddenChanged(bool hidden);
    void StopControllers();

    // Key handlers.
    void SetIdle(AnimOrChore animation);
    void SetFaceIdle(AnimOrChore animation);
    void SetEyes(AnimOrChore animation);
    void SetForward(AnimOrChore animation);
    void SetTalkingIdle(AnimOrChore animation);
    void SetTalking(bool talking);
    void SetBlendAnimations(bool blend) { mbBlendAnimations = blend; }
    void SetFadeInTime(float seconds) { mFadeInTime = seconds; }
    void SetFadeOutTime(float seconds) { mFadeOutTime = seconds; }
    void SetAnimationSet(Set<String> names);
    void SetWalkBoxes(Handle<WalkBoxes> walkBoxes);
    void SetTurnDampen(float rate) { mTurnDampen = rate; }
    void SetIdleScaleRange(TRange<float> range) { mIdleScaleRange = range; }
    void SetIdleForceStart(float seconds) { mIdleForceStart = seconds; }
    void SetUseForwardScaleMinClamp(bool use) { mbUseForwardScaleMinClamp = use; }
    void SetForwardScaleMinClamp(float clamp) { mForwardScaleMinClamp = clamp; }
    void SetWalkSpeedScale(float scale) { mWalkSpeedScale = scale; }
    // The node look-ats aim at by default ("LookHere"), placed relative to
    // the agent.
    void SetLookAtTargetNodePosition(Vector3 position);
    // The agent "obj_lookAt<name>" made from the set, hung under this agent.
    void SetEyeLookAtProperties(Handle<PropertySet> props);
    // The agent "<name>_shadow" made from the set, hung under this agent.
    void SetShadowProperties(Handle<PropertySet> props);

    static const char* GetMetaTypeName() { return "WalkAnimator"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    // Preload (54): asks for each of the five animations (the animation when
    // set, else the chore) to be loaded ahead, at the time given as a float;
    // always succeeds.
    static MetaOpResult MetaOperation_PreloadAtTime(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData);

    Callbacks mForwardAnimCallbacks;
    Ptr<Agent> mpAgent;
    Ptr<PlaybackController> mpIdleController;
    Ptr<PlaybackController> mpFaceIdleController;
    Ptr<PlaybackController> mpEyeController;
    Ptr<PlaybackController> mpTalkController;
    AnimOrChore mIdleAnimation;
    AnimOrChore mFaceIdleAnimation;
    AnimOrChore mForwardAnimation;
    AnimOrChore mEyeAnimation;
    AnimOrChore mTalkIdleAnimation;
    Ptr<Animation> mpForwardAnim;
    Ptr<PlaybackController> mpForwardController;
    AnimationValueInterfaceBase* mpForwardRootValue = nullptr; // in mpForwardAnim
    Handle<WalkBoxes> mhWalkBoxes;
    bool mbWalkBoxesLocked = false;
    bool mbNeedsRefresh = false;
    Vector3 mPrevPos;
    Quaternion mPrevQuat;
    bool mbBlendAnimations = true;
    bool mbSavedForwardActive = false;
    float mSavedForwardContribution = 0.0f;
    bool mbUseForwardScaleMinClamp = false;
    float mForwardScaleMinClamp = 1.0f;
    float mWalkSpeedScale = 1.0f;
    float mTurnDampen = 12.5f;
    TRange<float> mIdleScaleRange;
    float mFadeInTime = 0.1f;
    float mFadeOutTime = 0.1f;
    float mIdleForceStart = -1.0f;

private:
    using List = LinkedList<WalkAnimator, 0>;
    static List sAll;
    static Priorities sPriorities;

    // Applies the animation, else plays the chore, on the controller.
    // The chore's playback, null for an animation.
    ChoreInst* Apply(const AnimOrChore& animation, const Ptr<PlaybackController>& controller, int32_t chorePriority,
                     uint32_t routes);
    // The looping idle, face idle and eye slots.
    void SetLooping(AnimOrChore animation, AnimOrChore& slot, Ptr<PlaybackController>& controller, const char* what,
                    int32_t priority, int32_t chorePriority, bool randomStart);
    Ptr<PlaybackController> StartTalkingIdle(const AnimOrChore& animation);
    void CallForwardCallbacks();
    // The "relativeNode" sample at the controller's time: translation plus
    // rotation applied to the additive translation.
    Vector3 SampleRootMotion();
    float TalkingTransitionTime() const;
};
