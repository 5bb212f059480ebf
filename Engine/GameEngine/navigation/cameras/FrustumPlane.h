#pragma once

#include "core/math/Vector3.h"

// One side of a camera's view: a unit normal pointing inward and a distance.
// A point p is on the inner side when mNormal·p + mDistance is not negative.
struct FrustumPlane {
    Vector3 mNormal;
    float mDistance = 0.0f;

    // The dot product is rounded to float before the distance is added.
    float SignedDistance(const Vector3& p) const
    {
        const float dot = mNormal.Dot(p);
        return dot + mDistance;
    }
};

// The planes a camera keeps, in this order; there is no far plane.
enum FrustumSide { eFrustumNear, eFrustumA, eFrustumB, eFrustumC, eFrustumD, eFrustumSideCount };
