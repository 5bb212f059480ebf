#pragma once

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/text/Symbol.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"

class Agent;
class Camera;
class LinearHeap;
class Matrix4;
class RenderList;
class Scene;
class SkinningSkeleton;
class Z6CullingModeInterface;
class Z6Effect;
class Z6RenderInst;

// One call's worth of drawing one triangle set: what it was handed, and the
// values worked out from the object, the set and its texture instances
// before the blocks are built and the instances filed. Local to one call.
struct MeshTriangleSetDraw {
    using TextureInstance = RenderObject_Mesh::TextureInstance;

    // ---- handed in ----
    RenderObject_Mesh* mpObject = nullptr;
    RenderObject_Mesh::MeshInstance* mpInstance = nullptr;
    D3DMesh* mpMesh = nullptr;
    D3DMesh::TriangleSet* mpSet = nullptr;
    RenderObject_Mesh::TriangleSetInstance* mpSetInstance = nullptr;
    // The call's own copy of the template: what one set changes never
    // reaches the next set of the same mesh instance.
    Z6RenderInst* mpBase = nullptr;
    Camera* mpCamera = nullptr;
    SkinningSkeleton* mpSkeleton = nullptr;
    const Transform* mpBoneTransforms = nullptr;
    const Matrix4* mpBoneMatrices = nullptr;
    RenderList* mpList = nullptr;
    Z6CullingModeInterface* mpShadowCulling = nullptr;
    LinearHeap* mpHeap = nullptr;
    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    uint32_t mMask = 0;
    int mSequence = 0;
    float mDistance = 0.0f;
    bool mbUseHistory = false;

    bool Has(int layer) const { return (mMask & (1u << layer)) != 0; }
    // The bone a rigid set moves with, or -1: the bone arrays are the
    // skeleton's, and the set's index (from the mesh) may lie beyond them.
    int RigidBone() const;

    // ---- worked out ----
    TextureInstance* mpDiffuse = nullptr;
    TextureInstance* mpLightMap = nullptr;
    TextureInstance* mpDetail = nullptr;
    TextureInstance* mpDetailBump = nullptr;
    TextureInstance* mpBump = nullptr;
    TextureInstance* mpSpecular = nullptr;
    TextureInstance* mpEnvironment = nullptr;
    TextureInstance* mpSSS = nullptr;
    Transform mAgentWorld;
    Transform mWorld;
    Transform mLightWorld;
    Color mColour{1.0f, 1.0f, 1.0f, 1.0f};
    Vector3 mRenderScale{1.0f, 1.0f, 1.0f};
    Symbol mGroupName;
    uint32_t mFeatures = 0;
    // The variance the filed effects are chosen with (the base's flags).
    uint32_t mVariance = 0;
    int mGroupIndex = -1;
    int mFacingType = 0;
    int mTextureAlphaMode = 0;
    int mBlend = 0;
    float mConstantAlpha = 1.0f;
    float mGlow = 0.0f;
    float mAlphaRef = 0.0f;
    float mTexAlpha = 1.0f;
    float mDetailAlpha = 1.0f;
    float mLightIntensity = 1.0f;
    float mSpecularIntensity = 1.0f;
    float mSortDistance = 0.0f;
    // A movie with a frame in place of the diffuse texture, and its effect.
    MovieTextureSource* mpMovie = nullptr;
    Z6Effect* mpMovieEffect = nullptr;
    bool mbConstAlphaActive = false;
    bool mbDepthWriteAlpha = false;
    bool mbRigid = false;
    bool mbDeformable = false;
    bool mbAlphaPrePass = false;
    bool mbAOEnabled = false;
    bool mbSkinBlock = false;
    bool mbFacing = false;
    bool mbHasLocal = false;
    bool mbSSS = false;
    bool mbMirrored = false;
    bool mbAlpha = false;
    bool mbSortedAlpha = false;
    bool mbPreZ = false;
    bool mbReceive = false;
    bool mbSpot = false;
    // The diffuse texture is loaded, in the set's place (no movie), and reads
    // with alpha 1 everywhere it is sampled.
    bool mbOpaqueTexture = false;
    // The states' alpha test passes every pixel whose alpha is the material's
    // coverage (see SetTriangleSetRenderStates).
    bool mbTestPassesAll = false;
};

// The set's parameter blocks: its own matrices, skinning, shadows, lights
// and spot lights, and the persistent material and textures where their
// change bits ask. Clears `mbReceive` when no shadow map can be had. False
// when the frame heap has no room for a block.
bool SetUpTriangleSetBlocks(MeshTriangleSetDraw& draw);

// The base's render states for the routing worked out.
void SetTriangleSetRenderStates(MeshTriangleSetDraw& draw);

// Copies of the base into every layer of the mask the set qualifies for,
// each with its layer's effect, key and state changes. False when the frame
// heap has no room.
bool FileTriangleSet(MeshTriangleSetDraw& draw);
