/*
 * Tells whether the active camera of the first scene that is not hidden has kept still since the
 * last check, and counts down the frames for which it has. Each check compares the camera with the
 * position and direction stored by the one before and then replaces them, so the countdown should
 * advance once per frame: a second call would compare the camera with itself.
 */
#include <algorithm>
#include <cmath>

#include "core/math/Quaternion.h"
#include "render/device/RenderDevice.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

constexpr float kDegreesToRadians = 0.0174532924f;

Scene* FirstVisibleScene()
{
    for (Scene* scene = Scene::GetSceneList().GetHead(); scene; scene = Scene::SceneList::Next(scene))
        if (!scene->IsHidden())
            return scene;
    return nullptr;
}

Vector3 ForwardAxis(Agent& agent)
{
    Vector3 forward = agent.GetWorldRotation().Rotate(Vector3(0.0f, 0.0f, 1.0f));
    // A vector of almost no length is left as it is, since normalising would divide by nearly
    // zero.
    if (forward.Length() >= 1e-20f)
        forward.Normalize();
    return forward;
}

} // namespace

bool RenderDevice::IsCameraStill()
{
    Scene* scene = FirstVisibleScene();
    if (!scene) {
        sState.mLastCamera = nullptr;
        return false;
    }
    Camera* camera = scene->GetActiveCamera();
    if (!camera || camera != sState.mLastCamera.get()) {
        sState.mLastCamera = camera;
        return false;
    }
    if (camera->GetDelayMotionBlur()) {
        camera->ResetDelayMotionBlur();
        return false;
    }
    Ptr<Agent> agent = camera->GetAgent();
    const Vector3 position = agent ? agent->GetWorldPosition() : Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 forward = agent ? ForwardAxis(*agent) : Vector3(0.0f, 0.0f, 1.0f);
    bool still = true;
    if (camera->GetUseMoveThreshold() && (position - sState.mLastCameraPosition).Length() > camera->GetMoveThreshold())
        still = false;
    if (camera->GetUseRotateThreshold()) {
        // The threshold becomes a limit on 1 - cos of the turn. With 10 degrees, c is about
        // 0.0152; a frame of 1/15 second makes two steps, so 1 - t may reach about 0.0304. A
        // negative t, a turn beyond 90 degrees, counts as movement whatever the threshold.
        const float a = std::clamp(std::fabs(camera->GetRotateThreshold()), 0.0f, 180.0f);
        const float c = 1.0f - std::cos(a * kDegreesToRadians);
        const float t = forward.Dot(sState.mLastCameraForward);
        // The turn is measured per thirtieth of a second; a frame of no
        // length (a paused or first frame) counts as one such step instead
        // of dividing by zero.
        const float frames = GameEngine::GetFrameTimer().GetFrameTime() * 30.0f;
        const float steps = frames > 0.0f && std::isfinite(frames) ? frames : 1.0f;
        if (t < 0.0f || c < std::fabs(1.0f - t) / steps)
            still = false;
    }
    sState.mLastCameraPosition = position;
    sState.mLastCameraForward = forward;
    return still;
}

// Movement restarts the count, so 0 means that many still checks in a row.
int RenderDevice::UpdateCameraStillCountdown()
{
    if (!IsCameraStill())
        sState.mCameraStillCountdown = kCameraStillFrames;
    else if (sState.mCameraStillCountdown > 0)
        --sState.mCameraStillCountdown;
    return sState.mCameraStillCountdown;
}
