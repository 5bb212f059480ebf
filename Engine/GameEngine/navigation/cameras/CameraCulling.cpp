// Frustum tests of spheres, boxes and points.
#include "navigation/cameras/FrustumPlaneTransforms.h"
#include "navigation/cameras/NavigationCamera.h"

namespace {

constexpr int kCorners = 8;

// Corner i of the box: bit 0 picks x, bit 1 y, bit 2 z from max over min.
Vector3 Corner(const BoundingBox& box, int i)
{
    return Vector3((i & 1) ? box.mMax.x : box.mMin.x, (i & 2) ? box.mMax.y : box.mMin.y,
                   (i & 4) ? box.mMax.z : box.mMin.z);
}

// The box's corners, each multiplied per axis by the scale.
void ScaledCorners(const BoundingBox& box, const Vector3& scale, Vector3 (&out)[kCorners])
{
    for (int i = 0; i < kCorners; ++i) {
        const Vector3 corner = Corner(box, i);
        out[i] = Vector3(corner.x * scale.x, corner.y * scale.y, corner.z * scale.z);
    }
}

// Some corner strictly inside each plane: a box lying on a plane is outside it.
bool SomeCornerInsideEach(const FrustumPlane (&planes)[eFrustumSideCount], const Vector3 (&corners)[kCorners])
{
    for (const FrustumPlane& plane : planes) {
        bool inside = false;
        for (const Vector3& corner : corners) {
            if (plane.SignedDistance(corner) > 0.0f) {
                inside = true;
                break;
            }
        }
        if (!inside)
            return false;
    }
    return true;
}

// No corner outside any plane: a box lying on a plane is inside it.
bool NoCornerOutsideAny(const FrustumPlane (&planes)[eFrustumSideCount], const Vector3 (&corners)[kCorners])
{
    for (const FrustumPlane& plane : planes)
        for (const Vector3& corner : corners)
            if (plane.SignedDistance(corner) < 0.0f)
                return false;
    return true;
}

} // namespace

bool NavigationCamera::IsSphereVisible(const Sphere& sphere, const Transform& place, const Vector3& scale)
{
    UpdateView();
    const Vector3 center = place.mRot.Rotate(sphere.mCenter) + place.mTrans;
    float largest = scale.x;
    if (scale.y > largest)
        largest = scale.y;
    if (scale.z > largest)
        largest = scale.z;
    const float radius = sphere.mRadius * largest;
    for (const FrustumPlane& plane : mWorldPlanes) {
        const float s = plane.SignedDistance(center);
        // Touching a plane from outside still counts as visible.
        if (s < 0.0f && -s > radius)
            return false;
    }
    return true;
}

bool NavigationCamera::IsBoundingBoxVisible(const BoundingBox& box, const Transform& place, const Vector3& scale)
{
    if (!mbCullObjects)
        return true;
    UpdateView();
    Matrix4 world;
    Matrix4::Compose(world, scale, place.mRot, place.mTrans);
    Vector3 corners[kCorners];
    for (int i = 0; i < kCorners; ++i)
        corners[i] = world.TransformPoint(Corner(box, i));
    return SomeCornerInsideEach(mWorldPlanes, corners);
}

void NavigationCamera::SetLocalFrustum(const Transform& place)
{
    UpdateView();
    for (int side = 0; side < eFrustumSideCount; ++side)
        mObjectPlanes[side] = InverseTransformPlane(mWorldPlanes[side], place);
}

bool NavigationCamera::IsLocalBoxVisible(const BoundingBox& box, const Vector3& scale)
{
    if (!mbCullObjects)
        return true;
    Vector3 corners[kCorners];
    ScaledCorners(box, scale, corners);
    return SomeCornerInsideEach(mObjectPlanes, corners);
}

bool NavigationCamera::IsLocalBoxInside(const BoundingBox& box, const Vector3& scale)
{
    if (!mbCullObjects)
        return true;
    Vector3 corners[kCorners];
    ScaledCorners(box, scale, corners);
    return NoCornerOutsideAny(mObjectPlanes, corners);
}

bool NavigationCamera::IsBoxInside(const BoundingBox& box, const Transform& place, const Vector3& scale)
{
    // From the camera-space planes and the node as it is now, not the cached
    // world planes.
    const Transform world = GetAgentWorldTransform();
    FrustumPlane planes[eFrustumSideCount];
    for (int side = 0; side < eFrustumSideCount; ++side)
        planes[side] = InverseTransformPlane(TransformPlane(mLocalPlanes[side], world), place);
    Vector3 corners[kCorners];
    ScaledCorners(box, scale, corners);
    return NoCornerOutsideAny(planes, corners);
}

bool NavigationCamera::IsPointInLocalFrustum(const Vector3& p) const
{
    if (!(mNearClip <= p.z && p.z <= mFarClip))
        return false;
    for (int side = eFrustumA; side <= eFrustumD; ++side)
        if (mLocalPlanes[side].SignedDistance(p) < 0.0f)
            return false;
    return true;
}
