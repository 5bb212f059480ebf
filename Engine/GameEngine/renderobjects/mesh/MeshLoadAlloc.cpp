/*
 * Serves scratch memory for mesh loading from the temp heap, falling back to one shared page heap
 * that is freed as a whole.
 */
#include "renderobjects/mesh/MeshLoadAlloc.h"

#include "core/memory/LinearHeap.h"
#include "core/memory/TempHeap.h"

namespace {

constexpr size_t kPageSize = 524288;

LinearHeap& Pages()
{
    // Meshes load on the main thread only.
    static LinearHeap sPages(kPageSize);
    return sPages;
}

} // namespace

void* MeshLoadAlloc(size_t size)
{
    // Rounds up to a multiple of 4: 5 becomes 8, 8 stays.
    size = (size + 3) & ~size_t(3);
    if (void* memory = TempHeap::Alloc(size))
        return memory;
    return Pages().Allocate(size, 4);
}

void MeshLoadFreeAll()
{
    Pages().FreeAll();
}

int MeshLoadPageCount()
{
    return Pages().GetPageCount();
}
