#pragma once

#include "core/math/Sphere.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"

// An axis-aligned box, valid when mMin <= mMax per component (not checked).
//
// Faces are named by one bit each: 1 the mMax.y plane (top), 2 mMin.y (bottom),
// 4 mMax.x, 8 mMin.x, 16 mMax.z, 32 mMin.z.
struct BoundingBox {
    Vector3 mMin;
    Vector3 mMax;

    enum Face { eTop = 1, eBottom = 2, eMaxX = 4, eMinX = 8, eMaxZ = 16, eMinZ = 32 };

    constexpr BoundingBox() = default;
    constexpr BoundingBox(const Vector3& min, const Vector3& max) : mMin(min), mMax(max) {}

    void SetToPoint(const Vector3& p) { mMin = mMax = p; }
    // Grows the box to hold p.
    void Extend(const Vector3& p);
    // Moves one face by the matching component of amount; other values do nothing.
    void GrowFace(int face, const Vector3& amount);
    // Forward 1 → 16 → 8 → 32 → 4 → 2 → 1, backward the reverse; 0 for a non-face.
    static int NextFace(int face, bool forward);
    // Bit 0, 1, 2 of index pick mMin (set) or mMax (clear) for x, y, z: 0 is mMax, 7 mMin.
    Vector3& GetCorner(int index, Vector3& out) const;
    Vector3& GetCenter(Vector3& out) const;
    Vector3& GetHalfExtents(Vector3& out) const;
    // The centre of a face; anything that is not a face gives the mMax.z face.
    Vector3& GetFaceCenter(Vector3& out, int face) const;
    // The face p lies on (within 1e-6), checking z, then x, then the top; else bottom.
    int GetFaceOfPoint(const Vector3& p) const;
    Vector3& ClampPoint(Vector3& out, const Vector3& p) const;
    Sphere& GetBoundingSphere(Sphere& out) const;

    // Outcode of a point: 4 x < min, 8 x > max, 2 y < min, 1 y > max, 16 z < min,
    // 32 z > max; 0 inside or on the surface.
    int Outcode(const Vector3& p) const;

    bool IntersectsSphere(const Sphere& s) const;
    bool IntersectsTriangle(const Vector3& a, const Vector3& b, const Vector3& c) const;
    // The segment of 1000·direction from start. Returns the face bit of the hit (0
    // for a miss) and writes the hit point when hit is given; a start inside the box
    // is its own hit.
    int IntersectRay(const Vector3& start, const Vector3& direction, Vector3* hit) const;

    // A radius about the box's own origin (not its centre) that holds every
    // corner: the quick reject of CollideOriented.
    float GetOriginRadius() const;

    // Oriented boxes and spheres placed in the world.
    static bool CollideOriented(const BoundingBox& a, const Transform& placeA, const BoundingBox& b,
                                const Transform& placeB);
    // The same with each box's GetOriginRadius() given, for callers that keep
    // it between tests: the same answer, without two square roots per pair.
    static bool CollideOriented(const BoundingBox& a, const Transform& placeA, float radiusA, const BoundingBox& b,
                                const Transform& placeB, float radiusB);
    // b inside a; exact when b stays axis-aligned in a's frame.
    static bool ContainsOriented(const BoundingBox& a, const Transform& placeA, const BoundingBox& b,
                                 const Transform& placeB);
    // Against the box grown by the radius (its corners count generously).
    static bool CollideSphereOriented(const BoundingBox& box, const Transform& placeBox, const Sphere& sphere,
                                      const Transform& placeSphere);
    static bool ContainsSphereOriented(const BoundingBox& box, const Transform& placeBox, const Sphere& sphere,
                                       const Transform& placeSphere);
};
