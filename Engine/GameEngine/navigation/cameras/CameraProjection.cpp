// The projection, the view and the frustum planes of a camera.
#include <charconv>
#include <cmath>

#include "core/console/ConsoleBase.h"
#include "navigation/cameras/FrustumPlaneTransforms.h"
#include "navigation/cameras/NavigationCamera.h"
#include "render/device/RenderDevice.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/window/GameWindow.h"

namespace {

// Above this the 4:3 rule makes the vertical angle reach half a turn.
constexpr float kMaxFieldOfView = 240.0f;
// Narrower views magnify past anything a float screen position can carry
// (1e-30 degrees puts points some 4e30 screens away).
constexpr float kMinFieldOfView = 0.1f;

// The camera looks along +z of its node with +y up. The side plane normals and the screen mapping
// are built on the same axes, so these cannot change alone.
const Vector3 kForward{0.0f, 0.0f, 1.0f};
const Vector3 kUp{0.0f, 1.0f, 0.0f};

// The value as the shortest text that reads back the same, in any locale.
struct FloatText {
    explicit FloatText(float value)
    {
        // One byte is held back for the terminator. The shortest text of a float is far below 31
        // characters, so the conversion cannot run out of room.
        const auto result = std::to_chars(mText, mText + sizeof(mText) - 1, value);
        *result.ptr = '\0';
    }
    char mText[32];
};

void Refuse(const char* what, float value, const char* reason)
{
    // The temporary FloatText lives until the end of the full call, which keeps its buffer valid
    // while the line is printed.
    ConsolePrintf(0, nullptr, "Camera: %s %s refused (%s); the camera keeps its value\n", what, FloatText(value).mText,
                  reason);
}

// axis0 turned about `axis` by `angle` through a normalised quaternion.
Vector3 RotatedAxis(const Vector3& axis0, const Vector3& axis, float angle)
{
    return Quaternion(axis, angle).Rotate(axis0);
}

} // namespace

Transform NavigationCamera::GetAgentWorldTransform() const
{
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    return node ? node->GetWorldTransform() : Transform();
}

// Both results are angles in radians, worked out by the render device from the field of view in
// degrees. Callers halve them and pass them to std::tan.
void NavigationCamera::GetAspectAndFOV(float& horizontal, float& vertical) const
{
    RenderDevice::GetCameraViewAngles(mHFOV, horizontal, vertical);
}

// Builds the perspective matrix at most once per frame number. An early return before the stamp
// leaves the old matrix and lets the next call try again. A change of angle or clips after the
// build shows up from the next frame on.
void NavigationCamera::UpdateProjection()
{
    const int frame = GameEngine::GetFrameTimer().GetFrameNumber();
    if (frame == mProjectionFrame)
        return;
    GameWindow* window = GameWindow::GetInstance();
    if (!window)
        return;
    // A camera whose clip keys never arrived (or were refused) keeps the
    // matrix it has: these values would divide by zero.
    if (!(mNearClip > 0.0f) || !(mFarClip > mNearClip))
        return;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    GetAspectAndFOV(horizontal, vertical);
    if (RenderDevice::State().mForceAspect) {
        Matrix4::PerspectiveFovRH(mProjection, vertical, RenderDevice::GetAspectRatio(), mNearClip, mFarClip);
    } else {
        Rect client;
        window->GetClientRect(client);
        // A window with no client height would divide by zero below.
        if (client.Height() == 0)
            return;
        // The size of the view at the near plane. With a near clip of 0.1 and a vertical angle of
        // 90 degrees the height is 2 * 0.1 * 1 = 0.2, and a 1600 by 800 client area makes the
        // width 0.4.
        const float height = 2.0f * mNearClip * std::tan(vertical / 2.0f);
        const float width = height * float(client.Width()) / float(client.Height());
        Matrix4::PerspectiveRH(mProjection, width, height, mNearClip, mFarClip);
    }
    mProjectionFrame = frame;
}

const Matrix4& NavigationCamera::GetProjectionMatrix()
{
    // An orthographic matrix is written by RefreshOrthoProjection and must not be overwritten by
    // the perspective one.
    if (!mbCustomProjection)
        UpdateProjection();
    return mProjection;
}

// Rebuilds the world planes and the view matrix together, so both describe the same node
// transform. Movement of the node is not detected here: without mbViewDirty set, the cached
// results stay.
void NavigationCamera::UpdateView()
{
    if (!mbViewDirty)
        return;
    const Transform world = GetAgentWorldTransform();
    for (int side = 0; side < eFrustumSideCount; ++side)
        mWorldPlanes[side] = TransformPlane(mLocalPlanes[side], world);
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    if (node) {
        const Vector3& eye = world.mTrans;
        // The target is one unit ahead of the eye along the node's turned forward axis; only its
        // direction matters.
        Matrix4::LookAt(mView, eye, eye + world.mRot.Rotate(kForward), world.mRot.Rotate(kUp));
    } else {
        mView.Identity();
    }
    mbViewDirty = false;
}

const Matrix4& NavigationCamera::GetViewMatrix()
{
    // With no agent there is no node to look from, so the view is the identity. The dirty flag is
    // left alone, so a pending rebuild of the world planes still happens in UpdateView.
    if (mbCustomProjection && !mpAgent) {
        mView.Identity();
        return mView;
    }
    UpdateView();
    return mView;
}

// The normals point into the frustum, since the culling tests read a negative distance as outside.
// At a horizontal angle of 90 degrees side A has the normal (-0.707, 0, 0.707): the point (1, 0,
// 2) lies 0.707 inside and (3, 0, 2) lies 0.707 outside.
void NavigationCamera::BuildFrustumPlanes(bool custom, float horizontal, float vertical)
{
    if (!GameWindow::GetInstance())
        return;
    if (custom) {
        // Orthographic sides are parallel to the view axis, so the two angles are not used here.
        mLocalPlanes[eFrustumA].mNormal = Vector3(-1.0f, 0.0f, 0.0f);
        mLocalPlanes[eFrustumB].mNormal = Vector3(1.0f, 0.0f, 0.0f);
        mLocalPlanes[eFrustumC].mNormal = Vector3(0.0f, -1.0f, 0.0f);
        mLocalPlanes[eFrustumD].mNormal = Vector3(0.0f, 1.0f, 0.0f);
    } else {
        const Vector3 up(0.0f, 1.0f, 0.0f);
        const Vector3 left(-1.0f, 0.0f, 0.0f);
        mLocalPlanes[eFrustumA].mNormal = RotatedAxis(Vector3(-1.0f, 0.0f, 0.0f), up, horizontal / 2.0f);
        mLocalPlanes[eFrustumB].mNormal = RotatedAxis(Vector3(1.0f, 0.0f, 0.0f), up, -horizontal / 2.0f);
        mLocalPlanes[eFrustumC].mNormal = RotatedAxis(Vector3(0.0f, -1.0f, 0.0f), left, vertical / 2.0f);
        mLocalPlanes[eFrustumD].mNormal = RotatedAxis(Vector3(0.0f, 1.0f, 0.0f), left, -vertical / 2.0f);
    }
    for (int side = eFrustumA; side <= eFrustumD; ++side)
        mLocalPlanes[side].mDistance = 0.0f;
    mbViewDirty = true;
}

void NavigationCamera::RebuildSidePlanes()
{
    float horizontal = 0.0f;
    float vertical = 0.0f;
    if (!mbCustomProjection)
        GetAspectAndFOV(horizontal, vertical);
    BuildFrustumPlanes(mbCustomProjection, horizontal, vertical);
}

void NavigationCamera::SetFOV(float degrees)
{
    if (degrees == mHFOV)
        return;
    // Written as a negated range so that a value that is not a number fails it and is refused too.
    if (!(degrees >= kMinFieldOfView && degrees < kMaxFieldOfView)) {
        Refuse("field of view", degrees, "at least 0.1 and below 240 degrees");
        return;
    }
    mHFOV = degrees;
    RebuildSidePlanes();
}

void NavigationCamera::SetNearClip(float nearClip)
{
    // Compares with the outstanding request if there is one, since that is the value last asked
    // for. A request of zero or less means none was made.
    if (nearClip == (mRequestedNearClip > 0.0f ? mRequestedNearClip : mNearClip))
        return;
    if (!(nearClip > 0.0f) || !std::isfinite(nearClip)) {
        Refuse("near clip", nearClip, "above 0");
        return;
    }
    mRequestedNearClip = nearClip;
    ApplyRequestedClips();
}

void NavigationCamera::SetFarClip(float farClip)
{
    if (farClip == (mRequestedFarClip > 0.0f ? mRequestedFarClip : mFarClip))
        return;
    if (!(farClip > 0.0f) || !std::isfinite(farClip)) {
        Refuse("far clip", farClip, "above 0");
        return;
    }
    mRequestedFarClip = farClip;
    ApplyRequestedClips();
}

// The two keys arrive one at a time, in either order: judging each alone
// against the other's old value would make the result depend on the order.
void NavigationCamera::ApplyRequestedClips()
{
    // With clips of 0.1 to 100, a near request of 200 is not below 100, so nothing changes and the
    // request waits. A far request of 500 then makes the pair valid, and both are applied in that
    // call.
    const float nearClip = mRequestedNearClip > 0.0f ? mRequestedNearClip : mNearClip;
    const float farClip = mRequestedFarClip > 0.0f ? mRequestedFarClip : mFarClip;
    if (nearClip > 0.0f && farClip > 0.0f && !(nearClip < farClip)) {
        ConsolePrintf(
            0, nullptr, "Camera: near clip %s is not below far clip %s; the camera keeps %s to %s until it is\n",
            FloatText(nearClip).mText, FloatText(farClip).mText, FloatText(mNearClip).mText, FloatText(mFarClip).mText);
        return;
    }
    // A clip that has not arrived yet may still be zero and is skipped, so the other one can be
    // stored alone.
    if (nearClip > 0.0f && nearClip != mNearClip) {
        mNearClip = nearClip;
        // The signed distance to this plane is z minus the near clip: with 0.1, a point at depth 1
        // lies 0.9 inside.
        mLocalPlanes[eFrustumNear] = FrustumPlane{Vector3(0.0f, 0.0f, 1.0f), -nearClip};
        mbViewDirty = true;
    }
    if (farClip > 0.0f && farClip != mFarClip) {
        mFarClip = farClip;
        mbViewDirty = true;
    }
}

// Only the side planes are redone here; perspective matrices follow through the frame check in
// UpdateProjection.
void NavigationCamera::UpdateAllProjections()
{
    for (NavigationCamera* camera = GetCameraList().GetHead(); camera; camera = CameraList::Next(camera))
        camera->RebuildSidePlanes();
}

void NavigationCamera::SetOrthographic(bool orthographic)
{
    if (mbProjectionLocked)
        return;
    mbCustomProjection = orthographic;
    RefreshOrthoProjection();
}

// Takes top before bottom, while the matrix functions take bottom before top. A locked projection
// ignores the call without a message.
void NavigationCamera::SetOrthoParams(float left, float right, float top, float bottom, float nearClip, float farClip)
{
    if (mbProjectionLocked)
        return;
    mOrthoLeft = left;
    mOrthoRight = right;
    mOrthoTop = top;
    mOrthoBottom = bottom;
    mOrthoNear = nearClip;
    mOrthoFar = farClip;
    RefreshOrthoProjection();
    // With inward normals the distance is the size of the extent. A right extent of 5 gives side B
    // the distance x + 5, so x = -4 is inside by 1 and x = -6 outside by 1.
    mLocalPlanes[eFrustumA].mDistance = std::fabs(left);
    mLocalPlanes[eFrustumB].mDistance = std::fabs(right);
    mLocalPlanes[eFrustumC].mDistance = std::fabs(top);
    mLocalPlanes[eFrustumD].mDistance = std::fabs(bottom);
    mLocalPlanes[eFrustumNear].mDistance = nearClip;
}

void NavigationCamera::RefreshOrthoProjection()
{
    if (!mbCustomProjection)
        return;
    if (mpAgent)
        Matrix4::OrthographicOffCenterRH(mProjection, mOrthoLeft, mOrthoRight, mOrthoBottom, mOrthoTop, mOrthoNear,
                                         mOrthoFar);
    else
        Matrix4::OrthographicOffCenterLH(mProjection, mOrthoLeft, mOrthoRight, mOrthoBottom, mOrthoTop, mOrthoNear,
                                         mOrthoFar);
    mView.Identity();
    // The identity view and the new extents hold only until the view is
    // rebuilt from the node: make sure it is.
    mbViewDirty = true;
}

// Needs a node and orthographic mode, otherwise it returns false and changes nothing. Only the
// position is set, so the node must already look along the direction, which has to be of unit
// length for the distances to hold.
bool NavigationCamera::FitOrthoToSphere(const Sphere& bounds, const Vector3& direction)
{
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    if (!node || !mbCustomProjection)
        return false;
    // Not a number counts as too small.
    const float radius = bounds.mRadius > 0.005f ? bounds.mRadius : 0.005f;
    // For a radius of 10 the eye sits 11 units before the centre, so the sphere covers depths 1 to
    // 21, well within the far clip of 60.
    const Vector3 eye = bounds.mCenter - direction * (1.1f * radius);
    float farClip = 6.0f * radius;
    if (farClip < 50.0f)
        farClip = 50.0f;
    SetOrthoParams(-radius, radius, radius, -radius, 0.1f, farClip);
    // SetOrthoParams fills only the orthographic range. The ordinary clips are set as well because
    // IsPointInLocalFrustum tests depth against those.
    SetNearClip(0.1f);
    SetFarClip(farClip);
    if (Node* parent = node->GetParent()) {
        const Transform& place = parent->GetWorldTransform();
        // The eye is a world position, so its offset from the parent is turned back by the
        // parent's rotation to get a local one.
        node->SetLocalPosition(place.mRot.Conjugate().Rotate(eye - place.mTrans));
    } else {
        node->SetLocalPosition(eye);
    }
    return true;
}
