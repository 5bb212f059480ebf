#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math/Vector3.h"

// The cheapest cost at which a path search has taken each crossing (a
// triangle, one of its edges and the point on it). Where crossings are placed
// by where the path came from, one crossing is reached again and again; the
// search follows it again only when it got there cheaper, for a crossing
// reached at no less cost leads nowhere the first one did not lead first.
// Each edge keeps the list of its crossings, so a lookup reads the edge's
// own few entries (the search moves between neighbours) rather than a
// random slot of one large table. The storage is kept from one search to the
// next: after the first searches a search allocates nothing here.
class PathSearchCrossings {
public:
    // Forgets every crossing, for a search over `tris` triangles.
    void Clear(int tris)
    {
        if (++mGeneration == 0) {
            std::fill(mEdges.begin(), mEdges.end(), EdgeHead());
            mGeneration = 1;
        }
        if (mEdges.size() < size_t(tris) * 3)
            mEdges.resize(size_t(tris) * 3);
        mEntries.clear();
    }

    // Whether the crossing was taken before at no more than `cost`: then
    // taking it again would be refused.
    bool IsTaken(int tri, int edge, const Vector3& crossing, float cost) const
    {
        const int32_t entry = FindEntry(tri, edge, crossing);
        return entry >= 0 && !(cost < mEntries[size_t(entry)].mCost);
    }

    // Records the crossing at `cost`; false when it was taken before at no
    // more than that.
    bool Take(int tri, int edge, const Vector3& crossing, float cost)
    {
        const int32_t found = FindEntry(tri, edge, crossing);
        if (found >= 0) {
            Entry& entry = mEntries[size_t(found)];
            if (!(cost < entry.mCost))
                return false;
            entry.mCost = cost;
            return true;
        }
        EdgeHead& head = mEdges[Key(tri, edge)];
        if (head.mGeneration != mGeneration)
            head = EdgeHead{mGeneration, -1};
        mEntries.push_back(Entry{crossing, cost, head.mFirst});
        head.mFirst = int32_t(mEntries.size() - 1);
        return true;
    }

private:
    struct EdgeHead {
        uint32_t mGeneration = 0;
        int32_t mFirst = -1;
    };
    struct Entry {
        Vector3 mCrossing;
        float mCost;
        int32_t mNext;
    };

    static size_t Key(int tri, int edge) { return size_t(tri) * 3 + size_t(edge); }
    // Bit patterns: two crossings are one only when they are the same point.
    static bool Same(const Vector3& a, const Vector3& b)
    {
        return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
               std::memcmp(&a.z, &b.z, sizeof(float)) == 0;
    }

    // The entry of the crossing, -1 when it was not taken in this search.
    int32_t FindEntry(int tri, int edge, const Vector3& crossing) const
    {
        const EdgeHead& head = mEdges[Key(tri, edge)];
        if (head.mGeneration != mGeneration)
            return -1;
        for (int32_t e = head.mFirst; e >= 0; e = mEntries[size_t(e)].mNext)
            if (Same(mEntries[size_t(e)].mCrossing, crossing))
                return e;
        return -1;
    }

    std::vector<EdgeHead> mEdges;
    std::vector<Entry> mEntries;
    uint32_t mGeneration = 0;
};
