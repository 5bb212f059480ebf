#include "animation/mixing/MixerVertexAllocator.h"

#include <cstdint>

#include "core/memory/Heap.h"
#include "core/memory/TempHeap.h"

constinit MixerVertexAllocator MixerVertexAllocator::sInstance;

namespace {

bool Inside(const void* p, const char* block, size_t size)
{
    const auto* byte = static_cast<const char*>(p);
    return block && byte >= block && byte < block + size;
}

constexpr uintptr_t kAlignment = 16;

// The scratch blocks do not align what they hand out (the small one not even
// to 4): vertices are floats, read four at a time.
void* Aligned(void* p)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    return p ? reinterpret_cast<void*>((address + kAlignment - 1) & ~uintptr_t(kAlignment - 1)) : nullptr;
}

} // namespace

void* MixerVertexAllocator::Alloc(size_t size)
{
    if (void* p = Aligned(TempHeap::AllocSmall(size + kAlignment - 1)))
        return p;
    if (void* p = Aligned(TempHeap::Alloc(size + kAlignment - 1)))
        return p;
    return Heap::Alloc(size);
}

void MixerVertexAllocator::Free(void* p)
{
    if (!p)
        return;
    const TempHeap::Context* context = TempHeap::GetCurrentContext();
    if (context &&
        (Inside(p, context->mpLarge, TempHeap::kLargeSize) || Inside(p, context->mpSmall, TempHeap::kSmallSize)))
        return;
    Heap::Free(p);
}
