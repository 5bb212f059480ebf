#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "core/math/Vector3.h"
#include "scene/modules/GridCellTable.h"

class Scene;
class Selectable;

// The triggers' broad phase: the selectables of one scene in grids of cubes,
// each filed by the world position of its agent's root node, kept as the
// nodes move (a selectable listens to its node and is refiled before the
// next query). A query gives every selectable whose sphere about its origin
// (GetOriginRadius) may meet the trigger's: exactly the pairs the oriented-box
// test does not reject at once, so the far pairs never reach it.
//
// Each box goes to the level whose cells are at least twice its radius: the
// first level's edge follows the scene's typical box (four times the median
// radius, chosen again as the scene fills), each further level doubles it, so
// large volumes among small walkers cost a few more cells per query, not a
// test against every walker. Positions and radii that are not finite (or
// beyond every level) are kept apart and offered to every query.
//
// One grid per scene that has selectables, made for the first and deleted
// with the last. Main thread only.
class SelectableGrid {
public:
    SelectableGrid(const SelectableGrid&) = delete;
    SelectableGrid& operator=(const SelectableGrid&) = delete;

    // The grid of the scene, or null when no selectable of it is tracked.
    static SelectableGrid* For(const Scene* scene);

    // Files the selectable in the grid of its agent's scene (leaving any grid
    // it was in), or in none without an agent, scene or node; takes the
    // current box and radius. Selectable calls it as its agent and box change.
    static void Track(Selectable* selectable);
    static void Untrack(Selectable* selectable);
    // Catches up with agents and boxes written directly (reflection, tests):
    // one comparison per selectable of the global list.
    static void SyncAll();

    // The selectable's node was invalidated: refile it before the next query.
    void MarkMoved(Selectable* selectable);
    // Appends every selectable of the grid but `exclude` whose sphere may meet
    // the one given (a trigger's box: its agent's world position and its
    // GetOriginRadius), in no particular order.
    void Query(const Vector3& center, float radius, const Selectable* exclude, std::vector<Selectable*>& out);
    int GetCount() const { return mCount; }

private:
    struct Entry {
        Selectable* mpSelectable = nullptr; // null: a free slot
        Vector3 mCenter;
        float mRadius = 0.0f;
        uint64_t mCell = 0;
        int32_t mPrev = -1; // within the cell, or the loose list
        int32_t mNext = -1;
        uint32_t mQueryStamp = 0;
        uint8_t mPlace = 0; // ePlaceless, eInCell or eLoose
        uint8_t mLevel = 0;
    };
    enum Place : uint8_t { ePlaceless, eInCell, eLoose };
    static constexpr int kLevels = 24;

    SelectableGrid() = default;

    int32_t Join(Selectable* selectable);
    void Leave(int32_t slot);
    // Reads the node's world position and files the entry where it belongs.
    void Place(int32_t slot);
    void Unplace(int32_t slot);
    void Link(int32_t& head, int32_t slot);
    void Unlink(int32_t& head, int32_t slot);
    void RefileMoved();
    // A new cell edge from the radii of the entries, and every entry refiled.
    void Rebuild();
    double CellSize(int level) const { return mCellSize * double(uint64_t(1) << level); }
    bool CellOf(const Vector3& point, double size, int64_t cell[3]) const;
    void QueryLevel(int level, const Vector3& center, float radius, const Selectable* exclude,
                    std::vector<Selectable*>& out);
    void Offer(int32_t slot, const Vector3& center, float radius, const Selectable* exclude,
               std::vector<Selectable*>& out);

    const Scene* mpScene = nullptr;
    std::vector<Entry> mEntries;
    std::vector<int32_t> mFreeSlots;
    std::vector<int32_t> mMoved;
    // Per level, the first entry of each non-empty cell.
    GridCellTable mCells[kLevels];
    // Per level, cells on each axis that were filled since the last rebuild
    // (a query looks no further: a flat scene is one cell high).
    struct Bounds {
        int64_t mLow[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
        int64_t mHigh[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    };
    Bounds mBounds[kLevels];
    int32_t mLoose = -1;
    int32_t mCount = 0;
    int32_t mLooseCount = 0;
    int32_t mCountAtRebuild = 0;
    double mCellSize = 0.0; // 0 until the first rebuild
    uint32_t mQueryStamp = 0;
};
