#pragma once

#include <cstddef>
#include <cstdint>

class SkeletonPose;

// The memory of one pose evaluation: poses and per-bone arrays from the main
// thread's large scratch block, all given back at once by restoring its mark
// when the scratch goes out of scope. What the block cannot hold (a huge
// skeleton, many contributions, a block lent out) comes from the tracked heap
// instead and is freed at the same point, so a pose always mixes. Main
// thread; scratches end in reverse order of creation.
class PoseScratch {
public:
    PoseScratch();
    ~PoseScratch();
    PoseScratch(const PoseScratch&) = delete;
    PoseScratch& operator=(const PoseScratch&) = delete;

    // `count` uninitialized records; null only when the heap fails too.
    template <class R>
    R* Allocate(size_t count)
    {
        return static_cast<R*>(AllocateBytes(count * sizeof(R), alignof(R)));
    }
    // `count` floats of `value`.
    float* Fill(size_t count, float value);
    // The pose's arrays, as SkeletonPose::Allocate or AllocateWithAdditive
    // lay them out and set them. False only when the heap fails too.
    bool AllocatePose(SkeletonPose& pose, bool withAdditive);

    // Bytes taken from the heap so far (0 while the scratch block suffices).
    size_t GetHeapBytes() const { return mHeapBytes; }

private:
    void* AllocateBytes(size_t bytes, size_t alignment);
    void* AllocateFromHeap(size_t bytes);

    struct HeapBlock;
    HeapBlock* mpHeapBlocks = nullptr;
    size_t mHeapBytes = 0;
    uint32_t mMark;
};
