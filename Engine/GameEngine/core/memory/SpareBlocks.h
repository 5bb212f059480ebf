#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// Heap blocks of arrays of T that went away, kept for the next array of T
// made: something made and dropped every time a chore or a dialog plays
// finds its array's block without the heap. Only a block and its capacity
// are kept, never an element. At most N blocks; main thread only. Under
// AddressSanitizer a kept block is poisoned until it is taken, so a use of
// an array's old block is still reported.
template <class T, int N>
class SpareBlocks {
public:
    // Gives an array without a block (`storage` null) a kept one, when there is one.
    static void Take(T*& storage, int& capacity)
    {
        if (sCount == 0 || storage)
            return;
        const Block& block = sBlocks[--sCount];
        Poison(block, false);
        storage = block.mpStorage;
        capacity = block.mCapacity;
    }
    // Keeps the block of an array that holds no element any more, unless N
    // are kept already; the array is left without a block.
    static void Keep(T*& storage, int& capacity)
    {
        if (!storage || sCount == N)
            return;
        sBlocks[sCount] = Block{storage, capacity};
        Poison(sBlocks[sCount++], true);
        storage = nullptr;
        capacity = 0;
    }
    static int GetCount() { return sCount; }

private:
    struct Block {
        T* mpStorage;
        int mCapacity;
    };

    static void Poison([[maybe_unused]] const Block& block, [[maybe_unused]] bool poisoned)
    {
#if defined(__SANITIZE_ADDRESS__)
        const size_t bytes = size_t(block.mCapacity) * sizeof(T);
        if (poisoned)
            ASAN_POISON_MEMORY_REGION(block.mpStorage, bytes);
        else
            ASAN_UNPOISON_MEMORY_REGION(block.mpStorage, bytes);
#endif
    }
    static inline Block sBlocks[N] = {};
    static inline int sCount = 0;
};
