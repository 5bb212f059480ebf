/*
 * Builds and keeps the bone palettes that skinned draws share within a frame. Lookup hashes the
 * skeleton pointer to a bucket and walks its chain. On a miss it takes an entry and a palette from
 * the caller's heap, has Compute fill them and links the entry at the tail. The chains point into
 * heap memory, so they are usable only until that heap rewinds.
 */
#include "render/effects/params/SkinningMatrixCache.h"

#include <algorithm>
#include <cstring>

#include "core/math/Matrix4.h"
#include "core/memory/LinearHeap.h"
#include "render/effects/params/SkinningSource.h"
#include "render/effects/params/Z6EffectSkinningInterface.h"

namespace {

// Squared distance: offsets and scales no more than 0.0001 apart count as equal.
constexpr float kNearSquared = 1e-8f;

float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

bool IsIdentityOffset(const Transform& offset)
{
    return offset.mRot == Quaternion(0.0f, 0.0f, 0.0f, 1.0f) &&
           DistanceSquared(offset.mTrans, Vector3()) <= kNearSquared;
}

// Writes 12 floats per bone, a whole column at a time; the fourth column is dropped.
void StoreColumns(float* out, const Matrix4& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            out[column * 4 + row] = m.m[row][column];
}

} // namespace

SkinningMatrixCache& SkinningMatrixCache::Get()
{
    static SkinningMatrixCache cache;
    return cache;
}

uint32_t SkinningMatrixCache::Bucket(const SkinningSkeleton* skeleton)
{
    // Only spreads the lookup; nothing is ordered or hashed by it.
    uint64_t x = reinterpret_cast<uintptr_t>(skeleton);
    // The modulo by 64 keeps just the low six bits, which barely vary between aligned pointers, so
    // the higher bits are folded down first.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return uint32_t(x % kBuckets);
}

const SkinningMatrixCache::Entry* SkinningMatrixCache::Lookup(const Z6EffectSkinningInterface& block, LinearHeap& heap)
{
    const uint32_t bucket = Bucket(block.mpSkeleton);
    for (Entry* entry = mpHeads[bucket]; entry; entry = entry->mpNext) {
        if (entry->mpSkeleton == block.mpSkeleton && entry->mpMesh == block.mpMesh &&
            entry->mPaletteIndex == block.mPaletteIndex &&
            DistanceSquared(entry->mRenderScale, block.mRenderScale) <= kNearSquared &&
            entry->mOffset.mRot == block.mOffset.mRot &&
            DistanceSquared(entry->mOffset.mTrans, block.mOffset.mTrans) <= kNearSquared)
            return entry;
    }

    // With no skeleton to count from, the full 28 entries are filled, so whichever bone index a
    // vertex names within that limit finds a matrix.
    int bones = SkinningMatrixCache::kMaxBones;
    if (block.mpSkeleton)
        bones = block.mpMesh ? std::clamp(block.mpMesh->GetPaletteEntryCount(block.mPaletteIndex), 0, kMaxBones) : 0;
    auto* entry = static_cast<Entry*>(heap.Allocate(sizeof(Entry), alignof(Entry)));
    auto* palette = static_cast<float*>(heap.Allocate(sizeof(float) * 12 * size_t(std::max(bones, 1)), 16));
    // Fails before anything is linked, so a chain never holds an entry without a palette.
    if (!entry || !palette)
        return nullptr;
    *entry = Entry{block.mpSkeleton, block.mpMesh, block.mPaletteIndex, block.mRenderScale, block.mOffset, bones,
                   palette,          nullptr};
    Compute(*entry);
    if (mpTails[bucket])
        mpTails[bucket]->mpNext = entry;
    else
        mpHeads[bucket] = entry;
    mpTails[bucket] = entry;
    ++mEntryCount;
    return entry;
}

void SkinningMatrixCache::Compute(Entry& entry)
{
    Matrix4 scaleOnly;
    Matrix4::Scale(scaleOnly, entry.mRenderScale.x, entry.mRenderScale.y, entry.mRenderScale.z);
    const bool identityOffset = IsIdentityOffset(entry.mOffset);
    Matrix4 offset;
    if (!identityOffset)
        Matrix4::FromRotationTranslation(offset, entry.mOffset.mRot, entry.mOffset.mTrans);
    const Matrix4& unbound = identityOffset ? scaleOnly : offset;

    SkinningSkeleton* skeleton = entry.mpSkeleton;
    if (!skeleton) {
        for (int bone = 0; bone < entry.mBoneCount; ++bone)
            StoreColumns(entry.mpPalette + bone * 12, scaleOnly);
        return;
    }
    const Transform agent = skeleton->GetAgentWorldTransform();
    skeleton->Update();
    // Must come before GetPaletteBone below, which reads the bindings made here.
    entry.mpMesh->BindBonePalettes(*skeleton);
    const Quaternion agentInverse = agent.mRot.Conjugate();
    const int skeletonBones = skeleton->GetBoneCount();
    for (int i = 0; i < entry.mBoneCount; ++i) {
        const int bone = entry.mpMesh->GetPaletteBone(entry.mPaletteIndex, i);
        // An entry whose bone the skeleton lacks still gets a matrix, so its vertices do not read
        // unset heap memory.
        if (bone < 0 || bone >= skeletonBones) {
            StoreColumns(entry.mpPalette + i * 12, unbound);
            continue;
        }
        const Transform world = skeleton->GetBoneWorldTransform(bone);
        const Transform rest = skeleton->GetBoneReferenceTransform(bone);
        // Undoes the rest pose, then applies the bone's current pose relative to the agent. With
        // no rotations, an agent at x = 3, a bone at x = 5 and a rest position of x = 1, localPos
        // is 2 and the translation is 2 - 1 = 1.
        const Quaternion localRot = agentInverse * world.mRot;
        const Vector3 localPos = agentInverse.Rotate(world.mTrans - agent.mTrans);
        const Quaternion restInverse = rest.mRot.Conjugate();
        const Quaternion rotation = localRot * restInverse;
        const Vector3 translation = localPos + localRot.Rotate(restInverse.Rotate(-rest.mTrans));
        Matrix4 m;
        Matrix4::Compose(m, entry.mRenderScale, rotation, translation);
        if (!identityOffset)
            m = offset * m;
        StoreColumns(entry.mpPalette + i * 12, m);
    }
}

// Forgets the entries without freeing them, as their memory belongs to the heap.
void SkinningMatrixCache::Reset()
{
    std::fill(std::begin(mpHeads), std::end(mpHeads), nullptr);
    std::fill(std::begin(mpTails), std::end(mpTails), nullptr);
    mEntryCount = 0;
}
