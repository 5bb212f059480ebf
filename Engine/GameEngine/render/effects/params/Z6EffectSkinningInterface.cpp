/*
 * Hands one skinned draw its bone palette. Set stores the values that choose the palette,
 * ComputeHash folds those same values, and Apply looks the finished palette up in the shared
 * SkinningMatrixCache. Set has to come before ComputeHash, or the hash describes the earlier draw.
 */
#include "render/effects/params/Z6EffectSkinningInterface.h"

#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/params/SkinningMatrixCache.h"
#include "shell/GameEngine.h"

void Z6EffectSkinningInterface::ComputeHash()
{
    EffectParameterHash hash;
    hash.FoldAddress(mpSkeleton);
    hash.FoldAddress(mpMesh);
    hash.Fold(uint32_t(mPaletteIndex));
    hash.FoldVector(mRenderScale);
    hash.FoldQuaternion(mOffset.mRot);
    hash.FoldVector(mOffset.mTrans);
    mHash = hash.GetValue();
    // Skinning adds no variance bits of its own through this block.
    mFlags = 0;
}

void Z6EffectSkinningInterface::Apply(Z6Effect& effect, const Z6EffectParameters& /*parameters*/,
                                      const RenderInstParameterBlock* /*previous*/) const
{
    Apply(effect, GameEngine::GetFrameHeap());
}

void Z6EffectSkinningInterface::Apply(Z6Effect& effect, LinearHeap& heap) const
{
    const SkinningMatrixCache::Entry* entry = SkinningMatrixCache::Get().Lookup(*this, heap);
    // Each bone takes three vectors, so 40 bones send 120. Without an entry or bones nothing is
    // sent, and the effect's palette is not touched here.
    if (entry && entry->mBoneCount > 0)
        effect.SetVectorArray(eShaderParam_sSkinningMatrices, entry->mBoneCount * 3, entry->mpPalette);
}

void Z6EffectSkinningInterface::Set(SkinningSkeleton* skeleton, SkinningMesh* mesh, int paletteIndex,
                                    const Vector3& renderScale, const Transform& offset)
{
    mpSkeleton = skeleton;
    mpMesh = mesh;
    mPaletteIndex = paletteIndex;
    mRenderScale = renderScale;
    mOffset = offset;
}

void Z6EffectSkinningInterface::ResetMatrixCache()
{
    // The entries lie in the frame heap, so they must be dropped before its memory is used again.
    SkinningMatrixCache::Get().Reset();
}

void Z6EffectSkinningInterface::ShutdownCache()
{
    SkinningMatrixCache::Get().Reset();
}
