#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory/Tlsf.h"

// A TLSF region with a running count of the bytes it holds: the region's
// overhead plus, for every live block, its payload and 16 bytes. The owner
// provides the memory and serializes the calls.
class TlsfHeap {
public:
    static constexpr uint32_t kBlockCost = 16;

    // Lays a region over [start, end). On an impossible size the region is
    // not made (tlsf_create prints why) and every allocation gives null.
    void Initialize(void* start, void* end);
    bool IsInitialized() const { return mpControl != nullptr; }

    void* Alloc(size_t size);
    // Null pointer allocates, size 0 releases. On failure the old block stays
    // live and the count is unchanged.
    void* Realloc(void* ptr, size_t size);
    void Free(void* ptr);
    // Payload of a live block; 0 for null.
    size_t BlockSize(const void* ptr) const { return tlsf_block_size(ptr); }

    uint32_t GetUsedBytes() const { return mUsedBytes; }
    uint32_t GetRegionBytes() const { return mRegionBytes; }
    // Used bytes as a fraction of the region.
    float GetPercentUsed() const;
    bool Contains(const void* ptr) const;

private:
    uint32_t Cost(const void* ptr) const { return ptr ? static_cast<uint32_t>(tlsf_block_size(ptr)) + kBlockCost : 0; }

    tlsf_t mpControl = nullptr;
    uint32_t mRegionBytes = 0;
    uint32_t mUsedBytes = 0;
    char* mpStart = nullptr;
    char* mpEnd = nullptr;
};
