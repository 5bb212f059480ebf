// Selecting and picking, for the tools that edit walk boxes.
#include "core/math/Geometry.h"
#include "navigation/walkboxes/SegmentMath.h"
#include "navigation/walkboxes/WalkBoxes.h"

namespace {

// Triangles and vertices share the selection bit.
static_assert(int(WalkBoxes::eTriSelected) == int(WalkBoxes::eVertSelected));

// Tests the triangle bit on either record type, so one body serves vertices too, but only while
// the assertion above holds.
template <class Record>
Set<int> Selected(const DCArray<Record>& records)
{
    Set<int> found;
    for (int i = 0; i < records.GetSize(); ++i)
        if (records[i].mFlags.Test(WalkBoxes::eTriSelected))
            found.insert(i);
    return found;
}

} // namespace

// A negative v selects nothing, so a call with -1 and clearOthers just empties the vertex
// selection. Any other v must be a valid index into mVerts.
void WalkBoxes::SelectVert(int v, bool clearOthers)
{
    if (clearOthers)
        for (Vert& vert : mVerts)
            vert.mFlags.Clear(eVertSelected);
    if (v >= 0)
        mVerts[v].mFlags.Set(eVertSelected);
}

// Selects both halves of a quad, since the buddy triangle gets the bit along with t. clearOthers
// drops triangle bits only; vertices selected earlier stay selected.
void WalkBoxes::SelectTri(int t, bool clearOthers)
{
    if (clearOthers)
        for (Tri& tri : mTris)
            tri.mFlags.Clear(eTriSelected);
    if (t < 0)
        return;
    mTris[t].mFlags.Set(eTriSelected);
    const int buddy = mTris[t].mQuadBuddy;
    if (buddy < 0 || buddy >= mTris.GetSize())
        return;
    mTris[buddy].mFlags.Set(eTriSelected);
    for (const int32_t v : mTris[buddy].mVerts)
        mVerts[v].mFlags.Set(eVertSelected);
}

// Adds to the triangle selection without clearing it. SelectTri can set more vertex bits through a
// buddy, and the loop reads those bits live, so a later triangle may qualify within the same pass
// while an earlier one is not visited again.
void WalkBoxes::SelectTrisOfSelectedVerts()
{
    for (int t = 0; t < mTris.GetSize(); ++t) {
        const SArray<int32_t, 3>& corners = mTris[t].mVerts;
        if (mVerts[corners[0]].mFlags.Test(eVertSelected) && mVerts[corners[1]].mFlags.Test(eVertSelected) &&
            mVerts[corners[2]].mFlags.Test(eVertSelected))
            SelectTri(t, false);
    }
}

Set<int> WalkBoxes::GetSelectedTris() const
{
    return Selected(mTris);
}

Set<int> WalkBoxes::GetSelectedVerts() const
{
    return Selected(mVerts);
}

// Neighbouring triangles share corners; the set keeps each vertex once.
Set<int> WalkBoxes::GetVertsOfSelectedTris() const
{
    Set<int> found;
    for (const Tri& tri : mTris)
        if (tri.mFlags.Test(eTriSelected))
            found.insert(tri.mVerts.begin(), tri.mVerts.end());
    return found;
}

Set<int> WalkBoxes::GetTrisUsingVert(int v) const
{
    Set<int> found;
    for (int t = 0; t < mTris.GetSize(); ++t)
        for (const int32_t corner : mTris[t].mVerts)
            if (corner == v)
                found.insert(t);
    return found;
}

// Of the triangles the line passes through, the winner is the one whose centroid lies closest to
// the ray, not the one nearest to origin. A miss returns -1 and leaves distance at 10000000.
int WalkBoxes::PickTri(const Vector3& origin, const Vector3& dir, float& distance) const
{
    float best = 10000000.0f;
    int result = -1;
    for (int t = 0; t < mTris.GetSize(); ++t) {
        const Tri& tri = mTris[t];
        if (tri.mFlags.Test(eTriDisabled | eTriDegenerate | eTriNoPicking) || tri.mNormal < 0 ||
            tri.mNormal >= mNormals.GetSize())
            continue;
        const Vector3& normal = mNormals[tri.mNormal];
        const float along = normal.Dot(dir);
        // A direction parallel to the plane never crosses it at one point, and the division below
        // would have a zero divisor.
        if (along == 0.0f)
            continue;
        const Vector3 c[3] = {mVerts[tri.mVerts[0]].mPos, mVerts[tri.mVerts[1]].mPos, mVerts[tri.mVerts[2]].mPos};
        // Solves for the multiple of dir that reaches the plane. With normal (0, 1, 0), a plane at
        // height 0, origin at height 10 and dir.y of -2, it is (0 - 10) / -2 = 5. dir need not
        // have unit length for this.
        const Vector3 v = origin + dir * ((normal.Dot(c[0]) - normal.Dot(origin)) / along);
        if (!ClosestPointOnTri(t, v, 0.0f, nullptr, false))
            continue;
        const Vector3 centroid = (c[0] + c[1] + c[2]) * 0.33333334f;
        Vector3 onRay;
        ClosestPointOnRay(onRay, origin, dir, centroid);
        distance = (centroid - onRay).Length();
        if (distance < best) {
            best = distance;
            result = t;
        }
    }
    // The loop uses distance as scratch, so it may hold a losing candidate's value until this
    // line.
    distance = best;
    return result;
}

int WalkBoxes::PickVert(const Vector3& origin, const Vector3& dir, float& distance) const
{
    float best = 111111112.0f;
    int result = -1;
    for (int v = 0; v < mVerts.GetSize(); ++v) {
        Vector3 onRay;
        ClosestPointOnRay(onRay, origin, dir, mVerts[v].mPos);
        distance = (mVerts[v].mPos - onRay).Length();
        // Only vertices within 0.5 of the ray count, and on a tie the lower index stays.
        if (distance < 0.5f && distance < best) {
            best = distance;
            result = v;
        }
    }
    distance = best;
    return result;
}

// Returns triangle and edge packed as t * 256 + k: triangle 5, edge 2 gives 1282, which / 256 and
// % 256 take apart again. distance starts as the 0.5 limit and keeps that value on a miss.
int WalkBoxes::PickEdge(const Vector3& origin, const Vector3& dir, float& distance) const
{
    distance = 0.5f;
    int result = -1;
    const Vector3 end = origin + dir * 1000.0f;
    for (int t = 0; t < mTris.GetSize(); ++t) {
        const Tri& tri = mTris[t];
        for (int k = 0; k < 3; ++k) {
            // The edge shared with the quad buddy is the quad's inner diagonal, which cannot be
            // picked.
            if (tri.mQuadBuddy >= 0 && tri.mEdgeInfo[k].mEdgeDest == tri.mQuadBuddy)
                continue;
            Vector3 onEdge, onRay;
            segment_math::ClosestPointsOfSegments(mVerts[tri.mVerts[k]].mPos, mVerts[tri.mVerts[(k + 1) % 3]].mPos,
                                                  origin, end, onEdge, &onRay);
            const float between = (onEdge - onRay).Length();
            if (between < distance) {
                distance = between;
                result = t * 256 + k;
            }
        }
    }
    return result;
}

Set<int> WalkBoxes::PickEdgeVerts(const Vector3& origin, const Vector3& dir, float& distance) const
{
    Set<int> found;
    const int picked = PickEdge(origin, dir, distance);
    if (picked >= 0) {
        const Tri& tri = mTris[picked / 256];
        found.insert(tri.mVerts[picked % 256]);
        // Edge k runs from corner k to the next one, and the modulo closes the loop: edge 2 joins
        // corners 2 and 0.
        found.insert(tri.mVerts[(picked % 256 + 1) % 3]);
    }
    return found;
}
