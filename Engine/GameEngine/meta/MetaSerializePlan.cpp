/*
 * Hands out zeroed arrays of plan entries from one process-wide bump heap and takes them all back
 * together, so no pointer to an entry may be used after ReleaseAll.
 */
#include "meta/MetaSerializePlan.h"

#include <cstring>

#include "core/memory/LinearHeap.h"

namespace {

constexpr size_t kPageBytes = 16 * 1024;
constexpr size_t kMaxEntries = size_t(1) << 24;

// Kept for the whole process: plans may be released during exit.
LinearHeap& GetPlanHeap()
{
    static LinearHeap* const heap = new LinearHeap(kPageBytes);
    return *heap;
}

} // namespace

MetaSerializePlanEntry* MetaSerializePlan::Allocate(size_t count)
{
    // The cap of 2^24 entries keeps the multiplication below from overflowing, even where size_t
    // has 32 bits.
    if (count == 0 || count > kMaxEntries)
        return nullptr;
    const size_t bytes = count * sizeof(MetaSerializePlanEntry);
    void* memory = GetPlanHeap().Allocate(bytes, alignof(MetaSerializePlanEntry));
    if (!memory)
        return nullptr;
    std::memset(memory, 0, bytes);
    return static_cast<MetaSerializePlanEntry*>(memory);
}

void MetaSerializePlan::ReleaseAll()
{
    GetPlanHeap().FreeAll();
}

size_t MetaSerializePlan::GetReservedBytes()
{
    return GetPlanHeap().GetTotalPageBytes();
}
