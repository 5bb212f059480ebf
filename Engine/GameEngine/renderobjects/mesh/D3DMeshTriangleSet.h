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
class Z6Texture;

// One drawable piece of a mesh (reached as D3DMesh::TriangleSet): a range of
// the mesh's index buffer and its stored material. The members are the
// stored ones, in stored order; the material answers and the effects chosen
// for it build on them.
class D3DMeshTriangleSet : public ShaderParams {
public:
    D3DMeshTriangleSet() = default;
    // Copies share the octree: it is read-only once built or read.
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

    // Shared by copies; deleted with the last set that holds it.
    std::shared_ptr<Octree_Triangles> mpOctree;

    // The members, an empty legacy string (two when the pixel-shader flag is
    // set) and, when flagged, the octree. Writing with the flag set and no
    // octree fails; reading drops any octree held before.
    bool Serialize(MetaStream& stream);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    static const char* GetMetaTypeName() { return "D3DMesh::TriangleSet"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
