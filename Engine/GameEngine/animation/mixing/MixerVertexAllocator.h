#pragma once

#include <cstddef>

#include "core/memory/IZ6Allocator.h"

// Vertex bytes for one evaluation of a vertex mixer: the main thread's scratch
// heap (small block, then large), released when the mixer restores its
// marks. A request the scratch cannot hold (many large contributions) takes
// tracked-heap memory instead, which Free gives back, so a crowded mix still
// works. Main thread only.
class MixerVertexAllocator final : public IZ6Allocator {
public:
    constexpr MixerVertexAllocator() = default;
    // The process-wide instance.
    static MixerVertexAllocator& Instance() { return sInstance; }
    void* Alloc(size_t size) override;
    void Free(void* p) override;

private:
    static MixerVertexAllocator sInstance;
};
