// The navigation camera's frame: which cameras update, where each should
// stand and look, and the easing toward it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animvalues/ComputedValue.h"
#include "core/console/ConsoleBase.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/UnitWeights.h"
#include "navigation/cameras/NavCam.h"
#include "navigation/cameras/NavigationCamera.h"
#include "navigation/movers/Mover.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

using Mode = NavCamEnumMode;

// std::acos answers in radians, while mMinRotateAmount is compared in degrees.
constexpr float kRadiansToDegrees = 57.29578f;
// Compared with a squared length, so a home position within 0.01 of the origin counts as not set.
constexpr float kHomeEpsilon = 0.0001f;
constexpr float kFieldOfViewEase = 0.9f;
constexpr float kFieldOfViewSettle = 0.6f;

// A relative orbit turns with the target and includes the offset; otherwise the orbit stays along
// the world axes and the offset is left out. Example: an orbit vector (0, 0, 3) around a target at
// (10, 0, 0) gives (10, 0, 3) when not relative, whichever way the target faces.
Vector3 OrbitPosition(const Polar& orbit, bool relative, const Vector3& offset, Agent& target)
{
    Vector3 o;
    orbit.ToVector3(o);
    const Vector3 root = target.GetWorldPosition();
    if (!relative)
        return root + o;
    return root + target.GetWorldRotation().Rotate(o + offset);
}

// The first parent of the agent's set holds the scene's start keys.
template <class T>
bool SceneStartKey(Agent& agent, const char* key, T& out)
{
    PropertySet* props = agent.GetAgentProps().GetObject();
    if (!props)
        return false;
    // The body returns on its first pass, so just the first parent is asked; the loop form covers
    // an empty list, which falls through to false with `out` untouched.
    for (const Handle<PropertySet>& first : props->GetParentList()) {
        PropertySet* parent = first.GetObject();
        return parent && parent->GetKeyValue(Symbol(key), out, 1);
    }
    return false;
}

} // namespace

void NavCam::PeriodicCall()
{
    for (NavCam* navCam = sNavCams.GetHead(); navCam;) {
        // Taken before the update, so the walk can go on even if this camera leaves the list
        // meanwhile.
        NavCam* next = List::Next(navCam);
        Agent* agent = navCam->mpAgent.get();
        Scene* scene = agent ? agent->GetScene() : nullptr;
        Camera* active = scene ? scene->GetActiveCamera() : nullptr;
        if (!active) {
            navCam = next;
            continue;
        }
        // A camera that is not the active one is stopped and, if it resets on activation, marked
        // on each such frame. The mark is still there when it becomes active, so its first update
        // snaps.
        if (!navCam->mbAlwaysActive && active->GetAgent().get() != agent) {
            if (navCam->mpNavController)
                navCam->mpNavController->Stop();
            if (navCam->mbResetOnActivate)
                navCam->mbResetPending = true;
            navCam = next;
            continue;
        }
        // The order matters: the update reads the orbit position and the target, and ResolveTarget
        // can request a reset that this same update should honour. The request is cleared only
        // afterwards.
        navCam->ApplyPendingOrbitOffset();
        if (!navCam->mbTargetResolved)
            navCam->ResolveTarget();
        navCam->UpdateCamera();
        navCam->mbResetPending = false;
        navCam = next;
    }
}

void NavCam::ResolveTarget()
{
    // Cleared first, so an empty or unknown name leaves no earlier target behind.
    mpTarget.reset();
    if (!mTargetAgentName.empty()) {
        mpTarget = Agent::FindAgent(Symbol(mTargetAgentName)).get();
        if (!mpTarget)
            ConsolePrintf(0, nullptr, "NavCam::PeriodicCall: Unable to find \"%s\"\n", mTargetAgentName.c_str());
    }
    // Set even when the agent was not found, so the search and its message are not repeated each
    // frame. A new agent or node name starts another try.
    mbTargetResolved = true;
    if (mbResetOnActivate)
        mbResetPending = true;
}

bool NavCam::ComputeAnimationTransform(Transform& out) const
{
    if (!mpNavAnimation || !mpAnimTransformValue || !mpNavController)
        return false;
    ComputedValue<Transform> record;
    mpAnimTransformValue->ComputeValue(&record, mpNavController->GetTime(), GetUnitWeights());
    // The additive part is applied in the frame of the base value: its translation is turned by
    // the base rotation before it is added, and its rotation is multiplied on the right.
    out.mRot = record.mValue.mRot * record.mAdditiveValue.mRot;
    out.mTrans = record.mValue.mTrans + record.mValue.mRot.Rotate(record.mAdditiveValue.mTrans);
    return true;
}

// Works in stages: bring the target up to date, decide whether a move is due, run the controller
// for the mode, find the wanted field of view, place and rotation, ease toward them, and store the
// result in the two constants. mbMoving carries over to the next frame whether the easing still
// has some way to go.
void NavCam::UpdateCamera()
{
    Agent* agent = mpAgent.get();
    Scene* scene = agent ? agent->GetScene() : nullptr;
    Node* node = agent ? agent->GetNode() : nullptr;
    // Written as a negated comparison so that a NaN time scale stops here too. A paused scene
    // leaves the constants as they were.
    if (!scene || !node || !(scene->GetTimeScale() > 0.0f))
        return;
    PlaybackController* controller = mpNavController.get();
    const int mode = mMode.mVal;

    Agent* target = mpTarget.get();
    Node* targetNode = nullptr;
    if (target) {
        if (!mTargetNodeName.empty())
            targetNode = target->FindNode(Symbol(mTargetNodeName));
        // A node name that is empty or not found on the target falls back to its root node.
        if (!targetNode)
            targetNode = target->GetNode();
    }
    // A snap needs both flags. With mbResetOnActivate off, a pending reset still forces the move
    // below, but the camera eases into it.
    bool smooth = !(mbResetOnActivate && mbResetPending);

    // The target's placement this frame, before the pass that would place it.
    Vector3 targetPoint;
    if (target && targetNode) {
        if (AnimationManager* manager = AnimationManager::Find(*target))
            manager->Update(AnimationManager::eRouteAll);
        if (Mover* mover = Mover::Find(*target))
            mover->UpdateEarly(GameEngine::GetFrameTimer().GetFrameTime());
        const Transform& world = targetNode->GetWorldTransform();
        targetPoint = world.mTrans + world.mRot.Rotate(mTargetOffset);
    }

    bool needsMove = mbResetPending;
    if (Camera* active = scene->GetActiveCamera()) {
        const Vector3 screen = active->WorldToScreen(targetPoint);
        // The percentages are margins from each screen edge: at 0.4 the target may roam between
        // 0.4 and 0.6, and an x of 0.35 starts a move. NaN would make these comparisons false,
        // which is why the setters refuse it.
        if (screen.x < mHorizontalTriggerPercentage || screen.x > 1.0f - mHorizontalTriggerPercentage ||
            screen.y < mVerticalTriggerPercentage || screen.y > 1.0f - mVerticalTriggerPercentage)
            needsMove = true;
    }

    switch (mode) {
    case Mode::eNone:
        if (controller)
            controller->Stop();
        break;
    case Mode::eLookAt:
    case Mode::eOrbit:
    case Mode::eScenePosition:
    case Mode::eDynamicConversationCamera:
        if (controller)
            controller->EnsurePlaying(true);
        break;
    case Mode::eAnimation_Track:
    case Mode::eAnimation_Pos_ProceduralLookAt:
        if (controller)
            controller->EnsurePlaying(true);
        mAnimationTime = FindBestFramingTime(targetPoint);
        // Writes the found time back to the agent's key, so the property shows the time in use.
        if (PropertySet* props = agent->GetAgentProps().GetObject())
            props->SetKeyValue(Symbol("NavCam - Animation Time"), mAnimationTime, true);
        // A scan leaves the controller at the last time it sampled, so it has to be set to the
        // chosen time before the animation is evaluated below.
        if (controller)
            controller->SetTime(mAnimationTime);
        break;
    case Mode::eAnimation_Time:
        // With nothing to play, the camera keeps its last placement and field of view.
        if (!mpNavAnimation)
            return;
        mAnimationTime = std::clamp(mAnimationTime, 0.0f, mpNavAnimation->mLength);
        if (controller) {
            controller->EnsurePlaying(true);
            controller->SetTime(mAnimationTime);
        }
        // A timed animation moves the camera by itself, so the trigger box has no say.
        needsMove = true;
        break;
    default: break;
    }
    // With the target inside the box and the last easing settled, nothing is recomputed.
    if (!needsMove && !mbMoving)
        return;

    // The field of view to reach.
    float fieldOfView = mpCamera ? mpCamera->GetFOV() : 0.0f;
    if (mpAnimFieldOfViewValue && controller && controller->IsActive()) {
        ComputedValue<float> record;
        mpAnimFieldOfViewValue->ComputeValue(&record, controller->GetTime(), GetUnitWeights());
        // Blends from the camera's value by both contributions, then adds the additive part.
        // Example: camera 50, animated 60, contribution 1, controller contribution 0.5 and
        // additive 2 give 50 + 10 * 0.5 + 2 = 57.
        fieldOfView = fieldOfView +
                      (record.mValue - fieldOfView) * record.mContribution * controller->mActiveContribution +
                      record.mAdditiveValue;
    }

    const Vector3 home = mHomePos.LengthSquared() <= kHomeEpsilon ? agent->GetWorldPosition() : mHomePos;
    // The fallback for the modes below: a missing target, animation, start key or reference agent
    // leaves the camera heading for home.
    Vector3 position = home;
    Transform animated;
    bool haveAnimated = false;
    switch (mode) {
    case Mode::eOrbit:
        if (target)
            position = OrbitPosition(mOrbitPos, mbOrbitRelative, mTargetOffset, *target);
        break;
    case Mode::eAnimation_Track:
    case Mode::eAnimation_Pos_ProceduralLookAt:
        if (target)
            haveAnimated = ComputeAnimationTransform(animated);
        if (haveAnimated)
            position = animated.mTrans;
        break;
    case Mode::eAnimation_Time:
        haveAnimated = ComputeAnimationTransform(animated);
        if (haveAnimated)
            position = animated.mTrans;
        break;
    case Mode::eScenePosition: SceneStartKey(*agent, "Scene: Start Position", position); break;
    case Mode::eDynamicConversationCamera:
        if (Ptr<Agent> reference = Agent::FindAgent(Symbol(mDynamicConversationRefAgent))) {
            Vector3 d = reference->GetWorldPosition() - targetPoint;
            const float length = d.Length();
            // Keeps the direction from the target to the reference agent but sets its length.
            // Example: a reference 4 units away and a distance of 2 scale the vector by 0.5. Below
            // kTinyLength there is no direction to scale, and the division is skipped.
            if (length >= kTinyLength)
                d = d * (mDynamicConversationDistance / length);
            position = targetPoint + d;
        }
        break;
    default: break;
    }
    // Kept because `position` is about to become the eased place, and the settled test needs the
    // distance still left.
    const Vector3 desired = position;

    // The share of the remaining way covered this frame: a dampen value of 5 at time scale 1 and
    // 0.02 s per frame gives 0.1.
    float k = mDampenValue * scene->GetTimeScale() * GameEngine::GetFrameTimer().GetAverageFrameTime();
    // With no positive share the easing would not arrive, so the camera snaps; the negated test
    // catches NaN as well.
    if (!(k > 0.0f))
        smooth = false;
    // A share above 1, after a long frame for example, would overshoot the goal.
    k = std::min(k, 1.0f);

    const Transform& local = node->GetLocalTransform();
    bool positionSettled = true;
    if (smooth) {
        // Example: from 0 toward 10 with k = 0.1 this frame reaches 1; the 9 left are not below
        // mMinMoveAmount, so the camera counts as moving.
        position = local.mTrans + (position - local.mTrans) * k;
        positionSettled = (desired - position).Length() < mMinMoveAmount;
    }

    // Where to look (eAnimation_Track takes the animation's rotation instead).
    Vector3 lookAt;
    const Transform& cameraWorld = node->GetWorldTransform();
    // A point one forward step ahead of the present view, for cases without a point of their own;
    // it is taken before the node is turned for the look-at.
    const Vector3 straightAhead = cameraWorld.mTrans + cameraWorld.mRot.Rotate(Vector3::Forward);
    switch (mode) {
    case Mode::eLookAt:
        if (controller)
            controller->EnsurePlaying(true);
        lookAt = targetPoint;
        break;
    case Mode::eAnimation_Pos_ProceduralLookAt:
    case Mode::eDynamicConversationCamera: lookAt = targetPoint; break;
    case Mode::eOrbit:
        if (target) {
            lookAt = targetPoint;
            // The orbit place is not eased.
            position = OrbitPosition(mOrbitPos, mbOrbitRelative, mTargetOffset, *target);
        } else {
            lookAt = straightAhead;
        }
        break;
    case Mode::eAnimation_Time:
        // Measured from `position`, which may be eased, so the view direction matches the
        // animation even while the camera is still on its way.
        lookAt = haveAnimated ? position + animated.mRot.Rotate(Vector3::Forward) : straightAhead;
        break;
    case Mode::eScenePosition: {
        Quaternion start;
        // The spelling is part of the key, so changing it would look up a different one. If
        // nothing is found, `start` keeps its default.
        SceneStartKey(*agent, "Scene: Start Quaterion", start);
        lookAt = position + start.Rotate(Vector3::Forward);
        break;
    }
    default: lookAt = straightAhead; break;
    }

    Quaternion rotation = haveAnimated ? animated.mRot : Quaternion();
    // Every mode but eAnimation_Track gets its rotation from the look-at point. The saved
    // transform is a copy because `local` refers to the node's own transform, which changes here.
    if (mode != Mode::eAnimation_Track) {
        // The node itself turns toward the point from the new place, and is put back.
        const Transform saved = local;
        Vector3 inParent = position;
        // The wanted place is in world space but the node takes a local one. Example: under an
        // unrotated, unscaled parent at (5, 0, 0), the world point (7, 0, 0) becomes (2, 0, 0).
        if (Node* parent = node->GetParent())
            inParent = parent->GetWorldTransform().Inverse().TransformPoint(position);
        node->SetLocalPosition(inParent);
        node->LookAt(lookAt);
        // Read before the two calls that restore the node, or the old rotation would come back.
        rotation = node->GetWorldTransform().mRot;
        node->SetLocalRotation(saved.mRot);
        node->SetLocalPosition(saved.mTrans);
    }

    bool rotationSettled = true;
    float easedFieldOfView = fieldOfView;
    if (smooth) {
        Quaternion eased;
        Quaternion::Slerp(eased, node->GetLocalTransform().mRot, rotation, k);
        // Rounding may take the dot just past 1.
        const float dot = std::clamp(eased.Dot(rotation), -1.0f, 1.0f);
        // The dot of two unit quaternions is the cosine of half the angle between them, hence the
        // factor 2. Example: a dot of 0.9999 gives about 1.62 degrees, which is not below 1.5, so
        // the rotation is still moving.
        const float angle = 2.0f * std::acos(dot) * kRadiansToDegrees;
        // A quaternion and its negative are the same rotation, so a dot near -1 gives an angle
        // near 360 that also counts as arrived.
        rotationSettled = angle < mMinRotateAmount || angle > 360.0f - mMinRotateAmount;
        rotation = eased;
        const float current = mpCamera ? mpCamera->GetFOV() : fieldOfView;
        easedFieldOfView = current + (fieldOfView - current) * k;
    }

    mpAbsoluteValue->SetValue(Transform(rotation, position));

    bool fieldOfViewSettled = true;
    // An animated field of view is eased a second time, from the constant's own last value.
    // Example: from 50 toward 60 it goes to 59; the change of 9 is above 0.6, so it is not
    // settled. When snapping, or without an animated value, the number is stored directly.
    if (mpAnimFieldOfViewValue && smooth) {
        const float current = mpFieldOfViewValue->mValue;
        const float next = current + (easedFieldOfView - current) * kFieldOfViewEase;
        fieldOfViewSettled = std::fabs(next - current) < kFieldOfViewSettle;
        mpFieldOfViewValue->SetValue(next);
    } else {
        mpFieldOfViewValue->SetValue(easedFieldOfView);
    }
    // After a snap all three flags are still true, so the camera counts as at rest at once.
    mbMoving = !(rotationSettled && positionSettled && fieldOfViewSettled);
}

bool NavCam::FramingKey::operator==(const FramingKey& other) const
{
    // Exact comparison is intended: the slightest change costs a new scan, whereas a tolerance
    // could return a time found for another view.
    if (!(mTarget == other.mTarget) || mpValue != other.mpValue || mLength != other.mLength ||
        mControllerLength != other.mControllerLength || mbFrustum != other.mbFrustum)
        return false;
    // Without a frustum on either side the clip distances and planes were not filled in, so they
    // are not compared.
    if (!mbFrustum)
        return true;
    if (mNearClip != other.mNearClip || mFarClip != other.mFarClip)
        return false;
    for (int side = 0; side < eFrustumSideCount; ++side)
        if (!(mPlanes[side].mNormal == other.mPlanes[side].mNormal) ||
            mPlanes[side].mDistance != other.mPlanes[side].mDistance)
            return false;
    return true;
}

float NavCam::FindBestFramingTime(const Vector3& target)
{
    mFramingSamples = 0;
    Agent* targetAgent = mpTarget.get();
    if (!targetAgent || !mpNavAnimation || !mpAnimTransformValue || !mpNavController)
        return 0.0f;
    Scene* scene = targetAgent->GetScene();
    // An active camera of another type, or none, gives null, and the scan then judges by distance
    // alone.
    auto* active = dynamic_cast<NavigationCamera*>(scene ? scene->GetActiveCamera() : nullptr);
    const float length = mpNavAnimation->mLength;
    // Rejects zero, negative, NaN and infinite lengths, for which the scan would have no samples
    // or no end.
    if (!(length > 0.0f) || !std::isfinite(length))
        return 0.0f;

    FramingKey key;
    key.mTarget = target;
    key.mpValue = mpAnimTransformValue;
    key.mLength = length;
    // Part of the key because the samples are taken through the controller, whose time depends on
    // more than the animation.
    key.mControllerLength = mpNavController->GetLength();
    if (active) {
        key.mbFrustum = true;
        key.mNearClip = active->mNearClip;
        key.mFarClip = active->mFarClip;
        std::copy(std::begin(active->mLocalPlanes), std::end(active->mLocalPlanes), std::begin(key.mPlanes));
    }
    // The sample count was zeroed on entry, so it stays 0 when the kept time is returned.
    if (mbFramingKept && key == mFramingKey)
        return mFramingTime;
    mFramingTime = ScanForFraming(target, active, length);
    mFramingKey = key;
    mbFramingKept = true;
    return mFramingTime;
}

float NavCam::ScanForFraming(const Vector3& target, const NavigationCamera* active, float length)
{
    // Two winners are tracked: the best sample overall, and the best one with the target inside
    // the active camera's frustum.
    float bestTime = kNoFraming, bestDistance = kNoFraming;
    float framedTime = kNoFraming, framedDistance = kNoFraming;
    auto sample = [&](float t) {
        ++mFramingSamples;
        mpNavController->SetTime(t);
        ComputedValue<Transform> record;
        mpAnimTransformValue->ComputeValue(&record, mpNavController->GetTime(), GetUnitWeights());
        const Transform& view = record.mValue;
        // Brings the target into the space of the sampled view, where z runs forward.
        const Vector3 local = view.mRot.Conjugate().Rotate(target - view.mTrans);
        // In front of the camera the depth is dropped, leaving the distance from the view axis:
        // (3, 4, 20) scores 5. Behind it the large depth makes the sample lose to nearly any view
        // that faces the target, yet it stays below kNoFraming, so it can win if there is nothing
        // better.
        const float depth = local.z > 0.0f ? 0.0f : -1000000.0f;
        const float distance = Vector3(local.x, local.y, depth).Length();
        if (distance < bestDistance) {
            bestDistance = distance;
            bestTime = t;
        }
        if (active && active->IsPointInLocalFrustum(local) && distance < framedDistance) {
            framedDistance = distance;
            framedTime = t;
        }
    };
    // Times are from + i * step with a whole i: a float time that adds the
    // step stops moving once the step is below half its spacing (the finest
    // step past 2^11 s), and such a scan never ends. A time the rounding
    // gives twice is sampled once; being no better, it would change nothing.
    auto scan = [&](float from, float to, float step) {
        // No sampled time is negative, so the first one differs from this and is taken.
        float previous = -1.0f;
        for (int64_t i = 0;; ++i) {
            const float t = float(double(from) + double(i) * double(step));
            if (!(t < to))
                break;
            if (t != previous)
                sample(t);
            previous = t;
        }
    };
    // Example: 60 s keeps the 0.1 step, while about 838861 s divided by 2^22 samples needs a step
    // of 0.2.
    float step = std::max(kFramingStep, float(double(length) / double(kMaxFramingSamples)));
    scan(0.0f, length, step);
    // The target was in the frustum at no sample, so the coarse best is returned without
    // refinement.
    if (framedDistance == kNoFraming)
        return bestTime;
    for (;;) {
        const float next = step / 10.0f;
        // From 0.1 the steps go 0.01, 0.001, 0.0001, and the next, 0.00001, ends the loop. Halving
        // the limit keeps the 0.0001 pass even if the repeated division rounds slightly below it.
        if (next < kFinestFramingStep * 0.5f)
            break;
        // Searches one old step to each side of the best framed time, cut to the animation: around
        // 2.0 that is 1.9 to 2.1 in steps of 0.01. The best distance carries over, so a finer pass
        // can only improve the answer.
        scan(std::max(0.0f, framedTime - step), std::min(length, framedTime + step), next);
        step = next;
    }
    return framedTime;
}
