#pragma once

#include <cstdint>

#include "core/math/Transform.h"
#include "core/math/Vector3.h"

class LinearHeap;
class SkinningMesh;
class SkinningSkeleton;
class Z6EffectSkinningInterface;

// The bone palettes of one frame: one per skeleton, mesh, palette, render
// scale and offset, computed on first request. Entries and palettes live in
// a frame heap, so Reset must run before that heap rewinds. Main thread only.
class SkinningMatrixCache {
public:
    struct Entry {
        SkinningSkeleton* mpSkeleton;
        SkinningMesh* mpMesh;
        int mPaletteIndex;
        Vector3 mRenderScale;
        Transform mOffset;
        int mBoneCount;
        // Three float4 per bone: the first three columns of its matrix.
        float* mpPalette;
        Entry* mpNext;
    };

    // The effect takes no more bones than this (platform kind 7; 22 elsewhere).
    static constexpr int kMaxBones = 28;

    static SkinningMatrixCache& Get();

    // The block's palette, made in `heap` when missing; null when the heap is full.
    const Entry* Lookup(const Z6EffectSkinningInterface& block, LinearHeap& heap);
    void Reset();
    int GetEntryCount() const { return mEntryCount; }

private:
    static constexpr int kBuckets = 64;

    static uint32_t Bucket(const SkinningSkeleton* skeleton);
    static void Compute(Entry& entry);

    Entry* mpHeads[kBuckets] = {};
    Entry* mpTails[kBuckets] = {};
    int mEntryCount = 0;
};
