// Moving, splitting, merging and removing vertices and triangles, for the
// tools that edit walk boxes.
#include <vector>

#include "navigation/walkboxes/SegmentMath.h"
#include "navigation/walkboxes/WalkBoxes.h"

namespace {

constexpr float kSnapDistance = 0.05f;
// Compared with a squared length, so it stands for a distance of 0.000001, while kSnapDistance is
// compared with a plain length.
constexpr float kMergeDistanceSquared = 1e-12f;

// A fresh split copy lies exactly on its twin, so any drag shorter than kSnapDistance would snap
// it straight back and the two could never be pulled apart. TranslateSelectedVerts clears the
// mark, after which the vertex snaps like any other.
bool IsSnapSource(const WalkBoxes::Vert& vert)
{
    return vert.mFlags.Test(WalkBoxes::eVertSelected) && !vert.mFlags.Test(WalkBoxes::eVertSplitCopy);
}

} // namespace

void WalkBoxes::TranslateSelectedVerts(const Vector3& offset)
{
    for (Vert& vert : mVerts)
        if (vert.mFlags.Test(eVertSelected)) {
            vert.mPos = vert.mPos + offset;
            vert.mFlags.Clear(eVertSplitCopy);
        }
    UpdateTopology();
}

// Moves nothing itself: it adjusts the caller's offset, one triangle at a time, so each triangle
// is tested with the offset the earlier ones left. Per triangle, a snap to a vertex wins over a
// snap to an edge, and at most one snap is taken.
void WalkBoxes::DragSelectedVerts(Vector3& offset, bool snap) const
{
    for (int t = 0; t < mTris.GetSize(); ++t) {
        const Tri& tri = mTris[t];
        bool snapped = false;
        for (int k = 0; snap && !snapped && k < 3; ++k) {
            const int32_t w = tri.mVerts[k];
            if (!IsSnapSource(mVerts[w]))
                continue;
            const Vector3 moved = mVerts[w].mPos + offset;
            for (int other = 0; other < mVerts.GetSize(); ++other)
                if (other != w && (mVerts[other].mPos - moved).Length() < kSnapDistance) {
                    // The offset is replaced so that the corner lands on its target: a corner at x
                    // = 1 dragged by 0.98 comes within 0.02 of a vertex at x = 2, and the offset
                    // becomes 1.
                    offset = mVerts[other].mPos - mVerts[w].mPos;
                    snapped = true;
                    break;
                }
        }
        for (int u = 0; snap && !snapped && u < mTris.GetSize(); ++u) {
            if (u == t)
                continue;
            for (int k = 0; !snapped && k < 3; ++k) {
                const int32_t w = tri.mVerts[k];
                if (!mVerts[w].mFlags.Test(eVertSelected))
                    continue;
                const Vector3 moved = mVerts[w].mPos + offset;
                for (int e = 0; e < 3; ++e) {
                    const int32_t a = mTris[u].mVerts[e];
                    const int32_t b = mTris[u].mVerts[(e + 1) % 3];
                    // An edge that ends at the dragged vertex is never farther from the moved
                    // point than the drag is long, so without this test every short drag would be
                    // pulled back onto it.
                    if (a == w || b == w)
                        continue;
                    const Vector3 nearest = segment_math::NearestPointOnSegment(mVerts[a].mPos, mVerts[b].mPos, moved);
                    if ((nearest - moved).Length() < kSnapDistance) {
                        offset = nearest - mVerts[w].mPos;
                        snapped = true;
                        break;
                    }
                }
            }
        }
        if (tri.mNormal < 0 || tri.mNormal >= mNormals.GetSize())
            continue;
        Vector3 c[3];
        for (int k = 0; k < 3; ++k) {
            const Vert& vert = mVerts[tri.mVerts[k]];
            c[k] = vert.mFlags.Test(eVertSelected) ? vert.mPos + offset : vert.mPos;
        }
        const Vector3 a = c[1] - c[0];
        const Vector3 b = c[2] - c[1];
        const Vector3 d = c[0] - c[2];
        const Vector3& normal = mNormals[tri.mNormal];
        // A negative product means the winding has turned against the stored normal. Corners
        // (0,0,0), (0,0,1), (1,0,0) give a cross product of +y; dragging the third to (-1,0,0)
        // gives -y, and the whole selection's offset is dropped. A triangle flattened to zero area
        // still passes.
        if (a.Cross(b).Dot(normal) < 0.0f || b.Cross(d).Dot(normal) < 0.0f || d.Cross(a).Dot(normal) < 0.0f)
            offset = Vector3(0.0f, 0.0f, 0.0f);
    }
}

void WalkBoxes::SplitSelectedVerts()
{
    // Taken before the loop, so that vertices appended by the split are not split in turn.
    const int count = mVerts.GetSize();
    for (int i = 0; i < count; ++i) {
        if (!mVerts[i].mFlags.Test(eVertSelected))
            continue;
        const Set<int> users = GetTrisUsingVert(i);
        if (users.size() < 2)
            continue;
        const Vector3 at = mVerts[i].mPos;
        auto user = users.begin();
        // The first triangle keeps the original vertex and the others get copies, so three users
        // make two new vertices. All selected corners of that first triangle are marked, not just
        // this one.
        for (const int32_t corner : mTris[*user].mVerts)
            if (mVerts[corner].mFlags.Test(eVertSelected))
                mVerts[corner].mFlags.Set(eVertSplitCopy);
        for (++user; user != users.end(); ++user) {
            const int copy = FindOrAddVert(at, true);
            // Ends the whole split; triangles that already have their copies keep them.
            if (copy < 0)
                return;
            mVerts[copy].mFlags.Set(eVertSplitCopy);
            for (int32_t& corner : mTris[*user].mVerts)
                if (corner == i)
                    corner = copy;
        }
    }
}

void WalkBoxes::MergeCloseVerts()
{
    bool merged = true;
    // Each merge shifts the indices above j, so the search starts over from the first pair. It
    // ends because every merge removes a vertex.
    while (merged) {
        merged = false;
        for (int i = 0; !merged && i < mVerts.GetSize(); ++i)
            for (int j = i + 1; !merged && j < mVerts.GetSize(); ++j) {
                if ((mVerts[i].mPos - mVerts[j].mPos).LengthSquared() >= kMergeDistanceSquared)
                    continue;
                // The lower index survives with its position and flags. With i = 2 and j = 5,
                // corner 5 becomes 2, 7 becomes 6 and 3 stays.
                for (Tri& tri : mTris)
                    for (int32_t& corner : tri.mVerts)
                        corner = corner == j ? i : (corner > j ? corner - 1 : corner);
                mVerts.RemoveElement(j);
                merged = true;
            }
    }
}

// One pass: dropping each unused vertex in turn and renumbering after each
// drop gives the same arrays as renumbering once.
void WalkBoxes::RemoveUnusedVerts()
{
    // -1 marks an unused vertex; 0 only means used, until the next loop writes the real index.
    std::vector<int32_t> newIndex(size_t(mVerts.GetSize()), -1);
    for (const Tri& tri : mTris)
        for (const int32_t corner : tri.mVerts)
            if (corner >= 0 && corner < mVerts.GetSize())
                newIndex[size_t(corner)] = 0;
    int kept = 0;
    for (int v = 0; v < mVerts.GetSize(); ++v) {
        if (newIndex[size_t(v)] < 0)
            continue;
        newIndex[size_t(v)] = kept;
        // kept never exceeds v, so the copy cannot overwrite a vertex still to be read. With
        // vertex 1 of four unused, 2 and 3 move down to 1 and 2.
        if (kept != v)
            mVerts[kept] = mVerts[v];
        ++kept;
    }
    while (mVerts.GetSize() > kept)
        mVerts.RemoveElement(mVerts.GetSize() - 1);
    // Bounded by the old vertex count, as the corners still hold old indices; a corner outside it
    // is left as it was.
    for (Tri& tri : mTris)
        for (int32_t& corner : tri.mVerts)
            if (corner >= 0 && corner < int32_t(newIndex.size()))
                corner = newIndex[size_t(corner)];
}

// Quad buddies are stored, not derived, so they follow the triangles down;
// the removed triangle's buddy keeps no link to it.
void WalkBoxes::RemoveTri(int t)
{
    mTris.RemoveElement(t);
    // With t = 4, a buddy of 4 becomes -1, 6 becomes 5 and 2 stays.
    for (Tri& tri : mTris) {
        if (tri.mQuadBuddy == t)
            tri.mQuadBuddy = -1;
        else if (tri.mQuadBuddy > t)
            --tri.mQuadBuddy;
    }
    RemoveUnusedVerts();
}
