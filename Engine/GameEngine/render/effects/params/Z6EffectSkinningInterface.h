#pragma once

#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "render/effects/params/Z6EffectParameterInterface.h"

class LinearHeap;
class SkinningMesh;
class SkinningSkeleton;

// The bone palette of one skinned draw (parameter group 1). The palettes
// themselves are computed once per frame and key in the skinning matrix
// cache, and shared by every draw with the same key.
class Z6EffectSkinningInterface : public Z6EffectParameterInterface {
public:
    void ComputeHash() override;
    // Looks the palette up in the cache of the frame heap.
    void Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
               const RenderInstParameterBlock* previous) const override;
    void Apply(Z6Effect& effect, LinearHeap& heap) const;

    void Set(SkinningSkeleton* skeleton, SkinningMesh* mesh, int paletteIndex, const Vector3& renderScale,
             const Transform& offset);

    // After present: the cache empties (its memory is the frame heap's).
    static void ResetMatrixCache();
    static void ShutdownCache();

    SkinningSkeleton* mpSkeleton = nullptr;
    SkinningMesh* mpMesh = nullptr;
    int mPaletteIndex = 0;
    Transform mOffset;
    Vector3 mRenderScale;
};
