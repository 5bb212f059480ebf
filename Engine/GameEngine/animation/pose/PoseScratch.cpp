/*
 * Hands out the arrays of a pose from the temporary heap, and from the tracked heap when the
 * temporary one refuses. The constructor records the temporary heap's mark and the destructor
 * restores it, which drops everything taken in between; heap blocks hang in a chain and are freed
 * one by one just before. Each request picks its source by itself, so the arrays of a single pose
 * may lie in both heaps.
 */
#include "animation/pose/PoseScratch.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "animvalues/pose/SkeletonPose.h"
#include "core/memory/Heap.h"
#include "core/memory/TempHeap.h"

// A heap block's header: the blocks of one scratch form a chain.
struct alignas(std::max_align_t) PoseScratch::HeapBlock {
    HeapBlock* mpNext;
};

PoseScratch::PoseScratch() : mMark(TempHeap::GetMark()) {}

PoseScratch::~PoseScratch()
{
    while (HeapBlock* block = mpHeapBlocks) {
        mpHeapBlocks = block->mpNext;
        Heap::Free(block);
    }
    TempHeap::SetMark(mMark);
}

void* PoseScratch::AllocateFromHeap(size_t bytes)
{
    auto* block = static_cast<HeapBlock*>(Heap::Alloc(sizeof(HeapBlock) + bytes));
    if (!block)
        return nullptr;
    block->mpNext = mpHeapBlocks;
    mpHeapBlocks = block;
    mHeapBytes += bytes;
    // The header is aligned to max_align_t, so its size is a multiple of that and the bytes behind
    // it suit the same alignments.
    return block + 1;
}

void* PoseScratch::AllocateBytes(size_t bytes, size_t alignment)
{
    // A pose without bones still gets non-null arrays, as callers read null as failure.
    if (bytes == 0)
        bytes = alignment;
    // The block rounds to 4 bytes only: room to align here.
    const size_t padded = bytes + alignment - 1;
    // A smaller sum means the addition wrapped around.
    if (padded < bytes)
        return nullptr;
    if (void* block = TempHeap::Alloc(padded)) {
        size_t space = padded;
        return std::align(alignment, bytes, block, space);
    }
    return AllocateFromHeap(bytes);
}

float* PoseScratch::Fill(size_t count, float value)
{
    float* values = Allocate<float>(count);
    if (values)
        std::fill_n(values, count, value);
    return values;
}

bool PoseScratch::AllocatePose(SkeletonPose& pose, bool withAdditive)
{
    if (withAdditive ? pose.AllocateWithAdditive() : pose.Allocate())
        return true;
    // The same arrays and start values, each from wherever it fits.
    const size_t n = pose.mBoneCount > 0 ? size_t(pose.mBoneCount) : 0;
    pose.mpTransforms = Allocate<Transform>(n);
    pose.mpContributions = Fill(n, 0.0f);
    if (!pose.mpTransforms || !pose.mpContributions)
        return false;
    std::uninitialized_fill_n(pose.mpTransforms, n, Transform(Quaternion(0.0f, 0.0f, 0.0f, 0.0f), Vector3()));
    if (!withAdditive)
        return true;
    pose.mpAdditiveTransforms = Allocate<Transform>(n);
    pose.mpPassThrough = Fill(n, 1.0f);
    if (!pose.mpAdditiveTransforms || !pose.mpPassThrough)
        return false;
    std::uninitialized_fill_n(pose.mpAdditiveTransforms, n, Transform());
    // Pass-through of 1 on n bones sums to n, which PoseStateOf reports as 1.
    pose.mPassThroughState = 1;
    return true;
}
