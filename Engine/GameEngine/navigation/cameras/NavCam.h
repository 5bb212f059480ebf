#pragma once

#include <cstdint>

#include "animation/chores/AnimOrChore.h"
#include "animation/resource/Animation.h"
#include "animvalues/singles/SingleContributionValue.h"
#include "animvalues/singles/SingleValue.h"
#include "containers/DCArray.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/math/Polar.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "navigation/cameras/FrustumPlane.h"
#include "navigation/cameras/NavCamEnumMode.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/nodes/ObjOwner.h"

class Agent;
class Camera;
class NavigationCamera;
class PlaybackController;

// Makes a camera agent a navigation camera: it keeps a target agent framed,
// orbits it, follows an authored camera animation or sits at the scene's start
// place, and eases the camera toward where it should be. It never writes the
// camera node: it is itself an animation of two constants ("absoluteNode" and
// "Field of View") applied to its agent on an internal controller, so the
// agent's mover places the camera and the property mixer sets its field of
// view. The agent's "NavCam - " keys steer it.
//
// Object data of the agent's root node under the empty name, made for agents
// whose set inherits both "module_nav_cam.prop" and "module_camera.prop".
// Every navigation camera stands in one global list in creation order, which
// PeriodicCall walks once a frame. Main thread only.
class NavCam : public Animation, public ObjOwner, public ListNode<NavCam, 0>, public KeyCallbackTarget {
public:
    using EnumMode = NavCamEnumMode;
    using List = LinkedList<NavCam, 0>;

    // Bits of mOrbitLimitFlags.
    enum : uint32_t { eOrbitMinReceived = 1, eOrbitMaxReceived = 2, eOrbitPendingApplied = 4 };

    // Distances closer than this count as "no direction".
    static constexpr float kTinyLength = 1e-20f;
    // The best framing scan: its first step, and the finest step it refines to.
    static constexpr float kFramingStep = 0.1f;
    static constexpr float kFinestFramingStep = 0.0001f;
    static constexpr float kNoFraming = 9999999.0f;
    // The first scan takes at most this many samples: a longer animation
    // (past about 116 hours) is scanned in this many equal steps instead.
    static constexpr int64_t kMaxFramingSamples = int64_t(1) << 22;

    NavCam();
    // Clears the animation, leaves the agent and the list.
    ~NavCam() override;
    NavCam(const NavCam&) = delete;
    NavCam& operator=(const NavCam&) = delete;

    // A module for an agent whose set inherits both module files; it gets a
    // mover and an animation manager first.
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_nav_cam.prop" with every key and its default.
    static void CreateModuleProps();
    // Ends the previous agent's controller and keys; with an agent, makes
    // the internal controller, follows the keys and applies itself.
    void SetAgent(const Ptr<Agent>& agent);
    // The camera animation, or the camera agent's part of a camera chore.
    void SetAnimation(const AnimOrChore& animation);

    // The frame's update of every navigation camera, in creation order.
    static void PeriodicCall();
    // `reset` becomes the pending reset; true runs the update at once.
    void Settle(bool reset);
    // Every camera snaps at its next update (a chore completed).
    static void ResetAll();
    bool IsMoving() const { return mbMoving; }

    // The agent's module, or null.
    static NavCam* Find(const Agent& agent);
    static List& GetList() { return sNavCams; }

    // The time in the camera animation whose view best frames `target`
    // (eAnimation_Track and eAnimation_Pos_ProceduralLookAt); 0 without a
    // target or an animation. The answer is kept while the target point, the
    // animation and the active camera's frustum stay as they were, so a
    // tracking camera whose target stands still scans once.
    float FindBestFramingTime(const Vector3& target);
    // The samples the last FindBestFramingTime took; 0 when it answered with
    // the time it kept.
    int64_t GetFramingSampleCount() const { return mFramingSamples; }

    MetaClassDescription* GetMetaClassDescription() override;
    static const char* GetMetaTypeName() { return "NavCam"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    // ---- key callbacks ----
    void SetMode(const EnumMode& mode) { mMode = mode; }
    void SetHomePos(const Vector3& home) { mHomePos = home; }
    // Values that are not finite would break the update: refused with a line.
    void SetHorizontalTriggerPercentage(float value);
    void SetVerticalTriggerPercentage(float value);
    void SetDampen(float value);
    void SetTargetAgentName(const String& name);
    void SetTargetNodeName(const String& name);
    void SetTargetOffset(const Vector3& offset) { mTargetOffset = offset; }
    void SetOrbitOffset(const Polar& offset);
    void SetOrbitMin(const Polar& limit);
    void SetOrbitMax(const Polar& limit);
    void SetAnimationKey(const AnimOrChore& animation) { SetAnimation(animation); }
    void SetAnimationTime(float time);
    void SetInterestingAgents(const DCArray<String>& agents) { mInterestingAgents = agents; }
    void SetResetOnActivate(bool reset);
    void SetOrbitRelative(bool relative) { mbOrbitRelative = relative; }
    void SetDynamicConversationRefAgent(const String& name) { mDynamicConversationRefAgent = name; }
    void SetDynamicConversationDistance(float distance) { mDynamicConversationDistance = distance; }
    void SetAlwaysActive(bool always) { mbAlwaysActive = always; }

    // ---- fields ----
    Ptr<Agent> mpAgent;
    EnumMode mMode;
    Vector3 mHomePos;
    bool mbTargetResolved = false;
    String mTargetAgentName;
    String mTargetNodeName;
    WeakPointer<Agent> mpTarget;
    Vector3 mTargetOffset;
    Camera* mpCamera = nullptr;
    Ptr<PlaybackController> mpNavController;
    SingleValue<Transform>* mpAbsoluteValue = nullptr;            // in mValues
    SingleContributionValue<float>* mpFieldOfViewValue = nullptr; // in mValues
    DCArray<String> mInterestingAgents;
    bool mbAlwaysActive = false;
    bool mbResetOnActivate = true;
    bool mbResetPending = true;
    bool mbMoving = false;
    AnimOrChore mhNavCamAnim;
    Ptr<Animation> mpNavAnimation;
    float mAnimationTime = 0.0f;
    AnimationValueInterfaceBase* mpAnimTransformValue = nullptr;
    AnimationValueInterfaceBase* mpAnimFieldOfViewValue = nullptr;
    float mHorizontalTriggerPercentage = 0.25f;
    float mVerticalTriggerPercentage = 0.25f;
    float mDampenValue = 5.0f;
    float mMinMoveAmount = 0.1f;
    float mMinRotateAmount = 1.5f;
    Polar mOrbitPos{1.0f, 0.0f, 0.0f};
    Polar mOrbitMax{1.0f, 0.0f, 0.0f};
    Polar mOrbitMin{1.0f, 0.0f, 0.0f};
    bool mbOrbitRelative = false;
    String mDynamicConversationRefAgent;
    float mDynamicConversationDistance = 0.0f;
    uint32_t mOrbitLimitFlags = 0;
    Polar mPendingOrbitPos{1.0f, 0.0f, 0.0f};

private:
    // What the best framing time depends on besides the animation itself.
    struct FramingKey {
        Vector3 mTarget;
        const AnimationValueInterfaceBase* mpValue = nullptr;
        float mLength = 0.0f;
        float mControllerLength = 0.0f;
        bool mbFrustum = false;
        float mNearClip = 0.0f;
        float mFarClip = 0.0f;
        FrustumPlane mPlanes[eFrustumSideCount];

        bool operator==(const FramingKey& other) const;
    };

    // The scans of the best framing time (a coarse one, then the windows
    // around the best view), each sample at from + i * step.
    float ScanForFraming(const Vector3& target, const NavigationCamera* active, float length);

    // The camera update that PeriodicCall and Settle share.
    void UpdateCamera();
    // Steps 3 and 4 of the frame: a pending orbit offset, the target's name.
    void ApplyPendingOrbitOffset();
    void ResolveTarget();
    Polar ClampOrbit(const Polar& offset) const;
    // The camera animation's "absoluteNode" at the controller's time, its
    // additive part applied; false without an animation or that value.
    bool ComputeAnimationTransform(Transform& out) const;
    void ReleaseAnimation();
    void DetachAgent();

    // The last best framing time and what it was found for; a new animation
    // forgets it.
    bool mbFramingKept = false;
    FramingKey mFramingKey;
    float mFramingTime = 0.0f;
    int64_t mFramingSamples = 0;

    static inline List sNavCams;
};
