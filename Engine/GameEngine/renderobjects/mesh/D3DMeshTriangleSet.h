#pragma once

#include <cstdint>
#include <memory>

#include "containers/DCArray.h"
#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Sphere.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "renderobjects/mesh/Octree_Triangles.h"
#include "resource/Handle.h"
#include "scene/render/ShaderParams.h"

class MetaStream;
class Z6Effect;
class Z6EffectBinary;
class Z6Texture;

// One drawable piece of a mesh (reached as D3DMesh::TriangleSet): a range of
// the mesh's index buffer and its stored material, which the effect code
// reads through ShaderParams, and the effects chosen for it per render pass
// (D3DMesh::SelectTriangleSetEffects).
class D3DMeshTriangleSet : public ShaderParams {
public:
    // The per-pass effect references GetEffect takes a slot number of.
    static constexpr int kNumEffectSlots = 27;

    D3DMeshTriangleSet() = default;
    // Copies and assignment take every member and reference with its count
    // (the strip array keeps a large enough block, as DCArray does) and share
    // the octree: it is read-only once built or read, and counted, so each is
    // deleted once however the set array grows, inserts or removes.
    D3DMeshTriangleSet(const D3DMeshTriangleSet&) = default;
    D3DMeshTriangleSet& operator=(const D3DMeshTriangleSet&) = default;
    ~D3DMeshTriangleSet() override = default;

    Symbol mVertexShaderName;
    Symbol mPixelShaderName;
    int32_t mBonePaletteIndex = -1;
    int32_t mBoneMatrixIndex = -1;
    int32_t mGeometryFormat = 0;
    int32_t mMinVertIndex = 0;
    int32_t mMaxVertIndex = 0;
    int32_t mStartIndex = 0;
    int32_t mNumPrimitives = 0;
    Symbol mLightingGroup{"default"};
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    int32_t mDiffuseTextureIndex = -1;
    int32_t mLightMapTextureIndex = -1;
    int32_t mDetailTextureIndex = -1;
    int32_t mDetailBumpTextureIndex = -1;
    int32_t mNormalTextureIndex = -1;
    int32_t mEnvTextureIndex = -1;
    int32_t mSpecularTextureIndex = -1;
    int32_t mSSSTextureIndex = -1;
    Handle<Z6Texture> mhDiffuseMap;
    Handle<Z6Texture> mhSpecularColorMap;
    Handle<Z6Texture> mhDetailMap;
    Handle<Z6Texture> mhDetailBumpMap;
    Handle<Z6Texture> mhLightMap;
    Handle<Z6Texture> mhBumpMap;
    Handle<Z6Texture> mhAmbientMap;
    Handle<Z6Texture> mhOutlineDiscontinuityMap;
    Handle<Z6Texture> mhToonLightQuantized;
    bool mbHasPixelShader_RemoveMe = false;
    DCArray<uint16_t> mTriStrips;
    int32_t mNumTotalIndices = 0;
    bool mbDoubleSided = false;
    bool mbBumpEffectsSpecular = true;
    float mfBumpHeight = 1.0f;
    float mfDetailBumpHeight = 1.0f;
    bool mbBumpAsNormalMap = false;
    bool mbDetailBumpAsNormalMap = false;
    Handle<Z6Texture> mhEnvMap;
    float mfEccentricity = 0.0f;
    Color mSpecularColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color mAmbientColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mbSelfIlluminated = false;
    Color mToonMaterialColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color mToonOutlineColor{1.0f, 0.0f, 0.0f, 1.0f};
    float mToonOutlineSize = 3.0f;
    Vector2 mToonOffset{0.0f, 0.0f};
    bool mToonEnvLighting = false;
    bool mToonNoNormalDeform = false;
    bool mNeedSWSkinning = false;
    bool mNeedComputeOutline = false;
    bool mNeedRenderOutline = false;
    float mToonMaxZConstOutlineSize = 5.0f;
    float mToonMinZConstOutlineSize = 2.0f;
    float mGlowIntensity = 0.0f;
    float mReceiveShadowIntensity = -1.0f;
    bool mReceiveShadows = true;
    bool mCastShadows = true;
    int32_t mAlphaMode = 3;
    float mfReflectivity = 0.0f;
    int32_t mToonNumShades = 3;
    bool mbToonRendering = false;
    bool mbVertexAnimation = false;
    int32_t mUVGenMode = 0;
    float mUVScreenSpaceScaling = 0.5f;
    bool mUVScreenSpaceZoom = true;
    bool mbHasOctree = false;
    float mSpecularOnAlpha = 0.0f;
    bool mToonSphericalNormals = false;
    String mToonSphericalNormalBoneName;
    bool mbVertexAlpha = false;
    bool mbCameraFacing = false;
    int32_t mCameraFacingType = 0;
    Transform mLocalTransform;
    bool mbHasLocalTransform = false;
    float mSubsurfaceScateringRadius = 0.0f;
    Handle<Z6Texture> mhSubsurfaceScateringMap;
    bool mOverride3DAlpha = false;
    Color mDiffuseColor{1.0f, 1.0f, 1.0f, 1.0f};

    // ---- run time ----
    // Shared by copies; deleted with the last set that holds it.
    std::shared_ptr<Octree_Triangles> mpOctree;
    Handle<Z6EffectBinary> mhEffects[kNumEffectSlots];
    // The effect features the effects were chosen with.
    uint32_t mEffectFeatures = 0;
    // What GetToonSphericalNormalVector answers.
    Vector3 mVectorParamC;

    // ShaderParams: the material's answers. Texture answers stamp the
    // handle's record as used and load on demand; null when nothing loads.
    float GetBumpHeight() override { return mfBumpHeight; }
    float GetDetailBumpHeight() override { return mfDetailBumpHeight; }
    Z6Texture* GetBumpMap() override;
    Z6Texture* GetLightMap() override;
    Z6Texture* GetOutlineDiscontinuityMap() override;
    float GetEccentricity() override { return mfEccentricity; }
    Color GetSpecularColor() override { return mSpecularColor; }
    Color GetAmbientColor() override { return mAmbientColor; }
    bool IsSelfIlluminated() override { return mbSelfIlluminated; }
    bool HasLightMap() override { return GetLightMap() != nullptr; }
    int32_t GetAlphaMode() override { return mAlphaMode; }
    Z6Texture* GetEnvMap() override;
    Z6Texture* GetSpecularColorMap() override;
    Z6Texture* GetAmbientMap() override;
    Z6Texture* GetDiffuseMap() override;
    float GetReflectivity() override { return mfReflectivity; }
    // The device's projection, view and world matrices as last set.
    const Matrix4* GetMatrixA() override;
    const Matrix4* GetMatrixB() override;
    const Matrix4* GetMatrixC() override;
    bool IsToonSphericalNormals() override { return mToonSphericalNormals; }
    void GetToonSphericalNormalBoneName(String& out) override { out = mToonSphericalNormalBoneName; }
    Vector3 GetToonSphericalNormalVector() override { return mVectorParamC; }
    Vector3 GetBoundingSphereCenter() override { return mBoundingSphere.mCenter; }
    float GetBoundingSphereRadius() override { return mBoundingSphere.mRadius; }
    Symbol GetLightingGroup() override { return mLightingGroup; }
    float GetReceiveShadowIntensity() override { return mReceiveShadowIntensity; }
    bool GetReceiveShadows() override { return mReceiveShadows; }
    Z6Texture* GetToonLightQuantized() override;
    Color GetToonOutlineColor() override { return mToonOutlineColor; }
    Color GetToonMaterialColor() override { return mToonMaterialColor; }
    // The stored size is the outline's width; the effects take half of it.
    float GetToonOutlineSize() override { return mToonOutlineSize * 0.5f; }
    Vector2 GetToonOffset() override { return mToonOffset; }
    float GetToonMaxZConstOutlineSize() override { return mToonMaxZConstOutlineSize; }
    float GetToonMinZConstOutlineSize() override { return mToonMinZConstOutlineSize; }
    bool IsToonRendering() override { return mbToonRendering; }
    float GetSubsurfaceScatteringRadius() override { return mSubsurfaceScateringRadius; }
    Z6Texture* GetSubsurfaceScatteringMap() override;
    bool NeedSWSkinning() override { return mNeedSWSkinning; }
    bool NeedComputeOutline() override { return mNeedComputeOutline; }
    bool NeedRenderOutline() override { return mNeedRenderOutline; }
    float GetGlowIntensity() override { return mGlowIntensity; }
    bool IsBumpAsNormalMap() override { return mbBumpAsNormalMap; }
    float GetSpecularOnAlpha() override { return mSpecularOnAlpha; }

    // The effect of reference `slot` for the variance features, loading the
    // binary on demand; null for a slot outside 0-26, an empty reference or a
    // binary that does not load.
    Z6Effect* GetEffect(int slot, uint32_t variance);
    // Reflective (above 0.01) with a usable specular map or a specular colour
    // of some luminance.
    bool HasSpecular();
    // Marks the secondary maps as used this frame and render epoch, so that
    // the cache keeps them while the set draws.
    void TouchTextures();
    // The handle has a record whose object is there, whose state says it is
    // there or about to be, or that loads now without having failed before.
    static bool IsTextureUsable(const HandleBase& texture);

    // The members, an empty legacy string (two when the pixel-shader flag is
    // set) and, when flagged, the octree. Writing with the flag set and no
    // octree fails; reading drops any octree held before.
    bool Serialize(MetaStream& stream);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    static const char* GetMetaTypeName() { return "D3DMesh::TriangleSet"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
