// Which effects draw each triangle set in each render pass.
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"
#include "renderobjects/mesh/D3DMesh.h"

namespace {

// Picks the feature bits and the effects with which each triangle set is drawn. The selection
// looks at the set's textures and its toon, reflectivity and subsurface settings, builds one
// feature mask, and pairs it with an effect type for each slot. Loading a mesh runs it for its
// sets, and RefreshEffects runs it again once the quality level has changed. It also edits the
// set, dropping a light map that cannot be used, so a later run starts from what the earlier one
// left.
constexpr int32_t kToonShadesUseTexture = 6;
constexpr int32_t kUVGenPositionCameraSpace = 1;

// The effect type of every slot but 1 and 2, which the selection treats
// apart; -1 marks the slots of the main lit type.
int SlotEffectType(int slot, int32_t alphaMode, int mainType, bool softShadows)
{
    const bool alphaTested = alphaMode == 2 || alphaMode == 3 || alphaMode == 4;
    switch (slot) {
    case 0:
    case 13: return alphaTested ? eEffect_ScenePreZAlphaTest : eEffect_ScenePreZ;
    case 3:
    case 7:
    case 8:
    case 14:
    case 16:
    case 18: return mainType;
    case 4: return eEffect_SceneVelocity;
    case 5: return eEffect_SceneVelocityAlpha;
    case 6: return eEffect_SceneSortedAlpha;
    case 9: return eEffect_SceneSpotLight;
    case 10: return softShadows ? eEffect_SceneSoftShadowMap : eEffect_SceneShadowMap;
    case 11: return softShadows ? eEffect_SceneSoftShadowBuffer : eEffect_SceneShadowBuffer;
    case 12: return eEffect_SceneShadowBufferHQ;
    case 15: return eEffect_SceneShadowBufferAlpha;
    // Here mode 1 blends and only mode 3 tests; modes 2 and 4, which count as alpha tested for
    // slots 0 and 13, take the plain glow.
    case 17:
        return alphaMode == 1   ? eEffect_SceneGlowAlphaBlend
               : alphaMode == 3 ? eEffect_SceneGlowAlphaTest
                                : eEffect_SceneGlow;
    case 19: return eEffect_Scene2DShadow;
    case 20: return eEffect_SceneNormal;
    case 21: return eEffect_SceneDepth;
    case 22: return eEffect_SceneDepthVisibility;
    case 23: return eEffect_SceneFlatColor;
    case 24: return eEffect_SceneEnvLighting;
    case 25: return eEffect_SceneFlatColorNoAlpha;
    case 26: return eEffect_SceneFlatColorClearAlpha;
    // Slots 1 and 2 end up here. The caller skips a negative type and leaves the slot's handle as
    // it was.
    default: return -1;
    }
}

} // namespace

void D3DMesh::SelectTriangleSetEffects(TriangleSet& set)
{
    const bool env = set.mhEnvMap.GetObject() != nullptr;
    const bool reflective = set.mfReflectivity > 0.01f;
    const bool bump = TriangleSet::IsTextureUsable(set.mhBumpMap);
    const bool light = TriangleSet::IsTextureUsable(set.mhLightMap);
    const bool specular = TriangleSet::IsTextureUsable(set.mhSpecularColorMap);
    const bool detail = TriangleSet::IsTextureUsable(set.mhDetailMap);
    const bool detailBump = TriangleSet::IsTextureUsable(set.mhDetailBumpMap);
    const bool toon = TriangleSet::IsTextureUsable(set.mhToonLightQuantized) || set.mbToonRendering;
    // Written back, so a set that became toon through its quantized light texture stays toon in
    // later selections.
    set.mbToonRendering = toon;
    // Subsurface scattering needs a bump map and gives way to a light map.
    const bool sss = set.mSubsurfaceScateringRadius > 0.000001f && bump && !light;

    int mainType;
    // Toon wins over the UV mode: a toon set with camera-space UVs still gets a toon effect. Six
    // shades alone are not enough for the environment variant, which also needs toon environment
    // lighting.
    if (toon)
        mainType = set.mToonNumShades == kToonShadesUseTexture && set.mToonEnvLighting ? eEffect_NPRenderingEnv
                                                                                       : eEffect_NPRendering;
    else
        mainType = set.mUVGenMode == kUVGenPositionCameraSpace ? eEffect_FXScreenSpaceUV : eEffect_NormalMap3Lights;

    // Per-vertex skinning on the graphics card: the light map's texture
    // coordinates would not follow the skinned vertices.
    const bool skinned = mbDeformable && !mFlags.Test(eFlagRigidSkinning);
    uint32_t features = 0;
    if (light && !skinned) {
        features |= eEffectFeature_LGT;
    } else {
        // Handle and index go together, so the set does not keep an index to a light map that its
        // effects ignore.
        set.mhLightMap.Clear();
        set.mLightMapTextureIndex = -1;
    }
    if (skinned)
        features |= eEffectFeature_SKN;
    if (bump)
        features |= eEffectFeature_BMP;
    if (env && reflective)
        features |= eEffectFeature_ENV;
    if (sss)
        features |= eEffectFeature_SSS;
    if (detail) {
        features |= eEffectFeature_DTL;
        // Detail bump counts only on top of a detail map and a bump map, and never together with
        // subsurface scattering.
        if (detailBump && bump && !sss)
            features |= eEffectFeature_DBMP;
    }
    if (set.mToonOutlineSize > 0.0f)
        features |= eEffectFeature_OUT;
    if (reflective && specular)
        features |= eEffectFeature_SCM;

    set.mEffectFeatures = features;
    for (int slot = 0; slot < TriangleSet::kNumEffectSlots; ++slot) {
        const int type = SlotEffectType(slot, set.mAlphaMode, mainType, RenderDevice::State().mSoftShadows);
        if (type >= 0)
            set.mhEffects[slot] = GetEffectBinary(type, features);
    }
    // Slot 1 is filled only at quality level 0, so the level must be stored before the selection
    // runs.
    if (sss && mEffectQualityLevel == 0)
        set.mhEffects[1] = GetEffectBinary(eEffect_DynamicLightMap, features);
}

void D3DMesh::RefreshEffects()
{
    const int level = GetEffectQualityLevel();
    if (level == mEffectQualityLevel)
        return;
    // Set ahead of the loop because the selection reads it. An unchanged level returns above,
    // which keeps repeated calls cheap.
    mEffectQualityLevel = level;
    for (TriangleSet& set : mTriangleSets)
        SelectTriangleSetEffects(set);
}
