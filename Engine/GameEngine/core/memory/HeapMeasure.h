#pragma once

#include <cstdint>

#include "core/memory/Heap.h"
#include "core/seams/Swappable.h"

// What the memory budget measures: the tracked heap's allocated bytes
// against its budget. Tests install figures of their own.
class HeapMeasure : public Swappable<HeapMeasure> {
public:
    virtual int64_t GetAllocatedBytes() { return Heap::GetAllocatedBytes(); }
    virtual int64_t GetBudget() { return int64_t(GetHeapBudget()); }
};
