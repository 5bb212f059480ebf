#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory/AllocType.h"

// The engine's tracked heap: the system allocator plus a running count of the
// usable bytes of every live block. One process-wide count for all categories.
// The engine's binaries route the global operator new/delete through here too
// (Engine/GlobalNew), so objects and standard-library buffers are counted.
class Heap {
public:
    // Largest single request the heap accepts; anything above is refused (null)
    // rather than handed to the system allocator.
    static constexpr size_t kMaxRequest = size_t(1) << 40;

    // Null on failure or for a request above kMaxRequest. A request of 0 bytes
    // gives a valid block that must be freed like any other.
    static void* Alloc(size_t size);
    // A block whose address is a multiple of alignment (a power of two); freed
    // with Free like any other. Null on failure or a bad alignment.
    static void* AllocAligned(size_t size, size_t alignment);
    // Resizes a block, moving its bytes when it cannot grow in place (large
    // blocks move by remapping pages, not by copying). Null on failure, and
    // the old block is then untouched. A null block allocates.
    static void* Realloc(void* p, size_t size);
    // Null is a no-op.
    static void Free(void* p);
    // Usable size of a live block (may exceed the size asked for); 0 for null.
    static size_t GetBlockSize(const void* p);
    // Bytes in use. Kept in 64 bits so the count cannot wrap past 2 GiB.
    // Each thread counts its own blocks without touching shared memory; this
    // adds the threads' counts up under a lock, so call it once a frame, not
    // per block. Exact whenever the other threads are between operations.
    static int64_t GetAllocatedBytes(AllocType type = eMiscAlloc);
    // The same count clamped to the 32-bit signed range, for 32-bit consumers.
    static int32_t GetAllocatedBytes32(AllocType type = eMiscAlloc);
};

// Budget as a pure function of physical memory: physical memory minus 1 GiB,
// clamped to the range 512 MiB .. 1 GiB.
uint32_t ComputeHeapBudget(uint64_t physicalBytes);
// The machine's memory for the budget: physical memory, lowered to the
// process's cgroup memory limit when one is set. 0 when it cannot be read.
uint64_t QueryPhysicalMemoryBytes();
// Computes the budget once (idempotent); Heap::Alloc and Heap::Free call it.
void InitHeapBudget();
uint32_t GetHeapBudget(AllocType type = eMiscAlloc);
