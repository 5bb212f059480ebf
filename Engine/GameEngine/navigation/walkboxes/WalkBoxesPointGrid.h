#pragma once

#include <cstdint>
#include <vector>

#include "core/math/Vector3.h"

// Finds, among the points added so far, the lowest index whose squared
// distance to a point is below a tolerance, as a scan from index 0 would,
// without the scan: points are hashed into cells four times the tolerance's
// distance wide, so a match lies in one of the 2 x 2 x 2 cells nearest the
// point.
// Points that are not finite match nothing and are never stored, as in the
// scan, where every comparison with them is false.
class WalkBoxesPointGrid {
public:
    // `squaredTolerance` is the scan's bound on the float squared distance.
    explicit WalkBoxesPointGrid(float squaredTolerance);

    // Forgets every point (storage is kept).
    void Clear();
    // Points are added with rising indices.
    void Add(const Vector3& p, int32_t index);
    // The lowest stored index within the tolerance of p, -1 when none;
    // `pointAt(i)` gives the stored point of index i.
    template <class PointAt>
    int32_t Find(const Vector3& p, PointAt pointAt) const
    {
        Cell lowest;
        if (mSlots.empty() || !NearCells(p, lowest))
            return -1;
        int32_t best = -1;
        for (int64_t dx = 0; dx <= 1; ++dx)
            for (int64_t dy = 0; dy <= 1; ++dy)
                for (int64_t dz = 0; dz <= 1; ++dz)
                    // Entries of a cell rise, so its first match is its lowest.
                    for (int32_t e = mSlots[SlotOf({lowest.x + dx, lowest.y + dy, lowest.z + dz})].mFirst; e >= 0;
                         e = mEntries[size_t(e)].mNext) {
                        const int32_t index = mEntries[size_t(e)].mIndex;
                        if (best >= 0 && index >= best)
                            break;
                        if (IsWithin(pointAt(index), p, mTolerance)) {
                            best = index;
                            break;
                        }
                    }
        return best;
    }

    // Whether a and b are one point: the scan's own float comparison.
    static bool IsWithin(const Vector3& a, const Vector3& b, float squaredTolerance)
    {
        return (a - b).LengthSquared() < squaredTolerance;
    }

private:
    struct Cell {
        int64_t x, y, z;
        bool operator==(const Cell&) const = default;
    };
    struct Slot {
        Cell mCell;
        int32_t mFirst = -1; // entry index, -1 for an empty slot
        int32_t mLast = -1;
    };
    struct Entry {
        int32_t mIndex;
        int32_t mNext;
    };

    bool CellOf(const Vector3& p, Cell& cell) const;
    // The lowest corner of the 2 x 2 x 2 cells a match of p can lie in.
    bool NearCells(const Vector3& p, Cell& lowest) const;
    size_t SlotOf(const Cell& cell) const;
    void Grow();

    float mTolerance;
    double mCellSize;
    size_t mUsed = 0;
    std::vector<Slot> mSlots;
    std::vector<Entry> mEntries;
};
