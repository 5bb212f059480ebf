// One triangle set of one mesh instance: its transform, visibility, colour
// and alpha routing, then its blocks, states, geometry and filing.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/math/Matrix4.h"
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/params/MovieTextureSource.h"
#include "render/effects/params/SkinningSource.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectTypes.h"
#include "render/instances/Z6RenderInst.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/culling/RenderObjectPart.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "renderobjects/meshobject/MeshTriangleSetDraw.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/lights/LightGroup.h"
#include "scene/Scene.h"
#include "shell/GameEngine.h"

// Gives the bone that moves the whole set, or -1 when the mesh is not rigidly skinned, there is no
// skeleton, or the index is outside it. With 40 bones, index 39 is accepted and 40 gives -1. It
// reads mbRigid, so that has to be set first.
int MeshTriangleSetDraw::RigidBone() const
{
    const int bone = mpSet ? mpSet->mBoneMatrixIndex : -1;
    const bool inSkeleton = mpSkeleton && bone >= 0 && bone < mpSkeleton->GetBoneCount();
    return mbRigid && inSkeleton ? bone : -1;
}

namespace {

// Effect-feature bits the routing reads.
constexpr uint32_t kFeatureSkinning = 0x1;
constexpr uint32_t kFeatureSSS = 0x20;
// The layer constants are bit positions handed to Has, not masks, unlike the feature bits above
// them.
constexpr int kLayerSSS = 1;
constexpr int kLayerSortedAlpha = 6;
constexpr int kLayerShadowMap = 10;
constexpr int kLayerPreZ = 0;
constexpr int kLayer3DAlphaPrePass = 13;

using TextureInstance = RenderObject_Mesh::TextureInstance;

// A negative or too large index means that the set has no such texture, and the null result is
// what later steps test for.
TextureInstance* TextureAt(DCArray<TextureInstance>& textures, int32_t index)
{
    return index >= 0 && index < textures.GetSize() ? &textures[index] : nullptr;
}

// Keeps the instance's current texture in the cache while the set draws.
void StampDrawn(TextureInstance* texture)
{
    if (!texture)
        return;
    if (HandleObjectInfo* record = texture->mhCurrentTexture.GetHandleObjectInfo())
        record->MarkDrawnThisFrame();
}

bool BlendUsesAlpha(int blend)
{
    return blend == 1 || blend == 2 || blend == 3;
}

// Fills the draw record with what follows from the object, mesh and set. It runs before the other
// steps because they read or override these values.
void WorkOutValues(MeshTriangleSetDraw& d)
{
    RenderObject_Mesh& o = *d.mpObject;
    RenderObject_Mesh::MeshInstance& m = *d.mpInstance;
    D3DMesh::TriangleSet& t = *d.mpSet;

    d.mpDiffuse = TextureAt(m.mTextureInstances, t.mDiffuseTextureIndex);
    d.mpLightMap = TextureAt(m.mLightMapTextureInstances, t.mLightMapTextureIndex);
    d.mpDetail = TextureAt(m.mDetailTextureInstances, t.mDetailTextureIndex);
    d.mpDetailBump = TextureAt(m.mDetailBumpTextureInstances, t.mDetailBumpTextureIndex);
    d.mpBump = TextureAt(m.mNormalTextureInstances, t.mNormalTextureIndex);
    d.mpSpecular = TextureAt(m.mSpecularTextureInstances, t.mSpecularTextureIndex);
    d.mpEnvironment = TextureAt(m.mEnvTextureInstances, t.mEnvTextureIndex);
    d.mpSSS = TextureAt(m.mSSSTextureInstances, t.mSSSTextureIndex);

    d.mConstantAlpha = o.mAlphaMultiply * o.mAlphaStreamValue;
    // Constant alpha counts as active only when it really thins the set: 0.8 * 0.5 = 0.4 is
    // active, while exactly 1 is not, even with mbConstantAlpha on.
    d.mbConstAlphaActive = o.mbConstantAlpha && d.mConstantAlpha >= 0.0f && d.mConstantAlpha < 1.0f;
    // The order matters: forced alpha wins, then a 3D alpha object that is fully faded or fully
    // solid writes depth, and otherwise the object's own flag decides.
    if (o.mbForceAsAlpha && RenderDevice::State().mForcedAlphaEnablesZWrites)
        d.mbDepthWriteAlpha = true;
    else if (o.mbConstantAlpha && o.mbZ3DAlpha && (d.mConstantAlpha == 0.0f || d.mConstantAlpha == 1.0f))
        d.mbDepthWriteAlpha = true;
    else
        d.mbDepthWriteAlpha = o.mbZWriteAlpha;
    d.mbRigid = d.mpMesh->mFlags.Test(D3DMesh::eFlagRigidSkinning);
    d.mbDeformable = d.mpMesh->mbDeformable;
    d.mFeatures = t.mEffectFeatures;
    // An object with blended sets needs just mbZ3DAlpha for the pre-pass; one without them also
    // needs an active constant alpha.
    d.mbAlphaPrePass = d.Has(kLayer3DAlphaPrePass) &&
                       (o.HasAlphaBlendedTriangleSet() ? o.mbZ3DAlpha : o.mbZ3DAlpha && d.mbConstAlphaActive);
    d.mbAOEnabled = d.mpScene && d.mpScene->mLook.mbFXAmbientOcclusionEnabled;
    // Rigid sets take their bone through the world transform below, so they need no skinning
    // block.
    d.mbSkinBlock = !d.mbRigid && (d.mFeatures & kFeatureSkinning) != 0;
    d.mbFacing = o.mbCameraFacing;
    d.mFacingType = o.mCamFacingType.mCameraFacingType;
    // A set's own camera facing overrides the object's and makes its local transform count,
    // whatever mbHasLocalTransform says.
    if (t.mbCameraFacing) {
        d.mbFacing = true;
        d.mFacingType = t.mCameraFacingType;
        d.mbHasLocal = true;
    } else {
        d.mbHasLocal = t.mbHasLocalTransform;
    }
    d.mbSSS = (d.mFeatures & kFeatureSSS) != 0 && d.Has(kLayerSSS);

    d.mAgentWorld = d.mpAgent ? d.mpAgent->GetWorldTransform() : Transform();
    d.mWorld = d.mbHasLocal ? d.mAgentWorld * t.mLocalTransform : d.mAgentWorld;
    // The light transform leaves out the set's local transform but does take the bone below.
    d.mLightWorld = d.mAgentWorld;
    // Relies on mbRigid having been worked out above; otherwise RigidBone would answer from the
    // record's earlier value.
    if (const int bone = d.RigidBone(); bone >= 0 && d.mpBoneTransforms) {
        d.mWorld = d.mWorld * d.mpBoneTransforms[bone];
        d.mLightWorld = d.mLightWorld * d.mpBoneTransforms[bone];
    }

    d.mColour = Color(o.mDiffuseColor.r * t.mDiffuseColor.r, o.mDiffuseColor.g * t.mDiffuseColor.g,
                      o.mDiffuseColor.b * t.mDiffuseColor.b, o.mDiffuseColor.a * t.mDiffuseColor.a);
    // Glow, alpha reference and blend are starting values here; the diffuse texture instance may
    // replace them in ApplyDiffuseInstance.
    d.mGlow = t.GetGlowIntensity();
    d.mAlphaRef = o.mSortedAlphaRef;
    d.mBlend = t.mAlphaMode;
}

// Texture coordinates outside 0..1 read the transparent border colour.
bool BordersTransparent(const Z6Texture& texture)
{
    using Sampler = Z6SamplerStateBlock;
    const Sampler& sampler = texture.mSamplerState;
    return (sampler.GetSamplerState(Sampler::eSSAddressU) == Sampler::eSSBorder ||
            sampler.GetSamplerState(Sampler::eSSAddressV) == Sampler::eSSBorder) &&
           sampler.GetSamplerState(Sampler::eSSBorderColor) == 0;
}

// The diffuse texture instance's say in the draw; false when it hides the set.
bool ApplyDiffuseInstance(MeshTriangleSetDraw& d)
{
    // A set without a diffuse texture still draws, with the values from WorkOutValues.
    TextureInstance* x = d.mpDiffuse;
    if (!x)
        return true;
    if (x->mbHidden)
        return false;
    // The movie path needs both a ready frame and a loaded movie effect. Until then mpMovie stays
    // unset and the set draws with its ordinary texture.
    if (x->mpExternalSource && x->mpExternalSource->HasFrame()) {
        const Handle<Z6EffectBinary> binary = GetEffectBinary(eEffect_Movie, d.mFeatures);
        if (Z6EffectBinary* movie = binary.GetObject()) {
            d.mpMovie = x->mpExternalSource;
            d.mpMovieEffect = movie->GetEffect(0);
        }
    }
    // A negative glow, alpha reference or alpha mode means that the instance has no override, so
    // the set's or object's value stays.
    if (x->mGlowIntensity >= 0.0f)
        d.mGlow = x->mGlowIntensity;
    if (x->mAlphaRef >= 0.0f)
        d.mAlphaRef = x->mAlphaRef;
    d.mRenderScale = x->mRenderScale;
    d.mGroupName = x->mLightingGroup;
    d.mGroupIndex = x->mLightGroupIndex;
    d.mTexAlpha = x->mAlpha;
    d.mLightIntensity = x->mLightIntensity;
    const Color& c = x->mLightColorDiffuse;
    const float k = x->mLightIntensityDiffuse;
    // The intensity scales alpha along with the colour: a diffuse alpha of 0.5 at intensity 2
    // leaves the set's alpha unchanged.
    d.mColour = Color(d.mColour.r * c.r * k, d.mColour.g * c.g * k, d.mColour.b * c.b * k, d.mColour.a * c.a * k);
    d.mSpecularIntensity = x->mLightIntensitySpecular;
    if (x->mAlphaMode >= 0)
        d.mBlend = x->mAlphaMode;
    StampDrawn(x);
    const Z6Texture* texture = x->GetTextureObject();
    // Without a texture object the mode is 0, which RouteAlpha takes as the texture supplying no
    // alpha.
    d.mTextureAlphaMode = texture ? texture->GetExactAlphaMode() : 0;
    // Opaque texels are not enough: a movie replaces the picture, and a transparent border can
    // show through at coordinates outside the texture.
    d.mbOpaqueTexture = texture && !d.mpMovie && texture->HasOnlyOpaqueTexels() && !BordersTransparent(*texture);
    return true;
}

// Settles blending and depth use. It needs the final blend mode and texture alpha mode, so it runs
// after ApplyDiffuseInstance.
void RouteAlpha(MeshTriangleSetDraw& d)
{
    RenderObject_Mesh& o = *d.mpObject;
    D3DMesh::TriangleSet& t = *d.mpSet;
    // Taken before the blend mode is changed below, so a set that drops to unblended or moves to
    // alpha testing keeps its alpha routing.
    d.mbAlpha = (d.mBlend != RenderDevice::kBlendNormal && d.mBlend != RenderDevice::kBlendAlphaTest) ||
                o.mbConstantAlpha || o.mbForceAsAlpha;
    // Nothing supplies alpha: drawn unblended, still routed as it was.
    if (!d.mbConstAlphaActive && !t.mbVertexAlpha && d.mTextureAlphaMode == 0 && BlendUsesAlpha(d.mBlend))
        d.mBlend = RenderDevice::kBlendNormal;
    // Tests the blend mode after the possible drop to normal, so a set with no alpha source is not
    // sorted. Sorted sets then switch to alpha testing.
    d.mbSortedAlpha = d.Has(kLayerSortedAlpha) && o.mbSortedAlpha && BlendUsesAlpha(d.mBlend) && d.mpScene &&
                      d.mpScene->mLook.mbSortedAlphaEnabled;
    if (d.mbSortedAlpha)
        d.mBlend = RenderDevice::kBlendAlphaTest;
    d.mbPreZ = o.mbZWrite && d.Has(kLayerPreZ) && !(t.mbToonRendering && o.mbColorWrite);
    // Ambient occlusion is turned off for sets that leave no depth: alpha sets with neither
    // pre-pass nor depth writes, and other sets with depth writing off.
    const bool noDepth = d.mbAlpha ? !d.mbAlphaPrePass && !d.mbDepthWriteAlpha : !o.mbZWrite;
    if (noDepth || GetEffectQualityLevel() != 0)
        d.mbAOEnabled = false;
}

// The light group of the set's name in the agent's scene, when it has a
// shadow-casting light.
bool GroupCastsShadows(const MeshTriangleSetDraw& d)
{
    const LightGroup* group = d.mpScene ? d.mpScene->GetLightGroup(d.mGroupName, false) : nullptr;
    return group && group->HasShadowCastingLight();
}

// Needs the group name from ApplyDiffuseInstance and mbAlpha from RouteAlpha, so it follows both.
bool WorkOutReceiving(MeshTriangleSetDraw& d)
{
    RenderObject_Mesh& o = *d.mpObject;
    D3DMesh::TriangleSet& t = *d.mpSet;
    if (!o.mbReceiveShadowsNew || !t.GetReceiveShadows() || !GroupCastsShadows(d))
        return false;
    // Deformable meshes count as seen without a bounds test. Other sets have to pass the shadow
    // culling, and without a culling object they do not receive.
    bool seen = d.mbDeformable;
    if (!seen && d.mpShadowCulling) {
        RenderObjectPart part;
        part.mBoundingBox = t.mBoundingBox;
        part.mBoundingSphere = t.mBoundingSphere;
        part.mbHasLocalTransform = t.mbHasLocalTransform;
        part.mLocalTransform = t.mLocalTransform;
        seen = d.mpShadowCulling->IsPartVisible(o, part, d.mpCamera);
    }
    if (!seen)
        return false;
    // Layers 11 and 12 serve sets without alpha, and layer 15 serves those with it. An alpha set
    // with only layer 11 in its mask therefore receives nothing.
    return ((d.Has(11) || d.Has(12)) && !d.mbAlpha) || (d.Has(15) && d.mbAlpha);
}

} // namespace

// Takes one set from raw inputs to a filed draw, with each step reading what earlier ones left in
// d. False means that the set was not drawn; true can also mean that it was left out of a shadow
// map on purpose.
bool RenderObject_Mesh::RenderTriangleSet(uint32_t layerMask, MeshInstance& instance, Z6RenderInst& templateInstance,
                                          Camera* camera, SkinningSkeleton* skeleton, int sequence, float distance,
                                          D3DMesh::TriangleSet& set, TriangleSetInstance& setInstance,
                                          const Transform* boneTransforms, const Matrix4* boneMatrices,
                                          RenderList& list, Z6CullingModeInterface*,
                                          Z6CullingModeInterface* shadowCulling, bool useHistory)
{
    D3DMesh* mesh = instance.mhD3DMesh.GetObject();
    if (!mesh)
        return false;
    // Works on a copy, so this set's states and geometry do not carry over into the caller's
    // template.
    Z6RenderInst base = templateInstance;
    MeshTriangleSetDraw d;
    d.mpObject = this;
    d.mpInstance = &instance;
    d.mpMesh = mesh;
    d.mpSet = &set;
    d.mpSetInstance = &setInstance;
    d.mpBase = &base;
    d.mpCamera = camera;
    d.mpSkeleton = skeleton;
    d.mpBoneTransforms = boneTransforms;
    d.mpBoneMatrices = boneMatrices;
    d.mpList = &list;
    d.mpShadowCulling = shadowCulling;
    d.mpHeap = &GameEngine::GetFrameHeap();
    d.mpAgent = mpAgent.get();
    // An object without an agent falls back on its own scene.
    d.mpScene = d.mpAgent ? d.mpAgent->GetScene() : mpScene;
    d.mMask = layerMask;
    d.mSequence = sequence;
    d.mDistance = distance;
    d.mbUseHistory = useHistory;

    WorkOutValues(d);
    // The sphere test is skipped for deformable meshes and for camera-facing sets, whose turn
    // towards the camera is not yet part of mWorld.
    if (!d.mbDeformable && mbCulling && !d.mbFacing && camera) {
        const Vector3 scale = mAxisScale * mObjectScale;
        if (!camera->IsSphereVisible(set.mBoundingSphere, d.mWorld, scale))
            return false;
    }
    if (!ApplyDiffuseInstance(d))
        return false;
    // The diffuse texture is absent from this list because ApplyDiffuseInstance has already
    // stamped it.
    for (TextureInstance* other :
         {d.mpLightMap, d.mpDetail, d.mpDetailBump, d.mpBump, d.mpSpecular, d.mpEnvironment, d.mpSSS})
        StampDrawn(other);
    if (d.mpDetail)
        d.mDetailAlpha = d.mpDetail->mAlpha;
    // The sign of the product of all scales tells whether the set is mirrored. An axis scale of
    // (-1, 1, 1) gives a negative result, while two negative axes cancel out. The object scale
    // enters three times, so a negative one mirrors as well.
    if (d.mpDiffuse) {
        const Vector3 s = d.mRenderScale;
        d.mbMirrored =
            s.x * mAxisScale.x * mObjectScale * s.y * mAxisScale.y * mObjectScale * s.z * mAxisScale.z * mObjectScale <
            0.0f;
    }
    RouteAlpha(d);
    // A set that casts nothing, or whose light group has no shadow-casting light, ends here with
    // success and is not filed.
    if (d.Has(kLayerShadowMap) && (!set.mCastShadows || !GroupCastsShadows(d)))
        return true;
    d.mbReceive = WorkOutReceiving(d);

    if (!SetUpTriangleSetBlocks(d))
        return false;

    // Sets with a local transform or alpha sort by the view depth of their own box centre instead
    // of the caller's distance. View z is negated, so a centre at z = -12 sorts at 12. Manually
    // sorted meshes keep the given distance.
    d.mSortDistance = distance;
    if (!mesh->mbManualSort && (d.mbHasLocal || d.mbAlpha) && camera) {
        const Vector3 centre = (set.mBoundingBox.mMin + set.mBoundingBox.mMax) * 0.5f;
        d.mSortDistance = -camera->GetViewMatrix().TransformPoint(d.mWorld.TransformPoint(centre)).z;
    }

    SetTriangleSetRenderStates(d);
    d.mVariance = base.ResolveDefaults();
    // Has to come before filing, so that the filed instance carries its vertex array and draw
    // entries.
    SetupInstanceGeometry(base, instance, *mesh, set);
    if (!FileTriangleSet(d))
        return false;
    return true;
}

// Chooses one of four vertex arrays, then adds a draw entry for the triangle list and one for each
// usable strip. A set may have both, or neither.
void RenderObject_Mesh::SetupInstanceGeometry(Z6RenderInst& templateInstance, MeshInstance& instance, D3DMesh& mesh,
                                              const D3DMesh::TriangleSet& set)
{
    // The mesh's vertex arrays come with a copy that adds the all-ones alpha.
    constexpr uint32_t kFlagVertexAlphaArray = 0x80000;
    constexpr uint16_t kTriangleList = 4;
    constexpr uint16_t kTriangleStrip = 5;
    LinearHeap& heap = GameEngine::GetFrameHeap();
    // The all-ones alpha array is needed only when constant alpha is on and the instance has no
    // alpha buffer of its own.
    const bool useAlphaArray = mesh.mFlags.Test(kFlagVertexAlphaArray) && mbConstantAlpha && !instance.mpAlphaBuffer;
    // The set has to be marked for vertex animation and the instance has to have animated
    // positions or normals; otherwise the still arrays are used.
    const bool animated = set.mbVertexAnimation && (instance.mbPositionsAnimated || instance.mbNormalsAnimated);
    const std::shared_ptr<Z6VertexArray>& source =
        animated ? (useAlphaArray ? instance.mpArrayAnimatedWithAlpha : instance.mpArrayAnimated)
                 : (useAlphaArray ? instance.mpArrayWithAlpha : instance.mpArray);
    // Hands over a plain pointer, so the mesh instance has to keep the array alive for as long as
    // the draw uses it.
    templateInstance.mpVertices = source.get();

    // The draw entries are 16-bit; a range they cannot hold is not drawn
    // rather than drawn wrapped.
    const auto fits = [](int32_t value) { return value >= 0 && value <= 0xFFFF; };
    // The vertex range is clamped, unlike the draw entries: a maximum index of 70000 becomes
    // 65535.
    templateInstance.SetIndexRange(uint16_t(std::clamp<int32_t>(set.mMinVertIndex, 0, 0xFFFF)),
                                   uint16_t(std::clamp<int32_t>(set.mMaxVertIndex, 0, 0xFFFF)));
    if (set.mNumPrimitives > 0 && fits(set.mStartIndex) && fits(set.mNumPrimitives))
        templateInstance.PushDrawEntry(heap, kTriangleList, uint16_t(set.mStartIndex), uint16_t(set.mNumPrimitives));
    const DCArray<uint16_t>& strips = set.mTriStrips;
    // Neighbouring entries are the start and end of a strip, so {0, 5, 12} holds two: 5 indices
    // from 0 make 3 triangles, and 7 from 5 make 5. An array with fewer than two entries adds
    // nothing.
    for (int i = 0; i + 1 < strips.GetSize(); ++i) {
        // A strip of fewer than three indices draws nothing (and its count
        // would wrap).
        if (strips[i + 1] >= strips[i] + 3)
            templateInstance.PushDrawEntry(heap, kTriangleStrip, strips[i], uint16_t(strips[i + 1] - strips[i] - 2));
    }
}
