#pragma once

#include "core/math/Transform.h"
#include "core/math/Vector3.h"

struct BoundingBox;

// A bounding sphere; a radius of exactly 0 marks an empty sphere.
struct Sphere {
    Vector3 mCenter;
    float mRadius = 0.0f;

    constexpr Sphere() = default;
    constexpr Sphere(const Vector3& center, float radius) : mCenter(center), mRadius(radius) {}

    // inner lies within outer, with 0.01 percent of slack; an empty inner always does.
    static bool Contains(const Sphere& outer, const Sphere& inner);
    // The smallest sphere holding this and other; an empty sphere adds nothing.
    Sphere& Union(const Sphere& other, Sphere& out) const;

    // The sphere's centre in the world.
    Vector3 WorldCenter(const Transform& place) const { return place.TransformPoint(mCenter); }

    static bool CollideOriented(const Sphere& a, const Transform& placeA, const Sphere& b, const Transform& placeB);
    // b lies inside a.
    static bool ContainsOriented(const Sphere& a, const Transform& placeA, const Sphere& b, const Transform& placeB);
    // Every corner of the box strictly inside the sphere.
    static bool ContainsBoxOriented(const Sphere& sphere, const Transform& placeSphere, const BoundingBox& box,
                                    const Transform& placeBox);

    // Against the cone from apex along a unit axis, length long, with the given
    // cosine of its half angle.
    bool IntersectsCone(const Vector3& apex, const Vector3& axis, float length, float cosHalfAngle) const;
};
