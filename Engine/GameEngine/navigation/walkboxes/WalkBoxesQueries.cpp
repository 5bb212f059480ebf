// The questions asked of walk boxes: nearest points, the triangle under a
// position, snapping onto them and the ray test. Every one but the
// nearest-triangle lookup (through its tree) scans all triangles in index
// order and allocates nothing.
#include <cmath>
#include <limits>

#include "navigation/walkboxes/SegmentMath.h"
#include "navigation/walkboxes/WalkBoxes.h"

namespace {

constexpr float kSideTolerance = 0.00001f;
constexpr float kOnTriangle = 0.00001f;

// A triangle's unit normal; false before the topology gave it one.
bool NormalOf(const WalkBoxes& boxes, int t, Vector3& normal)
{
    const int32_t n = boxes.mTris[t].mNormal;
    if (n < 0 || n >= boxes.mNormals.GetSize())
        return false;
    normal = boxes.mNormals[n];
    return true;
}

bool IsSkipped(const WalkBoxes::Tri& tri, bool includeDisabled)
{
    return !includeDisabled && tri.mFlags.Test(WalkBoxes::eTriNotWalkable);
}

} // namespace

// Drops p onto the triangle's plane, then tests the result against the corners GetCornerPos gives
// for r. With out null or projectOnly set, the return value says whether the projection is inside;
// otherwise it is true and out gets the projection or the nearest point of the outline. A
// degenerate triangle or one without a normal gives false and leaves out untouched.
bool WalkBoxes::ClosestPointOnTri(int t, const Vector3& p, float r, Vector3* out, bool projectOnly) const
{
    Vector3 normal;
    if (mTris[t].mFlags.Test(eTriDegenerate) || !NormalOf(*this, t, normal))
        return false;
    const Vector3& c0 = mVerts[mTris[t].mVerts[0]].mPos;
    // Needs a unit normal. With normal (0, 1, 0), c0.y = 2 and p.y = 5 the bracket is 3, and q.y
    // becomes 2.
    const Vector3 q = p - normal * (normal.Dot(p) - normal.Dot(c0));
    const Vector3 corners[3] = {GetCornerPos(t, 0, r), GetCornerPos(t, 1, r), GetCornerPos(t, 2, r)};
    bool inside = true;
    bool haveCandidate = false;
    Vector3 nearest;
    float nearestDistance = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const Vector3& a = corners[k];
        const Vector3& b = corners[(k + 1) % 3];
        // Positive on the inner side when the corners run counter-clockwise about the normal. For
        // normal (0, 0, 1), a = (0, 0, 0), b = (1, 0, 0) and q = (0.5, -1, 0) the value is -1: q
        // is outside, and (0.5, 0, 0) is a candidate at distance 1.
        if (normal.Dot((b - a).Cross(q - a)) >= -kSideTolerance)
            continue;
        inside = false;
        const Vector3 candidate = segment_math::NearestPointOnSegment(a, b, q);
        const float distance = (candidate - q).Length();
        if (!haveCandidate || distance < nearestDistance) {
            nearest = candidate;
            nearestDistance = distance;
            haveCandidate = true;
        }
    }
    if (!out)
        return inside;
    if (projectOnly) {
        *out = q;
        return inside;
    }
    *out = inside ? q : nearest;
    return true;
}

bool WalkBoxes::IsPointInTri(int t, const Vector3& p) const
{
    Vector3 normal;
    if (!NormalOf(*this, t, normal))
        return false;
    const Tri& tri = mTris[t];
    const Vector3& c0 = mVerts[tri.mVerts[0]].mPos;
    const Vector3 q = p - normal * (normal.Dot(p) - normal.Dot(c0));
    for (int k = 0; k < 3; ++k) {
        // mEdgeDir indexes mNormals too, so edge directions and normals share that array. The side
        // test has no tolerance, unlike ClosestPointOnTri, but exactly zero, a point on the edge,
        // still counts as inside.
        const int32_t dir = tri.mEdgeInfo[k].mEdgeDir;
        if (dir < 0 || dir >= mNormals.GetSize())
            return false;
        if (normal.Dot(mNormals[dir].Cross(q - mVerts[tri.mVerts[k]].mPos)) < 0.0f)
            return false;
    }
    return true;
}

int WalkBoxes::FindNearestTri(const Vector3& p) const
{
    int found = -1;
    // The scan runs whenever the tree lookup returns false; found is used only on true.
    return mTriIndex.FindNearest(*this, p, found) ? found : ScanNearestTri(p);
}

int WalkBoxes::ScanNearestTri(const Vector3& p) const
{
    int found = -1;
    float best = 0.0f;
    for (int t = 0; t < mTris.GetSize(); ++t) {
        // projectOnly drops triangles whose projection of p falls outside, so the distance is
        // measured straight to the plane. Disabled triangles are not skipped.
        Vector3 q;
        if (!ClosestPointOnTri(t, p, 0.0f, &q, true))
            continue;
        const float distance = (q - p).Length();
        if (found < 0 || distance < best) {
            found = t;
            best = distance;
        }
    }
    return found;
}

bool WalkBoxes::SnapToWalkBoxes(const Vector3& p, float r, Vector3* out, bool includeDisabled, float h) const
{
    if (mTris.IsEmpty())
        return false;
    // -1 asks for no height limit; any other h casts a ray straight down from h above p.
    if (h != -1.0f)
        return IntersectRay(p + Vector3(0.0f, h, 0.0f), Vector3(0.0f, -1.0f, 0.0f), 0.0f, out, false, h);
    Vector3 best = p;
    bool found = false;
    for (int t = 0; t < mTris.GetSize(); ++t) {
        if (IsSkipped(mTris[t], includeDisabled))
            continue;
        Vector3 normal;
        // A vertical triangle has a normal.y of zero, which the division below cannot take.
        if (!NormalOf(*this, t, normal) || normal.y == 0.0f)
            continue;
        const Vector3& c0 = mVerts[mTris[t].mVerts[0]].mPos;
        const Vector3 v = p + Vector3(0.0f, (normal.Dot(c0) - normal.Dot(p)) / normal.y, 0.0f);
        Vector3 c;
        if (!ClosestPointOnTri(t, v, r, &c, false))
            continue;
        const float distance = (c - v).Length();
        if (distance < kOnTriangle) {
            if (out)
                *out = c;
            return true;
        }
        if (!found || (v - best).Length() > distance) {
            best = c;
            found = true;
        }
    }
    // A miss still writes the best point, or p itself when no triangle qualified; SearchPath
    // ignores the return value and looks up the triangle at this point.
    if (out)
        *out = best;
    return false;
}

// Triangle 0 is one triangle among the others: it is skipped when disabled,
// and a hit on it is accepted, so a click never lands on a disabled floor.
// Among the hits the lowest index wins, not the one nearest the origin.
bool WalkBoxes::IntersectRay(const Vector3& origin, const Vector3& dir, float r, Vector3* out, bool includeDisabled,
                             float h) const
{
    if (mTris.IsEmpty())
        return false;
    Vector3 best(0.0f, 0.0f, 0.0f);
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int t = 0; t < mTris.GetSize(); ++t) {
        if (IsSkipped(mTris[t], includeDisabled))
            continue;
        Vector3 normal;
        if (!NormalOf(*this, t, normal))
            continue;
        const float along = normal.Dot(dir);
        if (along == 0.0f)
            continue;
        const Vector3& c0 = mVerts[mTris[t].mVerts[0]].mPos;
        const Vector3 v = origin + dir * ((normal.Dot(c0) - normal.Dot(origin)) / along);
        Vector3 c;
        if (!ClosestPointOnTri(t, v, r, &c, false))
            continue;
        float distance;
        if (h == -1.0f) {
            distance = (c - v).Length();
        } else if (h >= std::fabs(origin.y - h - v.y)) {
            // With SnapToWalkBoxes as caller, origin.y - h is p.y, so the plane must be met within
            // h of p's height: p.y = 2 and h = 1 accept v.y from 1 to 3. Only the horizontal gap
            // counts then.
            const float dx = c.x - v.x;
            const float dz = c.z - v.z;
            distance = std::sqrt(dx * dx + dz * dz);
        } else {
            continue;
        }
        if (distance < kOnTriangle) {
            if (out)
                *out = c;
            return true;
        }
        if (distance < bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    // As in SnapToWalkBoxes, false can come with a written point: the candidate with the smallest
    // gap, or the zero vector when there was none.
    if (out)
        *out = best;
    return false;
}
