#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math/Vector3.h"

// The cheapest cost at which a path search has taken each crossing (a
// triangle, one of its edges and the point on it). Where crossings are placed
// by where the path came from, one crossing is reached again and again; the
// search follows it again only when it got there cheaper, for a crossing
// reached at no less cost leads nowhere the first one did not lead first.
// Open addressing over storage kept from one search to the next: after the
// first searches a search allocates nothing here.
class PathSearchCrossings {
public:
    // Forgets every crossing.
    void Clear()
    {
        if (++mGeneration == 0) {
            for (Slot& slot : mSlots)
                slot.mGeneration = 0;
            mGeneration = 1;
        }
        mCount = 0;
    }

    // Records the crossing at `cost`; false when it was taken before at no
    // more than that.
    bool Take(int tri, int edge, const Vector3& crossing, float cost)
    {
        if ((mCount + 1) * 2 > mSlots.size())
            Grow();
        Slot* slot = Find(tri, edge, crossing);
        if (slot->mGeneration == mGeneration) {
            if (!(cost < slot->mCost))
                return false;
            slot->mCost = cost;
            return true;
        }
        *slot = Slot{mGeneration, tri, edge, crossing, cost};
        ++mCount;
        return true;
    }

private:
    struct Slot {
        uint32_t mGeneration = 0;
        int32_t mTri = 0;
        int32_t mEdge = 0;
        Vector3 mCrossing;
        float mCost = 0.0f;
    };

    // Bit patterns: two crossings are one only when they are the same point.
    static uint32_t Bits(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    static bool Same(const Slot& slot, int tri, int edge, const Vector3& c)
    {
        return slot.mTri == tri && slot.mEdge == edge && Bits(slot.mCrossing.x) == Bits(c.x) &&
               Bits(slot.mCrossing.y) == Bits(c.y) && Bits(slot.mCrossing.z) == Bits(c.z);
    }
    static uint64_t Hash(int tri, int edge, const Vector3& c)
    {
        uint64_t h = uint64_t(uint32_t(tri)) * 4 + uint64_t(uint32_t(edge));
        for (const float f : {c.x, c.y, c.z})
            h = (h ^ Bits(f)) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }

    // The slot holding the crossing, or the free slot where it goes.
    Slot* Find(int tri, int edge, const Vector3& c)
    {
        const size_t mask = mSlots.size() - 1;
        for (size_t i = size_t(Hash(tri, edge, c)) & mask;; i = (i + 1) & mask) {
            Slot& slot = mSlots[i];
            if (slot.mGeneration != mGeneration || Same(slot, tri, edge, c))
                return &slot;
        }
    }

    void Grow()
    {
        std::vector<Slot> old;
        old.swap(mSlots);
        mSlots.assign(old.empty() ? 256 : old.size() * 2, Slot());
        const uint32_t generation = mGeneration;
        for (const Slot& slot : old)
            if (slot.mGeneration == generation)
                *Find(slot.mTri, slot.mEdge, slot.mCrossing) = slot;
    }

    std::vector<Slot> mSlots;
    uint32_t mGeneration = 1;
    size_t mCount = 0;
};
