#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The filled cells of one level of a SelectableGrid: a packed cell key to the
// first entry filed in it. One flat array, probed linearly from a
// multiplicative hash of the key, so a lookup is a multiply, a shift and
// usually one cache line: a trigger's query looks up a dozen or more cells a
// frame, most of them empty. Keys are any value but kNoKey (the grid packs
// three 21-bit coordinates, which never make it).
class GridCellTable {
public:
    static constexpr uint64_t kNoKey = ~uint64_t(0);

    // The first entry of the cell, or -1 when the cell holds none.
    int32_t Find(uint64_t key) const;
    // The cell's first entry, or null when the cell is not in the table.
    // Valid until the next Insert or Erase.
    int32_t* FindHead(uint64_t key);
    // The cell's first entry, made -1 when the cell is new. Valid until the
    // next Insert or Erase.
    int32_t& Insert(uint64_t key);
    // Nothing when the cell is not in the table.
    void Erase(uint64_t key);
    size_t GetCount() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }

    // Calls visit(head) for every cell, in no particular order. The table
    // must not change meanwhile.
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (const Cell& cell : mCells)
            if (cell.mKey != kNoKey)
                visit(cell.mHead);
    }

private:
    struct Cell {
        uint64_t mKey = kNoKey;
        int32_t mHead = -1;
    };

    size_t Home(uint64_t key) const;
    // The key's place in mCells, or kAbsent.
    size_t IndexOf(uint64_t key) const;
    static constexpr size_t kAbsent = ~size_t(0);
    // Rehashed into a power-of-two array of this size.
    void Resize(size_t capacity);

    std::vector<Cell> mCells; // empty, or a power of two at least twice mCount
    size_t mCount = 0;
    int mShift = 64;
};
