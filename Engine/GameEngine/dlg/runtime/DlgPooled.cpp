#include "dlg/runtime/DlgPooled.h"

#include <cstdint>
#include <new>

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VELMORA_DLG_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define VELMORA_DLG_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define VELMORA_DLG_POISON(block, size) ((void)(block), (void)(size))
#define VELMORA_DLG_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace {

// The pool's free list lives in a free block's first two words.
constexpr size_t kPoolLinkBytes = 8;
constexpr size_t kClassBytes = 32;
constexpr size_t kLargestPooled = 1024;
constexpr uint32_t kBlocksPerChunk = 32;

// Pools of their own, in steps of 32 bytes: a poisoned free block is never
// handed to code that does not unpoison it. Made on first use and kept to
// process exit, so objects destroyed late still find them.
BlockPool* PoolFor(size_t size)
{
    if (size == 0 || size > kLargestPooled)
        return nullptr;
    static BlockPool* sPools[kLargestPooled / kClassBytes] = {};
    static const char* const kNames[kLargestPooled / kClassBytes] = {
        "Dlg32",  "Dlg64",  "Dlg96",  "Dlg128", "Dlg160", "Dlg192", "Dlg224", "Dlg256", "Dlg288", "Dlg320", "Dlg352",
        "Dlg384", "Dlg416", "Dlg448", "Dlg480", "Dlg512", "Dlg544", "Dlg576", "Dlg608", "Dlg640", "Dlg672", "Dlg704",
        "Dlg736", "Dlg768", "Dlg800", "Dlg832", "Dlg864", "Dlg896", "Dlg928", "Dlg960", "Dlg992", "Dlg1024"};
    const size_t index = (size - 1) / kClassBytes;
    if (!sPools[index])
        sPools[index] =
            new BlockPool(false, kNames[index], (index + 1) * kClassBytes, kBlocksPerChunk, kBlocksPerChunk);
    return sPools[index];
}

} // namespace

void* DlgPooled::operator new(size_t size)
{
    BlockPool* pool = PoolFor(size);
    void* block = pool ? pool->Alloc(size, "Dlg") : nullptr;
    if (block) {
        VELMORA_DLG_UNPOISON(block, pool->GetBlockSize());
        return block;
    }
    // A whole block's bytes: the delete poisons as much.
    block = Heap::Alloc(pool ? pool->GetBlockSize() : size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void DlgPooled::operator delete(void* block, size_t size) noexcept
{
    if (!block)
        return;
    if (BlockPool* pool = PoolFor(size)) {
        // Poisoned before the pool takes it back: from then on the block is
        // the pool's. The pool leaves a block it does not hold (one the heap
        // gave when the pool could not) alone.
        char* bytes = static_cast<char*>(block);
        VELMORA_DLG_POISON(bytes + kPoolLinkBytes, pool->GetBlockSize() - kPoolLinkBytes);
        if (pool->Free(block))
            return;
        VELMORA_DLG_UNPOISON(bytes + kPoolLinkBytes, pool->GetBlockSize() - kPoolLinkBytes);
    }
    Heap::Free(block);
}
