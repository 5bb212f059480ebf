#include "navigation/walkboxes/WalkBoxesPointGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells are kept well inside int64 so that a neighbour's coordinate never overflows.
constexpr double kMaxCell = 4.0e18;

uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

} // namespace

WalkBoxesPointGrid::WalkBoxesPointGrid(float squaredTolerance)
    : mTolerance(squaredTolerance), mCellSize(4.0 * std::sqrt(double(squaredTolerance)))
{
}

void WalkBoxesPointGrid::Clear()
{
    std::fill(mSlots.begin(), mSlots.end(), Slot());
    mEntries.clear();
    mUsed = 0;
}

bool WalkBoxesPointGrid::CellOf(const Vector3& p, Cell& cell) const
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return false;
    const auto axis = [this](float v) {
        return int64_t(std::clamp(std::floor(double(v) / mCellSize), -kMaxCell, kMaxCell));
    };
    cell = {axis(p.x), axis(p.y), axis(p.z)};
    return true;
}

// Two points the scan calls one are less than a quarter cell apart on each
// axis (the float rounding of their distance is far below that margin): a
// point in the lower half of its cell finds its matches there or in the cell
// below, one in the upper half there or in the cell above. Clamping far out
// only merges cells, which keeps that true.
bool WalkBoxesPointGrid::NearCells(const Vector3& p, Cell& lowest) const
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return false;
    const auto axis = [this](float v) {
        const double t = std::clamp(double(v) / mCellSize, -kMaxCell, kMaxCell);
        const double cell = std::floor(t);
        return int64_t(cell) - (t - cell < 0.5 ? 1 : 0);
    };
    lowest = {axis(p.x), axis(p.y), axis(p.z)};
    return true;
}

size_t WalkBoxesPointGrid::SlotOf(const Cell& cell) const
{
    const uint64_t h = Mix(uint64_t(cell.x) * 0x9E3779B97F4A7C15ULL ^ Mix(uint64_t(cell.y)) ^
                           Mix(uint64_t(cell.z) + 0x632BE59BD9B4E019ULL));
    const size_t mask = mSlots.size() - 1;
    size_t slot = size_t(h) & mask;
    while (mSlots[slot].mFirst >= 0 && !(mSlots[slot].mCell == cell))
        slot = (slot + 1) & mask;
    return slot;
}

void WalkBoxesPointGrid::Grow()
{
    std::vector<Slot> old = std::move(mSlots);
    mSlots.assign(std::max<size_t>(64, old.size() * 2), Slot());
    for (const Slot& s : old)
        if (s.mFirst >= 0)
            mSlots[SlotOf(s.mCell)] = s;
}

void WalkBoxesPointGrid::Add(const Vector3& p, int32_t index)
{
    Cell cell;
    if (!CellOf(p, cell))
        return;
    if ((mUsed + 1) * 2 > mSlots.size())
        Grow();
    Slot& slot = mSlots[SlotOf(cell)];
    const int32_t entry = int32_t(mEntries.size());
    mEntries.push_back({index, -1});
    if (slot.mFirst < 0) {
        slot.mCell = cell;
        slot.mFirst = entry;
        ++mUsed;
    } else {
        mEntries[size_t(slot.mLast)].mNext = entry;
    }
    slot.mLast = entry;
}
