/*
 * Wraps one region of the tlsf_ allocator and keeps a running count of the bytes in use, which
 * starts at the allocator's fixed overhead. Initialize sets up the region; Alloc, Realloc and Free
 * then adjust the count by the block's cost around the allocator call. No lock is taken here.
 */
#include "core/memory/TlsfHeap.h"

void TlsfHeap::Initialize(void* start, void* end)
{
    mpStart = static_cast<char*>(start);
    mpEnd = static_cast<char*>(end);
    const size_t bytes = mpStart && mpEnd > mpStart ? static_cast<size_t>(mpEnd - mpStart) : 0;
    mRegionBytes = bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
    mpControl = tlsf_create(start, bytes);
    mUsedBytes = static_cast<uint32_t>(tlsf_overhead());
}

void* TlsfHeap::Alloc(size_t size)
{
    void* p = tlsf_malloc(mpControl, size);
    mUsedBytes += Cost(p);
    return p;
}

void* TlsfHeap::Realloc(void* ptr, size_t size)
{
    if (!mpControl)
        return nullptr;
    const uint32_t before = Cost(ptr);
    void* p = tlsf_realloc(mpControl, ptr, size);
    // A failed resize of a live block leaves it, and the count, as they were.
    if (!p && ptr && size != 0)
        return nullptr;
    mUsedBytes = mUsedBytes - before + Cost(p);
    return p;
}

void TlsfHeap::Free(void* ptr)
{
    if (!ptr || !mpControl)
        return;
    // The cost must be read before the release, which may merge the block and change its size
    // word.
    mUsedBytes -= Cost(ptr);
    tlsf_free(mpControl, ptr);
}

float TlsfHeap::GetPercentUsed() const
{
    if (mRegionBytes == 0)
        return 0.0f;
    // A fraction, not a value out of 100: half the region in use gives 0.5.
    return static_cast<float>(mUsedBytes) / static_cast<float>(mRegionBytes);
}

bool TlsfHeap::Contains(const void* ptr) const
{
    const char* p = static_cast<const char*>(ptr);
    return mpStart && p >= mpStart && p < mpEnd;
}
