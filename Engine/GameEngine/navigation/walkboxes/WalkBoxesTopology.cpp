// The topology build: normals, degenerate bits, neighbour links and the
// corner offsets of the agent-radius model. Results are those of the plain
// scans (lowest matching normal, last neighbour in index order, boundary
// edges in triangle order) reached through a hash, a sort and per-vertex
// lists, so that a build is not quadratic in the triangle count.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "navigation/walkboxes/SegmentMath.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "navigation/walkboxes/WalkBoxesPointGrid.h"

using segment_math::ClosestPointsOfSegments;
using segment_math::Normalized;

namespace {

// The boundary-corner step measures with this radius.
constexpr float kProbeRadius = 0.01f;
constexpr float kDegenerateDot = 0.99999f;

// Edges without a neighbour at each vertex, in triangle order, then edge
// order: the order in which a scan of all triangles meets them.
struct BoundaryIndex {
    std::vector<int32_t> mStart; // per vertex, into mEdges; one more than vertices
    std::vector<int32_t> mEdges; // triangle * 3 + edge
};

} // namespace

class WalkBoxes::TopologyBuild {
public:
    explicit TopologyBuild(WalkBoxes& boxes) : mBoxes(boxes), mNormals(kNormalTolerance) {}

    void Run();
    int FindOrAddNormal(const Vector3& n);
    bool GetCornerEdges(int t, int e, float r, bool second, CornerEdges& out);
    void IndexBoundaries();
    // The grid takes the directions already stored, lowest index first.
    void SeedNormals()
    {
        for (int i = 0; i < mBoxes.mNormals.GetSize(); ++i)
            mNormals.Add(mBoxes.mNormals[i], i);
    }

private:
    void NormalsAndEdgeDirs();
    void Neighbours();
    void Corners();
    void BoundaryCorners();
    void PulledInEdge(int32_t packed, int32_t v, float r, Vector3& atV, Vector3& other) const;

    WalkBoxes& mBoxes;
    WalkBoxesPointGrid mNormals;
    BoundaryIndex mBoundary;
};

int WalkBoxes::TopologyBuild::FindOrAddNormal(const Vector3& n)
{
    DCArray<Vector3>& normals = mBoxes.mNormals;
    const int32_t found = mNormals.Find(n, [&normals](int32_t i) { return normals[i]; });
    if (found >= 0)
        return found;
    if (normals.GetSize() == normals.GetCapacity())
        normals.SetCapacity(normals.GetCapacity() + std::max(10, normals.GetCapacity()));
    normals.Add(n);
    mNormals.Add(n, normals.GetSize() - 1);
    return normals.GetSize() - 1;
}

void WalkBoxes::TopologyBuild::Run()
{
    mBoxes.mNormals.mSize = 0;
    mNormals.Clear();
    NormalsAndEdgeDirs();
    Neighbours();
    Corners();
    BoundaryCorners();
    for (Tri& tri : mBoxes.mTris)
        tri.mMaxRadius = 100000.0f;
}

void WalkBoxes::TopologyBuild::NormalsAndEdgeDirs()
{
    for (Tri& tri : mBoxes.mTris) {
        const Vector3 c[3] = {mBoxes.mVerts[tri.mVerts[0]].mPos, mBoxes.mVerts[tri.mVerts[1]].mPos,
                              mBoxes.mVerts[tri.mVerts[2]].mPos};
        const Vector3 u1 = Normalized(c[1] - c[0]);
        const Vector3 u2 = Normalized(c[2] - c[0]);
        tri.mNormal = FindOrAddNormal(Normalized(u1.Cross(u2)));
        // Only two edges leaving corner 0 the same way make a triangle
        // degenerate; opposite or empty edges do not.
        tri.mFlags.Set(eTriDegenerate, u1.Dot(u2) >= kDegenerateDot);
        for (int k = 0; k < 3; ++k)
            tri.mEdgeInfo[k].mEdgeDir = FindOrAddNormal(Normalized(c[(k + 1) % 3] - c[k]));
    }
}

// A sort of all edges by their vertex pair gives each edge the edges of other
// triangles it shares; of those the last in (triangle, edge) order wins, as
// when every pair of triangles is compared in index order.
void WalkBoxes::TopologyBuild::Neighbours()
{
    struct Key {
        uint64_t mPair;
        int32_t mPacked;
        bool operator<(const Key& o) const { return mPair != o.mPair ? mPair < o.mPair : mPacked < o.mPacked; }
    };
    std::vector<Key> keys;
    keys.reserve(size_t(mBoxes.mTris.GetSize()) * 3);
    for (int t = 0; t < mBoxes.mTris.GetSize(); ++t) {
        Tri& tri = mBoxes.mTris[t];
        for (int k = 0; k < 3; ++k) {
            tri.mEdgeInfo[k].mEdgeFlags &= ~eEdgeHasNeighbour;
            tri.mEdgeInfo[k].mEdgeDest = -1;
            const uint32_t a = uint32_t(tri.mVerts[k]);
            const uint32_t b = uint32_t(tri.mVerts[(k + 1) % 3]);
            keys.push_back({uint64_t(std::min(a, b)) << 32 | std::max(a, b), t * 3 + k});
        }
    }
    std::sort(keys.begin(), keys.end());
    for (size_t first = 0; first < keys.size();) {
        size_t end = first + 1;
        while (end < keys.size() && keys[end].mPair == keys[first].mPair)
            ++end;
        for (size_t i = first; end - first > 1 && i < end; ++i) {
            const int32_t t = keys[i].mPacked / 3;
            // A triangle's own edges are adjacent in the run: at most three to pass.
            size_t j = end;
            while (j > first && keys[j - 1].mPacked / 3 == t)
                --j;
            if (j == first)
                continue;
            Edge& edge = mBoxes.mTris[t].mEdgeInfo[keys[i].mPacked % 3];
            edge.mEdgeFlags |= eEdgeHasNeighbour;
            edge.mEdgeDest = keys[j - 1].mPacked / 3;
            edge.mEdgeDestEdge = keys[j - 1].mPacked % 3;
        }
        first = end;
    }
}

// Moving a corner by its scale times r along the bisector puts it at r from
// both of the triangle's edges there: the triangle shrunk by r.
void WalkBoxes::TopologyBuild::Corners()
{
    for (Tri& tri : mBoxes.mTris) {
        for (int k = 0; k < 3; ++k) {
            Edge& edge = tri.mEdgeInfo[k];
            edge.mV1 = tri.mVerts[k];
            edge.mV2 = tri.mVerts[(k + 1) % 3];
            const Vector3 at = mBoxes.mVerts[tri.mVerts[k]].mPos;
            const Vector3 a = Normalized(mBoxes.mVerts[tri.mVerts[(k + 1) % 3]].mPos - at);
            const Vector3 b = Normalized(mBoxes.mVerts[tri.mVerts[(k + 2) % 3]].mPos - at);
            // Rounding can push the cosine of a degenerate corner past 1, and a
            // zero angle has no finite scale: such a corner does not move.
            const float theta = std::acos(std::clamp(a.Dot(b), -1.0f, 1.0f));
            const float half = std::sin(theta / 2.0f);
            tri.mVertOffsets[k] = FindOrAddNormal(Normalized(a + b));
            tri.mVertScales[k] = half > 0.0f ? 1.0f / half : 0.0f;
        }
    }
}

void WalkBoxes::TopologyBuild::IndexBoundaries()
{
    const int verts = mBoxes.mVerts.GetSize();
    mBoundary.mStart.assign(size_t(verts) + 1, 0);
    mBoundary.mEdges.clear();
    const auto each = [this](auto&& visit) {
        for (int t = 0; t < mBoxes.mTris.GetSize(); ++t)
            for (int k = 0; k < 3; ++k) {
                const Edge& edge = mBoxes.mTris[t].mEdgeInfo[k];
                if (edge.mEdgeFlags & eEdgeHasNeighbour)
                    continue;
                visit(edge.mV1, t * 3 + k);
                if (edge.mV2 != edge.mV1)
                    visit(edge.mV2, t * 3 + k);
            }
    };
    each([this](int32_t v, int32_t) { ++mBoundary.mStart[size_t(v) + 1]; });
    for (int v = 0; v < verts; ++v)
        mBoundary.mStart[size_t(v) + 1] += mBoundary.mStart[size_t(v)];
    mBoundary.mEdges.resize(size_t(mBoundary.mStart[size_t(verts)]));
    std::vector<int32_t> next(mBoundary.mStart.begin(), mBoundary.mStart.end() - 1);
    each([&](int32_t v, int32_t packed) { mBoundary.mEdges[size_t(next[size_t(v)]++)] = packed; });
}

// The pulled-in ends of a boundary edge: the corner holding v, then the other.
void WalkBoxes::TopologyBuild::PulledInEdge(int32_t packed, int32_t v, float r, Vector3& atV, Vector3& other) const
{
    const int t = packed / 3;
    const int e = packed % 3;
    const int holding = mBoxes.mTris[t].mEdgeInfo[e].mV1 == v ? e : (e + 1) % 3;
    const int far = holding == e ? (e + 1) % 3 : e;
    atV = mBoxes.GetCornerPos(t, holding, r);
    other = mBoxes.GetCornerPos(t, far, r);
}

bool WalkBoxes::TopologyBuild::GetCornerEdges(int t, int e, float r, bool second, CornerEdges& out)
{
    const Tri& tri = mBoxes.mTris[t];
    if (!(tri.mEdgeInfo[e].mEdgeFlags & eEdgeHasNeighbour))
        return false;
    const int32_t v = tri.mVerts[second ? (e + 1) % 3 : e];
    const int32_t* list = mBoundary.mEdges.data() + mBoundary.mStart[size_t(v)];
    const int32_t count = mBoundary.mStart[size_t(v) + 1] - mBoundary.mStart[size_t(v)];
    if (count < 2)
        return false;
    // (A) is the first boundary edge at v; (B) the first of the last triangle
    // holding one after (A), which in (A)'s own triangle is the next one.
    const int32_t a = list[0];
    const int32_t lastTri = list[count - 1] / 3;
    int32_t b = list[1];
    if (lastTri != a / 3)
        for (int32_t i = count - 1; i > 0 && list[i] / 3 == lastTri; --i)
            b = list[i];

    Vector3 p1, p2, p3, p4;
    PulledInEdge(a, v, r, p1, p2);
    PulledInEdge(b, v, r, p3, p4);
    const bool aInT = a / 3 == t;
    const bool bInT = b / 3 == t;
    bool aFirst;
    if (aInT != bInT) {
        aFirst = aInT;
    } else if (aInT) {
        aFirst = false;
    } else {
        const DCArray<Vector3>& normals = mBoxes.mNormals;
        const Vector3 at = mBoxes.mVerts[v].mPos;
        const Vector3 along = normals[tri.mEdgeInfo[e].mEdgeDir] * (second ? -1.0f : 1.0f);
        const int otherEdge = second ? (e + 1) % 3 : (e + 2) % 3;
        const Vector3 across = normals[tri.mEdgeInfo[otherEdge].mEdgeDir] * (second ? 1.0f : -1.0f);
        const Vector3 lineEnd = p2 + Normalized(p1 - p2) * 10000.0f;
        Vector3 x1, x2;
        ClosestPointsOfSegments(at, at + along * 10000.0f, p2, lineEnd, x1, nullptr);
        ClosestPointsOfSegments(at, at + across * 10000.0f, p2, lineEnd, x2, nullptr);
        const float d1 = (x1 - at).LengthSquared();
        const float d2 = (x2 - at).LengthSquared();
        if (!second) {
            if (d1 < 0.001f)
                aFirst = true;
            else if (d2 <= 0.001f)
                aFirst = false;
            else
                aFirst = (p2 - x1).Length() < (p2 - x2).Length();
        } else {
            if (d1 < 0.001f || d2 <= 0.001f)
                aFirst = false;
            else
                aFirst = (p1 - x1).Length() < (p1 - x2).Length();
        }
    }
    const int32_t firstEdge = aFirst ? a : b;
    const int32_t secondEdge = aFirst ? b : a;
    out.mTri[0] = firstEdge / 3;
    out.mEdge[0] = firstEdge % 3;
    out.mTri[1] = secondEdge / 3;
    out.mEdge[1] = secondEdge % 3;
    out.mP1 = aFirst ? p1 : p3;
    out.mP2 = aFirst ? p2 : p4;
    out.mP3 = aFirst ? p3 : p1;
    out.mP4 = aFirst ? p4 : p2;
    return true;
}

// A corner on the mesh's outer boundary that its triangle reaches through a
// shared edge moves to where the two boundary lines, pulled in, meet.
void WalkBoxes::TopologyBuild::BoundaryCorners()
{
    const int tris = mBoxes.mTris.GetSize();
    std::vector<int32_t> offsets(size_t(tris) * 3);
    std::vector<float> scales(size_t(tris) * 3);
    for (int t = 0; t < tris; ++t)
        for (int k = 0; k < 3; ++k) {
            offsets[size_t(t) * 3 + k] = mBoxes.mTris[t].mVertOffsets[k];
            scales[size_t(t) * 3 + k] = mBoxes.mTris[t].mVertScales[k];
        }
    IndexBoundaries();
    for (int t = 0; t < tris; ++t)
        for (int e = 0; e < 3; ++e)
            for (const bool second : {false, true}) {
                CornerEdges found;
                if (!GetCornerEdges(t, e, kProbeRadius, second, found))
                    continue;
                Vector3 x;
                ClosestPointsOfSegments(found.mP2, found.mP2 + (found.mP1 - found.mP2) * 1000.0f, found.mP4,
                                        found.mP4 + (found.mP3 - found.mP4) * 1000.0f, x, nullptr);
                const int corner = second ? (e + 1) % 3 : e;
                const Vector3 d = x - mBoxes.mVerts[mBoxes.mTris[t].mVerts[corner]].mPos;
                const float length = d.Length();
                const size_t slot = size_t(t) * 3 + corner;
                if (length < 1e-20f) {
                    offsets[slot] = FindOrAddNormal(d);
                    scales[slot] = 0.0f;
                } else {
                    offsets[slot] = FindOrAddNormal(d / length);
                    scales[slot] = length / kProbeRadius;
                }
            }
    for (int t = 0; t < tris; ++t)
        for (int k = 0; k < 3; ++k) {
            mBoxes.mTris[t].mVertOffsets[k] = offsets[size_t(t) * 3 + k];
            mBoxes.mTris[t].mVertScales[k] = scales[size_t(t) * 3 + k];
        }
}

Vector3 WalkBoxes::GetCornerPos(int t, int k, float r) const
{
    const Tri& tri = mTris[t];
    const Vector3& pos = mVerts[tri.mVerts[k]].mPos;
    const int32_t offset = tri.mVertOffsets[k];
    // Before the first build a corner has no direction yet.
    if (offset < 0 || offset >= mNormals.GetSize())
        return pos;
    return pos + mNormals[offset] * tri.mVertScales[k] * r;
}

bool WalkBoxes::HasValidCorners() const
{
    const int verts = mVerts.GetSize();
    const auto valid = [verts](int32_t v) { return v >= 0 && v < verts; };
    for (const Tri& tri : mTris)
        if (!std::all_of(tri.mVerts.begin(), tri.mVerts.end(), valid))
            return false;
    for (const Quad& quad : mQuads)
        if (!std::all_of(quad.mVerts.begin(), quad.mVerts.end(), valid))
            return false;
    return true;
}

bool WalkBoxes::BuildTopology()
{
    // Also when the build refuses: the caller may have changed the arrays.
    mTriIndex.Invalidate();
    mbClosedBitsKnown = false;
    if (!HasValidCorners())
        return false;
    TopologyBuild(*this).Run();
    return true;
}

std::vector<int32_t> WalkBoxes::DegenerateTris() const
{
    std::vector<int32_t> found;
    for (int t = 0; t < mTris.GetSize(); ++t)
        if (mTris[t].mFlags.Test(eTriDegenerate))
            found.push_back(t);
    return found;
}

void WalkBoxes::ReportDegenerate(const std::vector<int32_t>& degenerate, int count)
{
    for (const int32_t t : degenerate) {
        if (t >= count)
            break;
        ConsolePrintf(0, nullptr, "Walkboxes have bad triangle (#%d)\n", t);
    }
}

void WalkBoxes::UpdateTopology()
{
    if (BuildTopology())
        ReportDegenerate(DegenerateTris(), mTris.GetSize());
}

int WalkBoxes::FindOrAddNormal(const Vector3& n)
{
    TopologyBuild build(*this);
    build.SeedNormals();
    return build.FindOrAddNormal(n);
}

bool WalkBoxes::GetCornerEdgesAtFirstVert(int t, int e, float r, CornerEdges& out)
{
    return GetCornerEdges(t, e, r, false, out);
}

bool WalkBoxes::GetCornerEdgesAtSecondVert(int t, int e, float r, CornerEdges& out)
{
    return GetCornerEdges(t, e, r, true, out);
}

bool WalkBoxes::GetCornerEdges(int t, int e, float r, bool second, CornerEdges& out)
{
    if (t < 0 || t >= mTris.GetSize() || e < 0 || e > 2 || !HasValidCorners())
        return false;
    TopologyBuild build(*this);
    build.IndexBoundaries();
    return build.GetCornerEdges(t, e, r, second, out);
}
