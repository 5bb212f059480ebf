/*
 * Answers geometric questions about a box given by its mMin and mMax corners: face and corner
 * lookups, clamping and overlap tests. The triangle and ray tests share one scheme: Outcode marks
 * the faces a point lies beyond, kOutcodePlanes maps each bit to its plane, and CrossingInsideFace
 * checks where a segment crosses that plane. The oriented tests also take a Transform per shape
 * and compare along box axes or in one box's own space. The code relies on min not exceeding max
 * on each axis and does not check it.
 */
#include "core/math/BoundingBox.h"

#include <algorithm>
#include <cmath>

#include "core/math/Geometry.h"
#include "core/math/Matrix4.h"

namespace {

// The tolerance absorbs rounding in computed crossings, which may land just beside the face.
bool Near(float value, float bound)
{
    return bound - 1e-6f <= value && value <= bound + 1e-6f;
}

// The face planes an outcode bit stands for, in the order the crossing tests visit
// them: the bit, the axis and whether the plane is the max side.
struct OutcodePlane {
    int bit;
    int axis;
    bool max;
};
// The bits must match those Outcode sets: 4 and 8 for x, 2 and 1 for y, 16 and 32 for z.
constexpr OutcodePlane kOutcodePlanes[6] = {
    {4, 0, false}, {8, 0, true}, {2, 1, false}, {1, 1, true}, {16, 2, false}, {32, 2, true},
};

// Where the line start + t·delta meets the plane; true when the crossing's other two
// coordinates lie within the box (bounds included).
bool CrossingInsideFace(const BoundingBox& box, const OutcodePlane& plane, const Vector3& start, const Vector3& delta,
                        float& t, Vector3& crossing)
{
    const float value = plane.max ? box.mMax[plane.axis] : box.mMin[plane.axis];
    // Callers pass only planes that separate the segment's two ends, so delta is not zero on this
    // axis and t lies between 0 and 1.
    t = (value - start[plane.axis]) / delta[plane.axis];
    crossing = start + delta * t;
    for (int axis = 0; axis < 3; ++axis) {
        // On its own axis the crossing equals the plane value up to rounding, and testing it could
        // reject a real hit.
        if (axis == plane.axis)
            continue;
        if (!(crossing[axis] >= box.mMin[axis] && crossing[axis] <= box.mMax[axis]))
            return false;
    }
    return true;
}

} // namespace

// The radius is measured from the local origin, not the box centre, by taking the farther side on
// each axis. For min (-1, 0, 0) and max (2, 2, 1) the squares are 4, 4 and 1, giving 3.
float BoundingBox::GetOriginRadius() const
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        float lo = mMin[axis] * mMin[axis];
        float hi = mMax[axis] * mMax[axis];
        sum += std::max(lo, hi);
    }
    return std::sqrt(sum);
}

// The else relies on min <= max, where a point below min cannot also be above max. An inverted
// "empty" box would have only its min moved by a low first point, so start from a box that already
// holds a point.
void BoundingBox::Extend(const Vector3& p)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (mMin[axis] > p[axis])
            mMin[axis] = p[axis];
        else if (p[axis] > mMax[axis])
            mMax[axis] = p[axis];
    }
}

// Adds only the component along the face's axis, with its sign: a min face moves outwards for a
// negative value, so mMin.x of -1 with v.x of -0.5 becomes -1.5. An unknown face changes nothing.
void BoundingBox::GrowFace(int face, const Vector3& v)
{
    switch (face) {
    case eTop: mMax.y += v.y; break;
    case eBottom: mMin.y += v.y; break;
    case eMaxX: mMax.x += v.x; break;
    case eMinX: mMin.x += v.x; break;
    case eMaxZ: mMax.z += v.z; break;
    case eMinZ: mMin.z += v.z; break;
    default: break;
    }
}

// Steps through kCycle with wrap-around; adding 5 modulo 6 is one step back. From 1, forward gives
// 16 and backward gives 2. A value outside the cycle gives 0.
int BoundingBox::NextFace(int face, bool forward)
{
    static constexpr int kCycle[6] = {1, 16, 8, 32, 4, 2};
    for (int i = 0; i < 6; ++i) {
        if (kCycle[i] == face)
            return kCycle[forward ? (i + 1) % 6 : (i + 5) % 6];
    }
    return 0;
}

// A set bit picks the min side, so index 0 is the max corner, 7 the min corner, and 5 is (min x,
// max y, min z).
Vector3& BoundingBox::GetCorner(int index, Vector3& out) const
{
    out = Vector3((index & 1) ? mMin.x : mMax.x, (index & 2) ? mMin.y : mMax.y, (index & 4) ? mMin.z : mMax.z);
    return out;
}

Vector3& BoundingBox::GetCenter(Vector3& out) const
{
    out = (mMin + mMax) * 0.5f;
    return out;
}

Vector3& BoundingBox::GetHalfExtents(Vector3& out) const
{
    out = (mMax - mMin) * 0.5f;
    return out;
}

Vector3& BoundingBox::GetFaceCenter(Vector3& out, int face) const
{
    const Vector3 c = (mMin + mMax) * 0.5f;
    switch (face) {
    case eTop: out = Vector3(c.x, mMax.y, c.z); break;
    case eBottom: out = Vector3(c.x, mMin.y, c.z); break;
    case eMaxX: out = Vector3(mMax.x, c.y, c.z); break;
    case eMinX: out = Vector3(mMin.x, c.y, c.z); break;
    case eMinZ: out = Vector3(c.x, c.y, mMin.z); break;
    // Any value not listed above is treated as the max z face.
    default: out = Vector3(c.x, c.y, mMax.z); break;
    }
    return out;
}

// The order of the tests settles edges and corners: z wins over x, and x over y. eBottom is the
// fallback without a test of its own, so a point near no face also gives eBottom.
int BoundingBox::GetFaceOfPoint(const Vector3& p) const
{
    if (Near(p.z, mMax.z))
        return eMaxZ;
    if (Near(p.z, mMin.z))
        return eMinZ;
    if (Near(p.x, mMax.x))
        return eMaxX;
    if (Near(p.x, mMin.x))
        return eMinX;
    if (Near(p.y, mMax.y))
        return eTop;
    return eBottom;
}

Vector3& BoundingBox::ClampPoint(Vector3& out, const Vector3& p) const
{
    // Working on a copy lets out and p be the same vector.
    Vector3 r = p;
    for (int axis = 0; axis < 3; ++axis) {
        if (r[axis] < mMin[axis])
            r[axis] = mMin[axis];
        if (r[axis] > mMax[axis])
            r[axis] = mMax[axis];
    }
    out = r;
    return out;
}

// Centred on the box with half the diagonal as radius: (0, 0, 0) to (2, 4, 4) has a diagonal of 6,
// so the radius is 3 about (1, 2, 2).
Sphere& BoundingBox::GetBoundingSphere(Sphere& out) const
{
    out = Sphere((mMin + mMax) * 0.5f, (mMax - mMin).Length() * 0.5f);
    return out;
}

// Comparisons are strict, so a point on a face counts as inside, and 0 means inside or on the box.
// A point beyond max x and below min y gives 8 | 2 = 10.
int BoundingBox::Outcode(const Vector3& p) const
{
    int code = 0;
    if (p.x < mMin.x)
        code |= 4;
    if (p.x > mMax.x)
        code |= 8;
    if (p.y < mMin.y)
        code |= 2;
    if (p.y > mMax.y)
        code |= 1;
    if (p.z < mMin.z)
        code |= 16;
    if (p.z > mMax.z)
        code |= 32;
    return code;
}

// Sums the squared distance from the centre to the nearest box point, which avoids a square root.
// For a box from 0 to 1, centre (2, 2, 0.5) and radius 1.5, it compares 2.25 with 1 + 1 + 0;
// touching counts as a hit.
bool BoundingBox::IntersectsSphere(const Sphere& s) const
{
    float d2 = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        float c = s.mCenter[axis];
        float out = 0.0f;
        if (c < mMin[axis])
            out = mMin[axis] - c;
        else if (c > mMax[axis])
            out = c - mMax[axis];
        d2 += out * out;
    }
    return s.mRadius * s.mRadius >= d2;
}

bool BoundingBox::IntersectsTriangle(const Vector3& a, const Vector3& b, const Vector3& c) const
{
    const int oa = Outcode(a), ob = Outcode(b), oc = Outcode(c);
    // A bit shared by all three corners puts the whole triangle beyond one face.
    if (oa & ob & oc)
        return false;
    if (oa == 0 || ob == 0 || oc == 0)
        return true;

    const Vector3* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    const int codes[3][2] = {{oa, ob}, {ob, oc}, {oc, oa}};
    for (int e = 0; e < 3; ++e) {
        // The differing bits name the planes this edge crosses. With none, both ends lie beyond
        // the same faces, since neither code is 0 here, and the edge cannot reach the box.
        const int d = codes[e][0] ^ codes[e][1];
        if (d == 0)
            continue;
        const Vector3& start = *edges[e][0];
        const Vector3 delta = *edges[e][1] - start;
        for (const OutcodePlane& plane : kOutcodePlanes) {
            float t;
            Vector3 crossing;
            if ((d & plane.bit) && CrossingInsideFace(*this, plane, start, delta, t, crossing))
                return true;
        }
    }

    // The triangle's plane against the four box diagonals.
    Vector3 n = (b - a).Cross(c - a);
    n.Normalize();
    const float offset = -n.Dot(a);
    const Vector3 diagonals[4][2] = {
        {mMin, mMax},
        {Vector3(mMin.x, mMin.y, mMax.z), Vector3(mMax.x, mMax.y, mMin.z)},
        {Vector3(mMin.x, mMax.y, mMin.z), Vector3(mMax.x, mMin.y, mMax.z)},
        {Vector3(mMin.x, mMax.y, mMax.z), Vector3(mMax.x, mMin.y, mMin.z)},
    };
    // No edge meets the box at this point, so what remains is a box piercing the triangle's
    // interior. A plane that cuts through a box separates the ends of at least one diagonal, so
    // four tests are enough.
    for (const auto& diag : diagonals) {
        const float s0 = n.Dot(diag[0]) + offset;
        const float s1 = n.Dot(diag[1]) + offset;
        if ((s0 >= 0.0f) != (s1 >= 0.0f)) {
            // The signs differ, so the divisor is not zero: distances 3 and -1 place the point at
            // 3/4 of the diagonal.
            const Vector3 p = diag[0] + (diag[1] - diag[0]) * (s0 / (s0 - s1));
            if (PointInTriangle(p, a, b, c))
                return true;
        }
    }
    return false;
}

// Tests a segment of 1000 times direction, so the reach depends on direction's length. Returns 0
// on a miss and leaves hit untouched; hit may be null. A start inside the box is its own hit, with
// the face GetFaceOfPoint gives for it.
int BoundingBox::IntersectRay(const Vector3& start, const Vector3& direction, Vector3* hit) const
{
    const Vector3 end = start + direction * 1000.0f;
    const int os = Outcode(start);
    Vector3 best = start;
    if (os != 0) {
        const int oe = Outcode(end);
        if (os & oe)
            return 0;
        // The entry face is searched even when the segment ends inside the box, so
        // the hit lies on the box, never at a start outside it.
        const int d = os ^ oe;
        const Vector3 delta = end - start;
        // Crossings have t of at most 1, so 2 loses to the first one found. The smallest t is the
        // entry: for a box from 0 to 1, start (-1, 0.5, 0.5) and direction (1, 0, 0), x = 0 at t =
        // 0.001 beats x = 1 at 0.002.
        float bestT = 2.0f;
        bool found = false;
        for (const OutcodePlane& plane : kOutcodePlanes) {
            float t;
            Vector3 crossing;
            if ((d & plane.bit) && CrossingInsideFace(*this, plane, start, delta, t, crossing) && t < bestT) {
                bestT = t;
                best = crossing;
                found = true;
            }
        }
        if (!found)
            return 0;
    }
    if (hit)
        *hit = best;
    return GetFaceOfPoint(best);
}

bool BoundingBox::CollideOriented(const BoundingBox& A, const Transform& placeA, const BoundingBox& B,
                                  const Transform& placeB)
{
    return CollideOriented(A, placeA, A.GetOriginRadius(), B, placeB, B.GetOriginRadius());
}

// Looks for an axis on which the two boxes' projections are apart: three axes of A, three of B and
// the nine cross products. The radii must be at least those from GetOriginRadius, or the quick
// reject would discard real overlaps. Two boxes from -1 to 1, unrotated and 3 apart on x, pass it
// (3 < 3.46) but separate on the first axis, as 3 > 1 + 1.
bool BoundingBox::CollideOriented(const BoundingBox& A, const Transform& placeA, float radiusA, const BoundingBox& B,
                                  const Transform& placeB, float radiusB)
{
    // Quick reject on spheres about each box's origin that hold all its corners.
    if ((placeA.mTrans - placeB.mTrans).Length() >= radiusA + radiusB)
        return false;

    Matrix4 ma, mb;
    Matrix4::FromQuaternion(ma, placeA.mRot);
    Matrix4::FromQuaternion(mb, placeB.mRot);
    Vector3 axA[3], axB[3];
    for (int i = 0; i < 3; ++i) {
        axA[i] = Vector3(ma.m[i][0], ma.m[i][1], ma.m[i][2]);
        axB[i] = Vector3(mb.m[i][0], mb.m[i][1], mb.m[i][2]);
    }
    const Vector3 ea = (A.mMax - A.mMin) * 0.5f;
    const Vector3 eb = (B.mMax - B.mMin) * 0.5f;
    const Vector3 cA = placeA.TransformPoint((A.mMin + A.mMax) * 0.5f);
    const Vector3 cB = placeB.TransformPoint((B.mMin + B.mMax) * 0.5f);
    const Vector3 T = cB - cA;

    float R[3][3], absR[3][3], t[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // R holds B's axes expressed in A's frame, and t the centre offset in that frame; the
            // tests below reuse both.
            R[i][j] = axA[i].Dot(axB[j]);
            absR[i][j] = std::fabs(R[i][j]);
        }
        t[i] = T.Dot(axA[i]);
    }

    for (int i = 0; i < 3; ++i) {
        const float rb = eb.x * absR[i][0] + eb.y * absR[i][1] + eb.z * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea.x * absR[0][j] + ea.y * absR[1][j] + ea.z * absR[2][j];
        if (std::fabs(T.Dot(axB[j])) > ra + eb[j])
            return false;
    }
    // For A's axis i crossed with B's axis j, axis i itself adds nothing to A's extent and j
    // nothing to B's, so only the other two of each appear. tl is the centre offset along that
    // cross product, taken from t and R without forming the vector.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float tl = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::fabs(tl) > ra + rb)
                return false;
        }
    }
    return true;
}

bool BoundingBox::ContainsOriented(const BoundingBox& A, const Transform& placeA, const BoundingBox& B,
                                   const Transform& placeB)
{
    const Quaternion inv = placeA.mRot.Conjugate();
    // t and r place B relative to A, so A's bounds can be compared without rotating them.
    const Vector3 t = inv.Rotate(placeB.mTrans - placeA.mTrans);
    const Quaternion r = inv * placeB.mRot;
    const Vector3 P = r.Rotate(B.mMin) + t;
    const Vector3 Q = r.Rotate(B.mMax) + t;
    for (int i = 0; i < 8; ++i) {
        const Vector3 p((i & 1) ? Q.x : P.x, (i & 2) ? Q.y : P.y, (i & 4) ? Q.z : P.z);
        for (int axis = 0; axis < 3; ++axis) {
            if (!(A.mMin[axis] <= p[axis] && p[axis] <= A.mMax[axis]))
                return false;
        }
    }
    return true;
}

bool BoundingBox::CollideSphereOriented(const BoundingBox& box, const Transform& placeBox, const Sphere& sphere,
                                        const Transform& placeSphere)
{
    const Vector3 c = placeBox.InverseTransformPoint(sphere.WorldCenter(placeSphere));
    const float r = sphere.mRadius;
    // Widens the box by the radius on each axis: for sides from 0 to 1 and a radius of 0.5, the
    // centre may lie from -0.5 to 1.5, limits included.
    for (int axis = 0; axis < 3; ++axis) {
        if (!(box.mMin[axis] - r <= c[axis] && c[axis] <= box.mMax[axis] + r))
            return false;
    }
    return true;
}

bool BoundingBox::ContainsSphereOriented(const BoundingBox& box, const Transform& placeBox, const Sphere& sphere,
                                         const Transform& placeSphere)
{
    const Vector3 c = placeBox.InverseTransformPoint(sphere.WorldCenter(placeSphere));
    const float r = sphere.mRadius;
    // Shrinks the box by the radius instead. A sphere wider than a side leaves an empty range
    // there, so the result is false.
    for (int axis = 0; axis < 3; ++axis) {
        if (!(box.mMin[axis] + r <= c[axis] && c[axis] <= box.mMax[axis] - r))
            return false;
    }
    return true;
}
