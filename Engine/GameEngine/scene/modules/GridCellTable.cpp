#include "scene/modules/GridCellTable.h"

#include <bit>

namespace {

constexpr size_t kSmallest = 16;

} // namespace

size_t GridCellTable::Home(uint64_t key) const
{
    // Fibonacci hashing: neighbouring cells land far apart.
    return size_t((key * 0x9E3779B97F4A7C15ull) >> mShift);
}

size_t GridCellTable::IndexOf(uint64_t key) const
{
    if (mCount == 0)
        return kAbsent;
    const size_t mask = mCells.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        if (mCells[i].mKey == key)
            return i;
        if (mCells[i].mKey == kNoKey)
            return kAbsent;
    }
}

int32_t GridCellTable::Find(uint64_t key) const
{
    const size_t i = IndexOf(key);
    return i == kAbsent ? -1 : mCells[i].mHead;
}

int32_t* GridCellTable::FindHead(uint64_t key)
{
    const size_t i = IndexOf(key);
    return i == kAbsent ? nullptr : &mCells[i].mHead;
}

int32_t& GridCellTable::Insert(uint64_t key)
{
    if ((mCount + 1) * 2 > mCells.size())
        Resize(mCells.empty() ? kSmallest : mCells.size() * 2);
    const size_t mask = mCells.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        Cell& cell = mCells[i];
        if (cell.mKey == key)
            return cell.mHead;
        if (cell.mKey == kNoKey) {
            cell.mKey = key;
            cell.mHead = -1;
            ++mCount;
            return cell.mHead;
        }
    }
}

void GridCellTable::Erase(uint64_t key)
{
    size_t hole = IndexOf(key);
    if (hole == kAbsent)
        return;
    const size_t mask = mCells.size() - 1;
    // Later cells of the same run move back into the hole unless their home
    // lies between it and them, so no search stops short at an empty cell.
    for (size_t next = (hole + 1) & mask; mCells[next].mKey != kNoKey; next = (next + 1) & mask) {
        const size_t home = Home(mCells[next].mKey);
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            mCells[hole] = mCells[next];
            hole = next;
        }
    }
    mCells[hole] = Cell();
    --mCount;
    // A table emptied by a crowd that left is not walked at its old size.
    if (mCells.size() > kSmallest && mCount * 8 < mCells.size())
        Resize(mCells.size() / 2);
}

void GridCellTable::Resize(size_t capacity)
{
    std::vector<Cell> old(capacity);
    old.swap(mCells);
    mShift = 64 - std::countr_zero(capacity);
    const size_t mask = capacity - 1;
    for (const Cell& cell : old) {
        if (cell.mKey == kNoKey)
            continue;
        size_t i = Home(cell.mKey);
        while (mCells[i].mKey != kNoKey)
            i = (i + 1) & mask;
        mCells[i] = cell;
    }
}
