#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "core/memory/Heap.h"
#include "core/memory/TempHeap.h"

// An array of records for one evaluation of a mixer, taken from the main
// thread's small scratch block and given back by restoring its mark when the
// scratch goes out of scope. A request the block cannot hold (many
// contributions, deep nesting) takes a tracked-heap buffer instead, freed at
// the same point, so a crowded target still mixes. Records are built when
// first reset, in index order, and destroyed with the scratch. Main thread
// only; scratches are released in reverse order of creation.
template <class R>
class MixerScratch {
public:
    explicit MixerScratch(size_t count) : mMark(TempHeap::GetSmallMark())
    {
        // The small block does not align: room to do it here.
        const size_t bytes = count * sizeof(R) + alignof(R) - 1;
        void* block = count <= kMaxCount ? TempHeap::AllocSmall(bytes) : nullptr;
        if (!block && count <= kMaxCount)
            block = mpHeapBlock = Heap::Alloc(bytes);
        if (block) {
            const uintptr_t address = reinterpret_cast<uintptr_t>(block);
            mpRecords = reinterpret_cast<R*>((address + alignof(R) - 1) & ~uintptr_t(alignof(R) - 1));
        }
    }
    ~MixerScratch()
    {
        if constexpr (!std::is_trivially_destructible_v<R>) {
            for (size_t i = 0; i < mBuilt; ++i)
                mpRecords[i].~R();
        }
        if (mpHeapBlock)
            Heap::Free(mpHeapBlock);
        else
            TempHeap::SetSmallMark(mMark);
    }
    MixerScratch(const MixerScratch&) = delete;
    MixerScratch& operator=(const MixerScratch&) = delete;

    // False when no memory could be had at all.
    explicit operator bool() const { return mpRecords != nullptr; }
    bool IsOnHeap() const { return mpHeapBlock != nullptr; }

    // Record i set to `blank`; i is at most the number of records reset so far.
    R& Reset(size_t i, const R& blank)
    {
        if (i < mBuilt) {
            mpRecords[i] = blank;
        } else {
            new (&mpRecords[i]) R(blank);
            ++mBuilt;
        }
        return mpRecords[i];
    }
    R* Records() const { return mpRecords; }

private:
    static constexpr size_t kMaxCount = size_t(1) << 24;

    R* mpRecords = nullptr;
    void* mpHeapBlock = nullptr;
    size_t mBuilt = 0;
    uint32_t mMark;
};
