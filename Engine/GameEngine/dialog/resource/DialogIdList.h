#pragma once

#include <algorithm>

#include "containers/DArray.h"

// The element kinds' and the resource's id lists: plain DArray<int>s.
namespace dialog_ids {

inline bool Contains(const DArray<int>& list, int id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Removes every occurrence, keeping the order of the rest.
inline void RemoveAll(DArray<int>& list, int id)
{
    list.mSize = int(std::remove(list.begin(), list.end(), id) - list.begin());
}

// Takes the last id off; false when the list is empty.
inline bool PopLast(DArray<int>& list, int& id)
{
    if (list.mSize == 0)
        return false;
    id = list[--list.mSize];
    return true;
}

inline int IndexOf(const DArray<int>& list, int id)
{
    const auto found = std::find(list.begin(), list.end(), id);
    return found == list.end() ? -1 : int(found - list.begin());
}

// Takes the id at `index` out, keeping the order of the rest; false when
// the index is outside the list.
inline bool TakeAt(DArray<int>& list, int index, int& id)
{
    if (index < 0 || index >= list.mSize)
        return false;
    id = list[index];
    std::copy(list.begin() + index + 1, list.end(), list.begin() + index);
    --list.mSize;
    return true;
}

// Swaps the id at `index` with its neighbour towards the front (earlier) or
// the back; false, and nothing moved, when there is no such neighbour.
inline bool MoveAt(DArray<int>& list, int index, bool earlier)
{
    const int other = earlier ? index - 1 : index + 1;
    if (index < 0 || index >= list.mSize || other < 0 || other >= list.mSize)
        return false;
    std::swap(list[index], list[other]);
    return true;
}

} // namespace dialog_ids
