#include "navigation/walkboxes/WalkBoxes.h"

#include <algorithm>

#include "navigation/walkboxes/WalkBoxesPointGrid.h"

namespace {

// Triangles and vertices grow by their capacity, at least 4 at a time.
template <class T>
T* Append(DCArray<T>& array)
{
    if (array.GetSize() == array.GetCapacity() &&
        !array.SetCapacity(array.GetCapacity() + std::max(4, array.GetCapacity())))
        return nullptr;
    return array.AddDefault();
}

void SeedVerts(const DCArray<WalkBoxes::Vert>& verts, WalkBoxesPointGrid& grid)
{
    for (int i = 0; i < verts.GetSize(); ++i)
        grid.Add(verts[i].mPos, i);
}

} // namespace

int WalkBoxes::AppendTri(const Vector3& a, const Vector3& b, const Vector3& c, bool newVerts, WalkBoxesPointGrid& grid)
{
    const Vector3 corners[3] = {a, b, c};
    int32_t indices[3];
    for (int k = 0; k < 3; ++k) {
        const int32_t found = newVerts ? -1 : grid.Find(corners[k], [this](int32_t i) { return mVerts[i].mPos; });
        if (found >= 0) {
            indices[k] = found;
            continue;
        }
        Vert* vert = Append(mVerts);
        if (!vert)
            return -1;
        vert->mPos = corners[k];
        indices[k] = mVerts.GetSize() - 1;
        grid.Add(corners[k], indices[k]);
    }
    Tri* tri = Append(mTris);
    if (!tri)
        return -1;
    for (int k = 0; k < 3; ++k)
        tri->mVerts[k] = indices[k];
    return mTris.GetSize() - 1;
}

int WalkBoxes::FindOrAddVert(const Vector3& p, bool add)
{
    if (!add)
        for (int i = 0; i < mVerts.GetSize(); ++i)
            if (WalkBoxesPointGrid::IsWithin(mVerts[i].mPos, p, kVertTolerance))
                return i;
    Vert* vert = Append(mVerts);
    if (!vert)
        return -1;
    vert->mPos = p;
    return mVerts.GetSize() - 1;
}

int WalkBoxes::AddTri(const Vector3& a, const Vector3& b, const Vector3& c, bool newVerts)
{
    WalkBoxesPointGrid grid(kVertTolerance);
    if (!newVerts)
        SeedVerts(mVerts, grid);
    const int t = AppendTri(a, b, c, newVerts, grid);
    UpdateTopology();
    return t;
}

// Vertices are only ever appended while the quads turn into triangles, so one
// grid serves every lookup, and a triangle found no vertex that a rebuild
// between two quads would have changed: one build afterwards gives what a
// build after each triangle would.
int WalkBoxes::ConvertQuads()
{
    WalkBoxesPointGrid grid(kVertTolerance);
    SeedVerts(mVerts, grid);
    int added = 0;
    for (int q = 0; q < mQuads.GetSize(); ++q) {
        const SArray<int32_t, 4> v = mQuads[q].mVerts;
        const auto pos = [this](int32_t i) { return mVerts[i].mPos; };
        if (AppendTri(pos(v[0]), pos(v[1]), pos(v[2]), false, grid) >= 0)
            ++added;
        if (AppendTri(pos(v[3]), pos(v[2]), pos(v[1]), false, grid) >= 0)
            ++added;
    }
    mQuads.Clear();
    return added;
}

void WalkBoxes::MoveVert(int v, const Vector3& p)
{
    if (v < 0 || v >= mVerts.GetSize())
        return;
    mVerts[v].mPos = p;
    mTriIndex.Invalidate();
}
