// The path search: an A* over the triangles whose states are crossings of
// triangle edges at concrete points (cost: the polyline through them;
// estimate: the straight distance on to the destination), and the path built
// from the crossing that reached the destination's triangle.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "navigation/paths/Path.h"
#include "navigation/walkboxes/PathSearchCrossings.h"
#include "navigation/walkboxes/SegmentMath.h"
#include "navigation/walkboxes/WalkBoxes.h"

namespace {

// One crossing under consideration.
struct SearchElement {
    int mTri = -1;
    // For a crossing out of the start triangle: the start triangle itself.
    int mEnteredTri = -1;
    int mEdge = -1;
    float mCost = 0.0f;
    float mEstimate = 0.0f;
    SearchElement* mpParent = nullptr;
    Vector3 mCrossing;
    // Creation order within the search.
    uint32_t mOrder = 0;
};

// The elements and the open set, kept from one search to the next so that a
// search allocates nothing of its own once the storage has grown to the
// searches asked for. Elements live in blocks that never move, so parent
// pointers hold. One storage serves every search: searches run on the main
// thread only and never nest (a fallback starts after its search ended).
class SearchStorage {
public:
    // Every element free again, the open set empty, no triangle closed
    // among `tris`.
    void Reset(int tris)
    {
        mUsed = 0;
        mOpen.clear();
        mTaken.Clear(tris);
        if (++mGeneration == 0) {
            std::fill(mClosed.begin(), mClosed.end(), 0u);
            mGeneration = 1;
        }
        if (mClosed.size() < size_t(tris))
            mClosed.resize(size_t(tris), 0u);
    }

    bool IsClosed(int t) const { return mClosed[size_t(t)] == mGeneration; }
    // False when t was closed already.
    bool Close(int t)
    {
        if (IsClosed(t))
            return false;
        mClosed[size_t(t)] = mGeneration;
        return true;
    }

    size_t Used() const { return mUsed; }
    PathSearchCrossings& Taken() { return mTaken; }

    SearchElement* New()
    {
        const size_t block = mUsed / kBlockSize;
        if (block == mBlocks.size())
            mBlocks.push_back(std::make_unique<SearchElement[]>(kBlockSize));
        SearchElement* element = &mBlocks[block][mUsed % kBlockSize];
        *element = SearchElement();
        element->mOrder = uint32_t(mUsed++);
        return element;
    }

    void Open(SearchElement* element)
    {
        mOpen.push_back(OpenEntry{element->mCost + element->mEstimate, element->mOrder, element});
        std::push_heap(mOpen.begin(), mOpen.end(), Later);
    }

    // The first element of the open set, taken out; null when it is empty.
    SearchElement* TakeFirst()
    {
        if (mOpen.empty())
            return nullptr;
        std::pop_heap(mOpen.begin(), mOpen.end(), Later);
        SearchElement* first = mOpen.back().mpElement;
        mOpen.pop_back();
        return first;
    }

private:
    static constexpr size_t kBlockSize = 256;
    // An element of the open set with its key beside it, so that the heap
    // compares without reading the elements.
    struct OpenEntry {
        // Cost plus estimate, summed in single precision.
        float mSum;
        uint32_t mOrder;
        SearchElement* mpElement;
    };
    // By the sum; equal sums are both kept, the older first: dropping the
    // newer one would lose a destination reachable only through it, and
    // keeping the older first leaves every path found as it was. The heap
    // keeps its greatest first: ordered the other way round.
    static bool Later(const OpenEntry& a, const OpenEntry& b)
    {
        if (b.mSum != a.mSum)
            return b.mSum < a.mSum;
        return b.mOrder < a.mOrder;
    }

    std::vector<std::unique_ptr<SearchElement[]>> mBlocks;
    size_t mUsed = 0;
    std::vector<OpenEntry> mOpen;
    PathSearchCrossings mTaken;
    // A triangle is closed in the search whose generation it holds: no pass
    // over every triangle to open them again.
    std::vector<uint32_t> mClosed;
    uint32_t mGeneration = 0;
};

SearchStorage& Storage()
{
    static SearchStorage sStorage;
    return sStorage;
}

// Vector3::Length, inlined: a search measures three lengths per crossing.
float LengthOf(const Vector3& v)
{
    return std::sqrt(v.LengthSquared());
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void PushFront(Path& path, const Vector3& start, const Vector3& end)
{
    path.mSegments.Insert(path.mSegments.GetHead(), new PathSegment(start, end));
}

// s, the crossings from the first to n, then d; segments are put at the
// head, so the list ends in walking order.
void BuildPath(Path& path, const SearchElement* n, const Vector3& s, const Vector3& d, int destTri)
{
    PushFront(path, n->mCrossing, d);
    path.mPathTris.insert(n->mEnteredTri);
    for (const SearchElement* c = n; c; c = c->mpParent) {
        PushFront(path, c->mpParent ? c->mpParent->mCrossing : s, c->mCrossing);
        path.mPathTris.insert(c->mTri);
    }
    // A crossing out of the start triangle names the start triangle as the
    // one it enters; the destination's triangle belongs to the path all the
    // same (the blocked-path question reads this set).
    path.mPathTris.insert(destTri);
}

} // namespace

Vector3 WalkBoxes::GetEdgeCrossing(int t, int k, float r, const Vector3& from, const Vector3& to) const
{
    const Tri& tri = mTris[t];
    const Vector3& a = mVerts[tri.mVerts[k]].mPos;
    const Vector3& b = mVerts[tri.mVerts[(k + 1) % 3]].mPos;
    const Vector3 edge = b - a;
    const float length = LengthOf(edge);
    const Vector3 u = length >= 1e-20f ? edge * r / length : edge;
    // An edge shorter than 2r has its pulled-in ends pass each other; the
    // same rule still gives a point.
    Vector3 crossing;
    segment_math::ClosestPointsOfSegments(a + u, b - u, from, to, crossing, nullptr);
    return crossing;
}

void WalkBoxes::ClearClosedBits()
{
    bool known = mbClosedBitsKnown;
    for (const int32_t t : mClosedTris)
        known = known && t < mTris.GetSize();
    if (known) {
        for (const int32_t t : mClosedTris)
            mTris[t].mFlags.Clear(eTriClosed);
    } else {
        for (Tri& tri : mTris)
            tri.mFlags.Clear(eTriClosed);
    }
    mClosedTris.clear();
    mbClosedBitsKnown = true;
}

size_t WalkBoxes::GetLastSearchCrossings()
{
    return Storage().Used();
}

bool WalkBoxes::FindPath(const Vector3& start, const Vector3& dest, float r, Path& path, bool allowFallback)
{
    return SearchPath(start, dest, r, path, allowFallback, -1);
}

bool WalkBoxes::SearchPath(const Vector3& start, const Vector3& dest, float r, Path& path, bool allowFallback,
                           int fallbackTri)
{
    path.Clear();
    ClearClosedBits();
    path.mRequestedStart = start;
    path.mRequestedDest = dest;
    if (!IsFinite(start) || !IsFinite(dest) || !std::isfinite(r))
        return false;

    // A point beside the walk boxes is moved onto them first.
    auto place = [this, r](const Vector3& p, Vector3& on) {
        on = p;
        int tri = FindNearestTri(on);
        if (tri < 0) {
            SnapToWalkBoxes(p, r, &on, false, -1.0f);
            tri = FindNearestTri(on);
        }
        return tri;
    };
    Vector3 s, d;
    const int startTri = place(start, s);
    int destTri = place(dest, d);
    // A fallback target lies on its triangle, but also on the edge of any
    // triangle beside it, and the lookup takes the lowest index: when that
    // is the disabled triangle the first search could not enter, this search
    // would fail the same way.
    if (fallbackTri >= 0 && destTri >= 0 && mTris[destTri].mFlags.Test(eTriNotWalkable))
        destTri = fallbackTri;
    if (startTri < 0 || destTri < 0)
        return false;
    path.mPathStart = s;
    path.mPathEnd = d;
    if (startTri == destTri) {
        PushFront(path, s, d);
        path.mPathTris.insert(startTri);
        return true;
    }

    SearchStorage& storage = Storage();
    storage.Reset(mTris.GetSize());
    // Whether the search may cross into the triangle across edge k of t.
    auto open = [this, &storage](int t, int k, bool skipClosed) {
        const Edge& edge = mTris[t].mEdgeInfo[k];
        if (!(edge.mEdgeFlags & eEdgeHasNeighbour) || edge.mEdgeDest < 0 || edge.mEdgeDest >= mTris.GetSize())
            return -1;
        if (mTris[edge.mEdgeDest].mFlags.Test(eTriNotWalkable) || (skipClosed && storage.IsClosed(edge.mEdgeDest)))
            return -1;
        return edge.mEdgeDest;
    };
    // The start triangle's own bits are not looked at: a start on a disabled
    // triangle may still walk off it.
    for (int k = 0; k < 3; ++k) {
        if (open(startTri, k, false) < 0)
            continue;
        SearchElement* element = storage.New();
        element->mTri = startTri;
        element->mEnteredTri = startTri;
        element->mEdge = k;
        element->mCrossing = GetEdgeCrossing(startTri, k, r, s, d);
        element->mCost = LengthOf(element->mCrossing - s);
        element->mEstimate = LengthOf(element->mCrossing - d);
        storage.Open(element);
    }

    float bestEstimate = 100000000.0f;
    int bestTri = -1;
    while (SearchElement* n = storage.TakeFirst()) {
        // A triangle is closed when a crossing out of it is taken, not when
        // it is entered; a crossing out of a triangle closed meanwhile is
        // still followed.
        if (storage.Close(n->mTri)) {
            mTris[n->mTri].mFlags.Set(eTriClosed);
            mClosedTris.push_back(n->mTri);
        }
        if (bestEstimate >= n->mEstimate) {
            bestEstimate = n->mEstimate;
            bestTri = n->mEnteredTri;
        }
        // Without this a winding corridor, where the straight line to the
        // destination leads the wrong way, repeats the search beyond each
        // crossing once for every way of reaching it: millions of crossings
        // and minutes for a thousand triangles.
        if (!storage.Taken().Take(n->mTri, n->mEdge, n->mCrossing, n->mCost))
            continue;
        const int u = mTris[n->mTri].mEdgeInfo[n->mEdge].mEdgeDest;
        if (u == destTri) {
            BuildPath(path, n, s, d, destTri);
            return true;
        }
        for (int k = 0; k < 3; ++k) {
            const int v = open(u, k, true);
            if (v < 0)
                continue;
            SearchElement* element = storage.New();
            element->mTri = u;
            element->mEnteredTri = v;
            element->mEdge = k;
            element->mCrossing = GetEdgeCrossing(u, k, r, n->mCrossing, d);
            element->mCost = n->mCost + LengthOf(n->mCrossing - element->mCrossing);
            element->mEstimate = LengthOf(element->mCrossing - d);
            element->mpParent = n;
            storage.Open(element);
        }
    }

    // Unreachable: once more toward the nearest point of the triangle whose
    // crossing came nearest the destination, and no further.
    Vector3 nearest;
    if (bestTri >= 0 && allowFallback && ClosestPointOnTri(bestTri, d, r, &nearest, false))
        return SearchPath(s, nearest, r, path, false, bestTri);
    return false;
}
