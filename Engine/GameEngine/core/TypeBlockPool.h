#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "core/BlockPool.h"

// Block counts of the engine's per-type pools. A pool's block size is its
// type's own size, so only the counts are fixed here.
struct TypePoolCounts {
    const char* mName;
    uint32_t mInitialBlocks;
    uint32_t mGrowthBlocks;
};

inline constexpr TypePoolCounts kTypePoolCounts[] = {
    {"Agent", 1024, 256},
    {"AnimationMixerBase", 4096, 1024},
    {"AnimationMixerValueInfo", 6144, 2048},
    {"HandleObjectInfo", 8192, 1024},
    {"LightInstance", 32, 64},
    {"LUAFunction", 512, 32},
    {"LUAPropertyKeyCallback", 1024, 1024},
    {"PlaybackController", 1024, 512},
    {"PropertySet", 6144, 2048},
    {"PropertySet::KeyInfo", 32768, 4096},
    {"PropertySet::KeyCallbacks", 32768, 4096},
    {"RenderObject_Mesh", 1024, 64},
    {"ScriptObject", 8192, 2048},
    {"Selectable", 1024, 128},
    {"NavCam", 64, 32},
    {"Node", 2048, 512},
    {"LightGroup", 128, 32},
    {"Z6VertexSampleDataBase", 512, 512},
    {"WeakPointerSlot", 512, 256},
};

// Index of a per-type pool's row, or -1.
constexpr int FindTypePoolCounts(const char* name)
{
    for (int i = 0; i < static_cast<int>(sizeof(kTypePoolCounts) / sizeof(kTypePoolCounts[0])); ++i) {
        const char* a = kTypePoolCounts[i].mName;
        const char* b = name;
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == *b)
            return i;
    }
    return -1;
}

// The pool of one pooled type. T names its row with
//     static constexpr const char* kBlockPoolName = "Agent";
// and creates and destroys its objects through New and Delete.
template <class T>
class TypeBlockPool {
public:
    static_assert(FindTypePoolCounts(T::kBlockPoolName) >= 0, "not one of the engine's per-type pools");

    // Made on first use and kept to process exit, so objects destroyed late
    // during exit still find it.
    static BlockPool& Get()
    {
        static BlockPool* const pool = [] {
            constexpr TypePoolCounts counts = kTypePoolCounts[FindTypePoolCounts(T::kBlockPoolName)];
            alignas(BlockPool) static unsigned char storage[sizeof(BlockPool)];
            return new (storage) BlockPool(false, counts.mName, sizeof(T), counts.mInitialBlocks, counts.mGrowthBlocks);
        }();
        return *pool;
    }

    // Null when the pool cannot supply a block. A constructor that throws gives
    // its block back to the pool before the exception goes on.
    template <class... Args>
    static T* New(Args&&... args)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t), "pool blocks are not over-aligned");
        BlockPool& pool = Get();
        void* block = pool.Alloc(sizeof(T), T::kBlockPoolName);
        if (!block)
            return nullptr;
        try {
            return new (block) T(std::forward<Args>(args)...);
        } catch (...) {
            pool.Free(block);
            throw;
        }
    }

    // Null does nothing.
    static void Delete(T* object)
    {
        if (!object)
            return;
        object->~T();
        Get().Free(object);
    }
};
