/*
 * Finds the selectables near a sphere without testing the whole scene. Tracking gives a selectable
 * a slot in one entry vector and queues it as moved; the next query files the queued entries by
 * world position and radius, into a hash table of cells per level or into a loose list. Both kinds
 * of list are doubly linked through slot indexes, with -1 as the end. The query then walks the
 * loose list and the cells in reach and appends the entries whose spheres may meet.
 */
#include "scene/modules/SelectableGrid.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "scene/agents/Agent.h"
#include "scene/modules/Selectable.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"

namespace {

// Cell coordinates are kept in 21 bits each around 0.
constexpr int64_t kCellRange = int64_t(1) << 20;
// Relative and absolute slack of the sphere test in double against the
// oriented-box test's own in float, so that no pair it keeps is dropped here.
constexpr double kRelativeSlack = 1e-5;
constexpr double kAbsoluteSlack = 1e-18;

// Allocated on the heap and left undestroyed, so a selectable that dies during static destruction
// can still look up and erase its grid.
std::unordered_map<const Scene*, SelectableGrid*>& Grids()
{
    static auto* grids = new std::unordered_map<const Scene*, SelectableGrid*>();
    return *grids;
}

// CellOf admits -1048575 to 1048575, so with 2^20 added a coordinate lies between 1 and 2097151
// and fits its 21 bits without spilling into the next field. Cell (1, 0, -1) packs the fields
// 1048577, 1048576 and 1048575.
uint64_t PackCell(const int64_t cell[3])
{
    return (uint64_t(cell[0] + kCellRange) << 42) | (uint64_t(cell[1] + kCellRange) << 21) |
           uint64_t(cell[2] + kCellRange);
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// False only when the oriented-box test surely rejects the pair at once.
bool SpheresMayMeet(const Vector3& a, float radiusA, const Vector3& b, float radiusB)
{
    const double dx = double(a.x) - double(b.x);
    const double dy = double(a.y) - double(b.y);
    const double dz = double(a.z) - double(b.z);
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Radii 1 and 2 give a reach of 3.00003, so a pair 3.00001 apart is kept. The absolute part
    // keeps two zero-radius boxes at the same point, as 0 is below 1e-18.
    const double reach = (double(radiusA) + double(radiusB)) * (1.0 + kRelativeSlack) + kAbsoluteSlack;
    // Negated so that a NaN distance or reach keeps the pair and leaves the verdict to the
    // oriented-box test.
    return !(distance >= reach);
}

Node* NodeOf(const Selectable* selectable)
{
    Agent* agent = selectable->GetAgent();
    return agent ? agent->GetNode() : nullptr;
}

} // namespace

// The grid is deleted with its last selectable, so the result must not be held across an Untrack.
SelectableGrid* SelectableGrid::For(const Scene* scene)
{
    auto& grids = Grids();
    auto it = grids.find(scene);
    return it == grids.end() ? nullptr : it->second;
}

void SelectableGrid::Track(Selectable* selectable)
{
    Agent* agent = selectable->mpAgent.get();
    Scene* scene = agent ? agent->GetScene() : nullptr;
    Node* node = agent ? agent->GetNode() : nullptr;
    // Agent and box are copied here because SyncAll compares against these copies to notice direct
    // writes.
    selectable->mpTrackedAgent = agent;
    selectable->mTrackedBox = selectable->mBoundingBox;
    selectable->mOriginRadius = selectable->mBoundingBox.GetOriginRadius();

    SelectableGrid* target = nullptr;
    if (scene && node) {
        SelectableGrid*& grid = Grids()[scene];
        if (!grid) {
            grid = new SelectableGrid;
            grid->mpScene = scene;
        }
        target = grid;
    }
    // Untrack deletes the grid being left if it becomes empty, but not the target, even when that
    // was just made and still counts 0. It also clears mpTrackedAgent, which is why that is set
    // again after it.
    if (selectable->mpGrid != target) {
        Untrack(selectable);
        selectable->mpTrackedAgent = agent;
        if (!target)
            return;
        selectable->mpGrid = target;
        selectable->mGridSlot = target->Join(selectable);
    }
    if (!target)
        return;
    // An entry that stays in its grid keeps its old cell for now. MarkMoved queues it below, so
    // Place chooses a level from this radius before the next query reads the cells.
    target->mEntries[size_t(selectable->mGridSlot)].mRadius = selectable->mOriginRadius;
    if (selectable->GetNode() != node)
        node->AddListener(selectable);
    target->MarkMoved(selectable);
}

void SelectableGrid::Untrack(Selectable* selectable)
{
    selectable->Detach();
    selectable->mpTrackedAgent = nullptr;
    SelectableGrid* grid = selectable->mpGrid;
    if (!grid)
        return;
    grid->Leave(selectable->mGridSlot);
    selectable->mpGrid = nullptr;
    selectable->mGridSlot = -1;
    selectable->mbMoved = false;
    // The map entry goes first, since its key is read from the grid. Callers must not touch the
    // grid after this.
    if (grid->mCount == 0) {
        Grids().erase(grid->mpScene);
        delete grid;
    }
}

void SelectableGrid::SyncAll()
{
    for (Selectable* s = Selectable::GetList().GetHead(); s; s = Selectable::List::Next(s)) {
        if (s->mpAgent.get() != s->mpTrackedAgent || !(s->mBoundingBox.mMin == s->mTrackedBox.mMin) ||
            !(s->mBoundingBox.mMax == s->mTrackedBox.mMax))
            Track(s);
    }
}

// The flag keeps a selectable from being queued again while it waits, so a node that moves many
// times between queries is refiled once. The selectable must hold a slot of this grid.
void SelectableGrid::MarkMoved(Selectable* selectable)
{
    if (selectable->mbMoved)
        return;
    selectable->mbMoved = true;
    mMoved.push_back(selectable->mGridSlot);
}

int32_t SelectableGrid::Join(Selectable* selectable)
{
    int32_t slot;
    if (!mFreeSlots.empty()) {
        slot = mFreeSlots.back();
        mFreeSlots.pop_back();
    } else {
        slot = int32_t(mEntries.size());
        // Growing the vector may move the entries, so an Entry reference does not survive a Join;
        // the lists hold slot indexes for that reason.
        mEntries.emplace_back();
    }
    Entry& entry = mEntries[size_t(slot)];
    // Wipes what the former user of the slot left. The stamp returns to 0, a value no running
    // query has, so the newcomer is not taken for one already offered.
    entry = Entry();
    entry.mpSelectable = selectable;
    ++mCount;
    return slot;
}

void SelectableGrid::Leave(int32_t slot)
{
    // Must run while the entry still has its links. The entry itself stays in the vector, so the
    // other slots keep their indexes.
    Unplace(slot);
    mEntries[size_t(slot)].mpSelectable = nullptr;
    mFreeSlots.push_back(slot);
    --mCount;
}

// Pushes at the front: with head 4 and slot 7, entry 7 points on to 4, entry 4 back to 7, and head
// becomes 7.
void SelectableGrid::Link(int32_t& head, int32_t slot)
{
    Entry& entry = mEntries[size_t(slot)];
    entry.mPrev = -1;
    entry.mNext = head;
    if (head >= 0)
        mEntries[size_t(head)].mPrev = slot;
    head = slot;
}

void SelectableGrid::Unlink(int32_t& head, int32_t slot)
{
    Entry& entry = mEntries[size_t(slot)];
    if (entry.mPrev >= 0)
        mEntries[size_t(entry.mPrev)].mNext = entry.mNext;
    else
        head = entry.mNext;
    if (entry.mNext >= 0)
        mEntries[size_t(entry.mNext)].mPrev = entry.mPrev;
    entry.mPrev = entry.mNext = -1;
}

void SelectableGrid::Unplace(int32_t slot)
{
    Entry& entry = mEntries[size_t(slot)];
    if (entry.mPlace == eLoose) {
        Unlink(mLoose, slot);
        --mLooseCount;
    } else if (entry.mPlace == eInCell) {
        // Level and cell are those stored at filing, so the old list is found even when the radius
        // or the cell size has changed since.
        GridCellTable& cells = mCells[entry.mLevel];
        int32_t* head = cells.FindHead(entry.mCell);
        Unlink(*head, slot);
        // Empty cells are removed because QueryLevel weighs its reach against the number of filled
        // cells. The level's bounds are not shrunk here; they only widen until the next Rebuild.
        if (*head < 0)
            cells.Erase(entry.mCell);
    }
    entry.mPlace = ePlaceless;
}

bool SelectableGrid::CellOf(const Vector3& point, double size, int64_t cell[3]) const
{
    for (int axis = 0; axis < 3; ++axis) {
        // Floor, not truncation, so cells on both sides of 0 have equal width: with size 4, x = -3
        // falls in cell -1 and x = 7 in cell 1. NaN fails the check below and ends in the loose
        // list.
        const double at = std::floor(double(point[axis]) / size);
        if (!(at > double(-kCellRange) && at < double(kCellRange)))
            return false;
        cell[axis] = int64_t(at);
    }
    return true;
}

void SelectableGrid::Place(int32_t slot)
{
    Unplace(slot);
    Entry& entry = mEntries[size_t(slot)];
    // Without a node the trigger test finds no overlap: only an inside list
    // still names such a selectable.
    Node* node = NodeOf(entry.mpSelectable);
    if (!node)
        return;
    entry.mCenter = node->GetWorldTransform().mTrans;
    int level = 0;
    // With a first edge of 4, radius 5 passes levels 0 and 1 (halves 2 and 4) and stops at level
    // 2, whose half edge is 8. An infinite radius runs through to kLevels and goes to the loose
    // list.
    while (level<kLevels&& double(entry.mRadius)> CellSize(level) * 0.5)
        ++level;
    int64_t cell[3];
    if (mCellSize > 0.0 && level < kLevels && IsFinite(entry.mCenter) && std::isfinite(entry.mRadius) &&
        CellOf(entry.mCenter, CellSize(level), cell)) {
        entry.mLevel = uint8_t(level);
        entry.mCell = PackCell(cell);
        Bounds& bounds = mBounds[level];
        for (int axis = 0; axis < 3; ++axis) {
            bounds.mLow[axis] = std::min(bounds.mLow[axis], cell[axis]);
            bounds.mHigh[axis] = std::max(bounds.mHigh[axis], cell[axis]);
        }
        Link(mCells[level].Insert(entry.mCell), slot);
        entry.mPlace = eInCell;
    } else {
        Link(mLoose, slot);
        entry.mPlace = eLoose;
        ++mLooseCount;
    }
}

void SelectableGrid::RefileMoved()
{
    // Taken out first: reading a world transform tells no listener, but
    // refiling must not see its own list change.
    std::vector<int32_t> moved;
    moved.swap(mMoved);
    for (int32_t slot : moved) {
        Selectable* selectable = mEntries[size_t(slot)].mpSelectable;
        // A queued slot may have been freed, or freed and reused, and so stand here twice. The
        // first visit clears the flag and the second is skipped.
        if (!selectable || !selectable->mbMoved)
            continue;
        selectable->mbMoved = false;
        Place(slot);
    }
    if (mMoved.empty()) {
        moved.clear();
        mMoved.swap(moved); // keeps the capacity
    }
}

void SelectableGrid::Rebuild()
{
    std::vector<float> radii;
    radii.reserve(size_t(mCount));
    for (const Entry& entry : mEntries)
        if (entry.mpSelectable && std::isfinite(entry.mRadius))
            radii.push_back(entry.mRadius);
    // The median keeps a few huge volumes from stretching the cells: radii 0.5, 0.5, 1 and 20 pick
    // 1, so the edge becomes 4. The lower limit keeps the edge above 0, which would mean not yet
    // built.
    double median = 0.0;
    if (!radii.empty()) {
        auto middle = radii.begin() + std::ptrdiff_t(radii.size() / 2);
        std::nth_element(radii.begin(), middle, radii.end());
        median = *middle;
    }
    mCellSize = std::max(4.0 * median, 1e-3);
    for (Bounds& bounds : mBounds)
        bounds = Bounds();
    // Old and new cells share the tables during this loop. That does no harm, as each entry is
    // unlinked by its own stored level and cell and no query runs in between.
    for (int32_t slot = 0; slot < int32_t(mEntries.size()); ++slot) {
        if (Selectable* selectable = mEntries[size_t(slot)].mpSelectable) {
            selectable->mbMoved = false;
            Place(slot);
        }
    }
    mMoved.clear();
    mCountAtRebuild = mCount;
}

void SelectableGrid::Offer(int32_t slot, const Vector3& center, float radius, const Selectable* exclude,
                           std::vector<Selectable*>& out)
{
    Entry& entry = mEntries[size_t(slot)];
    if (entry.mQueryStamp == mQueryStamp || entry.mPlace == ePlaceless)
        return;
    entry.mQueryStamp = mQueryStamp;
    if (entry.mpSelectable != exclude && SpheresMayMeet(center, radius, entry.mCenter, entry.mRadius))
        out.push_back(entry.mpSelectable);
}

void SelectableGrid::Query(const Vector3& center, float radius, const Selectable* exclude,
                           std::vector<Selectable*>& out)
{
    // Refiling comes before the size check, so a rebuild starts from an empty queue. After a
    // rebuild at 100 entries the next comes above 208 or below 46; the 8 spares small scenes
    // frequent rebuilds.
    RefileMoved();
    // The typical box is chosen again as the scene fills (or empties) by half.
    if (mCellSize == 0.0 || mCount > 2 * mCountAtRebuild + 8 || 2 * mCount + 8 < mCountAtRebuild)
        Rebuild();
    // When the counter wraps, stamps from long ago could match again, so all are reset and 0 stays
    // reserved for entries not yet queried.
    if (++mQueryStamp == 0) {
        for (Entry& entry : mEntries)
            entry.mQueryStamp = 0;
        mQueryStamp = 1;
    }
    for (int32_t slot = mLoose; slot >= 0; slot = mEntries[size_t(slot)].mNext)
        Offer(slot, center, radius, exclude, out);
    for (int level = 0; level < kLevels; ++level)
        if (!mCells[level].IsEmpty())
            QueryLevel(level, center, radius, exclude, out);
}

void SelectableGrid::QueryLevel(int level, const Vector3& center, float radius, const Selectable* exclude,
                                std::vector<Selectable*>& out)
{
    // Every box of this level has a radius of at most half its cell, so a
    // box that may meet the sphere has its centre within this reach.
    const double size = CellSize(level);
    // With size 8 and radius 1 the reach is just over 5, so a centre at 0 covers cells -1 and 0 on
    // each axis, eight in all before the bounds cut them down.
    const double reach = (double(radius) + size * 0.5) * (1.0 + kRelativeSlack) + kAbsoluteSlack;
    int64_t low[3], high[3];
    double cells = 1.0;
    bool bounded = IsFinite(center) && std::isfinite(reach);
    for (int axis = 0; axis < 3 && bounded; ++axis) {
        const double lo = std::floor((double(center[axis]) - reach) / size);
        const double hi = std::floor((double(center[axis]) + reach) / size);
        // Clamped before the conversion: a far centre over a small cell
        // would not fit the integer.
        low[axis] =
            std::max(int64_t(std::clamp(lo, double(-kCellRange), double(kCellRange))), mBounds[level].mLow[axis]);
        // The two clamps differ by one at each end, so a sphere wholly outside the range gives
        // high below low: an empty span, counted as 0 cells.
        high[axis] = std::min(int64_t(std::clamp(hi, double(-kCellRange - 1), double(kCellRange - 1))),
                              mBounds[level].mHigh[axis]);
        cells *= double(std::max<int64_t>(0, high[axis] - low[axis] + 1));
    }
    const GridCellTable& filed = mCells[level];
    // Eight cells in reach but three filled means walking the three. Without finite input low and
    // high may be unset, so the unbounded case must leave through here.
    if (!bounded || cells > double(filed.GetCount())) {
        // More cells in reach than filled ones (a large or far-reaching
        // sphere, or one not finite): the filled ones are walked instead.
        filed.ForEach([&](int32_t head) {
            for (int32_t slot = head; slot >= 0; slot = mEntries[size_t(slot)].mNext)
                Offer(slot, center, radius, exclude, out);
        });
        return;
    }
    int64_t cell[3];
    for (cell[0] = low[0]; cell[0] <= high[0]; ++cell[0])
        for (cell[1] = low[1]; cell[1] <= high[1]; ++cell[1])
            for (cell[2] = low[2]; cell[2] <= high[2]; ++cell[2]) {
                for (int32_t slot = filed.Find(PackCell(cell)); slot >= 0; slot = mEntries[size_t(slot)].mNext)
                    Offer(slot, center, radius, exclude, out);
            }
}
