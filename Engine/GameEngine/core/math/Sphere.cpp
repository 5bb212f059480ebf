/*
 * Tests and merges bounding spheres by comparing centre distances with radii. The oriented tests
 * first bring centres into a common frame through the placements, which leave the radii unscaled.
 * The cone test works from cheap rejections to the nearest point on the cone's side.
 */
#include "core/math/Sphere.h"

#include <cmath>

#include "core/math/BoundingBox.h"

bool Sphere::Contains(const Sphere& outer, const Sphere& inner)
{
    if (inner.mRadius == 0.0f)
        return true;
    return (outer.mCenter - inner.mCenter).Length() + inner.mRadius <= outer.mRadius * 1.0001f;
}

Sphere& Sphere::Union(const Sphere& other, Sphere& out) const
{
    // Built in a local, so out may be this sphere or other.
    Sphere result;
    if (Contains(*this, other)) {
        result = *this;
    } else if (Contains(other, *this)) {
        result = other;
    } else {
        const Vector3 delta = other.mCenter - mCenter;
        const float d = delta.Length();
        // Neither sphere contains the other here, so d is not zero. With radii 1 and 2 and d = 5,
        // k is 0.6: the centre moves 3 along delta and the radius becomes 4, spanning -1 to 7.
        const float k = ((d + other.mRadius - mRadius) * 0.5f) / d;
        result.mCenter = mCenter + delta * k;
        result.mRadius = (d + mRadius + other.mRadius) * 0.5f;
    }
    out = result;
    return out;
}

bool Sphere::CollideOriented(const Sphere& a, const Transform& placeA, const Sphere& b, const Transform& placeB)
{
    return a.mRadius + b.mRadius > (a.WorldCenter(placeA) - b.WorldCenter(placeB)).Length();
}

bool Sphere::ContainsOriented(const Sphere& a, const Transform& placeA, const Sphere& b, const Transform& placeB)
{
    return a.mRadius - b.mRadius > (a.WorldCenter(placeA) - b.WorldCenter(placeB)).Length();
}

bool Sphere::ContainsBoxOriented(const Sphere& sphere, const Transform& placeSphere, const BoundingBox& box,
                                 const Transform& placeBox)
{
    const Vector3 c = placeBox.InverseTransformPoint(sphere.WorldCenter(placeSphere));
    for (int i = 0; i < 8; ++i) {
        Vector3 corner;
        box.GetCorner(i, corner);
        // Negated so that a NaN distance also fails.
        if (!((corner - c).Length() < sphere.mRadius))
            return false;
    }
    return true;
}

bool Sphere::IntersectsCone(const Vector3& apex, const Vector3& axis, float length, float cosHalfAngle) const
{
    const Vector3 v = mCenter - apex;
    const float r = mRadius;
    const float vv = v.LengthSquared();
    if ((r + length) * (r + length) < vv)
        return false;
    if (vv < r * r)
        return true;
    const float u = v.Dot(axis);
    if (u < -r)
        return false;
    const Vector3 w = v - axis * u;
    float e = w.Length();
    if (e < 1e-20f)
        e = 0.0f;
    const float s = std::sqrt(1.0f - cosHalfAngle * cosHalfAngle);
    // At depth u the cone's radius is u times the tangent of the half angle: cosine 0.6 and u = 3
    // give 4. A centre within that radius has already passed the length check.
    if (u * s / cosHalfAngle >= e)
        return true;
    // Unit direction along the cone's side towards the centre; on the axis w is used undivided to
    // avoid dividing by zero.
    const Vector3 g = axis * cosHalfAngle + (e == 0.0f ? w : w / e) * s;
    float k = v.Dot(g);
    if (k < 0.0f)
        k = 0.0f;
    if (k > length)
        k = length;
    return r * r > (v - g * k).LengthSquared();
}
