#include "meta/MetaSerializePlan.h"

#include <cstring>

#include "core/Heap.h"

namespace {

constexpr size_t kPageBytes = 16 * 1024;

struct PlanPage {
    PlanPage* mNext;
    size_t mSize;  // usable bytes after the header
    size_t mUsed;
};

PlanPage* sPages = nullptr;
size_t sReservedBytes = 0;

} // namespace

MetaSerializePlanEntry* MetaSerializePlan::Allocate(size_t count)
{
    if (count == 0 || count > (size_t(1) << 24))
        return nullptr;
    const size_t bytes = count * sizeof(MetaSerializePlanEntry);
    if (!sPages || sPages->mSize - sPages->mUsed < bytes) {
        const size_t size = bytes > kPageBytes ? bytes : kPageBytes;
        auto* page = static_cast<PlanPage*>(Heap::Alloc(sizeof(PlanPage) + size));
        if (!page)
            return nullptr;
        page->mNext = sPages;
        page->mSize = size;
        page->mUsed = 0;
        sPages = page;
        sReservedBytes += sizeof(PlanPage) + size;
    }
    auto* entries = reinterpret_cast<MetaSerializePlanEntry*>(reinterpret_cast<char*>(sPages + 1) + sPages->mUsed);
    sPages->mUsed += bytes;
    std::memset(static_cast<void*>(entries), 0, bytes);
    return entries;
}

void MetaSerializePlan::ReleaseAll()
{
    while (sPages) {
        PlanPage* next = sPages->mNext;
        Heap::Free(sPages);
        sPages = next;
    }
    sReservedBytes = 0;
}

size_t MetaSerializePlan::GetReservedBytes()
{
    return sReservedBytes;
}
