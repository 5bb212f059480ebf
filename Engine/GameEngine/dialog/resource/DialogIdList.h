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

} // namespace dialog_ids
