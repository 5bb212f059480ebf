#pragma once

#include "core/math/Transform.h"
#include "navigation/cameras/FrustumPlane.h"

// A plane of a local frame in its parent's frame (the transform places the
// frame), and back. Both go through a point of the plane (-d·n), so the
// distance is recomputed from the moved point.
inline FrustumPlane TransformPlane(const FrustumPlane& plane, const Transform& place)
{
    const Vector3 point = place.mRot.Rotate(plane.mNormal * -plane.mDistance) + place.mTrans;
    const Vector3 normal = place.mRot.Rotate(plane.mNormal);
    return FrustumPlane{normal, -normal.Dot(point)};
}

inline FrustumPlane InverseTransformPlane(const FrustumPlane& plane, const Transform& place)
{
    const Quaternion inverse = place.mRot.Conjugate();
    const Vector3 point = inverse.Rotate(plane.mNormal * -plane.mDistance - place.mTrans);
    const Vector3 normal = inverse.Rotate(plane.mNormal);
    return FrustumPlane{normal, -normal.Dot(point)};
}
