// The parameter blocks of one triangle set's draw. The material, textures and
// lights blocks persist in the triangle-set instance and are rebuilt only for
// the change bits that are set; the others live in the frame heap.
#include "core/math/Matrix4.h"
#include "core/memory/LinearHeap.h"
#include "render/device/RenderDevice.h"
#include "render/effects/params/MaterialDrawContext.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/effects/params/Z6EffectShadowsInterface.h"
#include "render/effects/params/Z6EffectSkinningInterface.h"
#include "render/effects/params/Z6EffectSpotLightInterface.h"
#include "render/instances/Z6RenderInst.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/mesh/CameraFacing.h"
#include "renderobjects/meshobject/MeshTriangleSetDraw.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/lights/LightGroup.h"
#include "scene/render/SceneAfterEffects.h"
#include "scene/Scene.h"

namespace {

using TextureInstance = RenderObject_Mesh::TextureInstance;

constexpr int kUVGenPositionCameraSpace = 1;

// Last frame's transforms count only for the layers that FileOpaque and FileAlpha file under
// mbMotionBlur (4 and 5), and only when the camera drawing now is the one they were stored with.
// Against another camera's stored view, the difference would show the change of camera as motion.
bool UsesHistory(const MeshTriangleSetDraw& d)
{
    return (d.Has(4) || d.Has(5)) && d.mbUseHistory && d.mpCamera == d.mpObject->mPrevCamera;
}

// Replaces the object's matrices block with one for this triangle set in the draw's base instance;
// the object's own block is copied and not written. It returns false only when the frame heap
// yields no block.
bool SetUpMatrices(MeshTriangleSetDraw& d)
{
    RenderObject_Mesh& o = *d.mpObject;
    D3DMesh::TriangleSet& t = *d.mpSet;
    auto* from = static_cast<Z6EffectMatricesInterface*>(d.mpBase->mpParams[Z6RenderInst::eParamMatrices]);
    // A copy of the object's block, so its fog carries over.
    Z6EffectMatricesInterface* block =
        from ? d.mpHeap->New<Z6EffectMatricesInterface>(*from) : Z6EffectMatricesInterface::New(*d.mpHeap);
    if (!block)
        return false;
    // A skinned set hands its local transform to the skinning block in SetUpTriangleSetBlocks, so
    // a default one stands in here; otherwise it would be applied twice.
    const Transform local = d.mbSkinBlock ? Transform() : t.mLocalTransform;
    ComputeCameraFacingMatrix(*block, d.mAgentWorld, d.mpCamera, o.mAxisScale, o.mObjectScale, local, d.mbFacing,
                              d.mFacingType);
    // The previous-frame transform comes from the stored agent, camera and scales together. Mixing
    // stored and current values would give a position the object never had.
    if (UsesHistory(d)) {
        ComputeCameraFacingTransform(*block, o.mPrevAgentTransform, o.mPrevCamera, o.mPrevAxisScale, o.mPrevObjectScale,
                                     local, d.mbFacing, d.mFacingType, o.mPrevViewProjection);
    } else {
        // Without history the current values are passed in the previous ones' place, so the set
        // shows no motion. View comes before projection because vectors are rows.
        const Matrix4 viewProjection =
            d.mpCamera ? d.mpCamera->GetViewMatrix() * d.mpCamera->GetProjectionMatrix() : Matrix4();
        ComputeCameraFacingTransform(*block, d.mAgentWorld, d.mpCamera, o.mAxisScale, o.mObjectScale, local, d.mbFacing,
                                     d.mFacingType, viewProjection);
    }
    // A negative index means that no single bone carries the set. Both worlds take the current
    // bone matrix, so the bone's own movement does not appear as motion between the two.
    if (const int index = d.RigidBone(); index >= 0 && d.mpBoneMatrices) {
        // Row vectors: the bone's transform applies first.
        const Matrix4& bone = d.mpBoneMatrices[index];
        block->mWorld = bone * block->mWorld;
        block->mPreviousWorld = bone * block->mPreviousWorld;
    }
    // The hash comes after the bone products, since it has to describe the final contents of the
    // block.
    block->ComputeHash();
    d.mpBase->mpParams[Z6RenderInst::eParamMatrices] = block;
    return true;
}

// Collects what the material block needs from outside the triangle set: first the object's values,
// then the scene's. Without a scene, the scene and camera fields keep the defaults of
// MaterialDrawContext.
MaterialDrawContext MakeMaterialContext(const MeshTriangleSetDraw& d)
{
    const RenderObject_Mesh& o = *d.mpObject;
    MaterialDrawContext c;
    c.mAmbientOcclusion = o.mAmbientOcclusion;
    c.mAmbientOcclusionFalloff = o.mAmbientOcclusionFalloff;
    c.mAmbientOcclusionLightmap = o.mAmbientOcclusionLightmap;
    c.mSpecularFresnel = o.mSpecularFresnel;
    c.mRecShadowsIntensity = o.mRecShadowsIntensity;
    c.mbFXColorActive = o.mbFXColorActive;
    c.mPivotPoint = d.mpSet->GetToonSphericalNormalVector();
    if (Scene* s = d.mpScene) {
        c.mLightmapOcclusionFactor = s->mLook.mFXAmbientOcclusionLightmap;
        c.mbEccentricityScaling = s->mLook.mbSpecularMultiplierEnabled;
        c.mEccentricityScale = s->mLook.mSpecularExponentMultiplier;
        c.mOcclusionStrength = s->mLook.mFXAmbientOcclusionIntensity;
        c.mOcclusionFalloff = s->mLook.mFXAmbientOcclusionFalloff;
        c.mShadowColor = s->mShadowColor;
        c.mbSceneFXColorActive = s->mLook.mFXColorActive;
        c.mSceneFXColor = s->mLook.mFXColor;
        c.mSceneFXColorOpacity = s->mLook.mFXColorOpacity;
        // The scene's active camera, not the one drawing: a shadow or
        // reflection pass keeps the tint the player sees.
        CameraAfterEffects fx;
        if (Camera* camera = s->GetActiveCamera(); camera && camera->GetAfterEffects(fx) && fx.mbColorEnabled) {
            c.mbCameraFXColorActive = true;
            c.mCameraFXColor = fx.mColorTint;
            c.mCameraFXColorOpacity = fx.mColorOpacity;
        }
    }
    return c;
}

// Runs only while eDirtyMaterial is set, so any value read here must raise that bit when it
// changes. SetupForMesh has to come first, because the lines after it replace or scale what it
// wrote.
void SetUpMaterial(MeshTriangleSetDraw& d)
{
    RenderObject_Mesh& o = *d.mpObject;
    Z6EffectMaterialInterface& block = d.mpSetInstance->mMaterial;
    // With a constant alpha of 0.5 and a texture alpha of 0.8 this gives 0.4; with mbConstantAlpha
    // off it gives 0.8. SetTriangleSetRenderStates forms the same product to decide whether the
    // alpha test can be dropped, so the two must stay equal.
    const float alphaValue = (o.mbConstantAlpha ? d.mConstantAlpha : 1.0f) * d.mTexAlpha;
    block.SetupForMesh(*d.mpSet, alphaValue, d.mAlphaRef, d.mbAOEnabled, MakeMaterialContext(d));
    // The lit effects multiply the texture by this colour; the lights block
    // already carries the draw's colour, so only its alpha goes here (left at
    // black, every lit pixel would be black).
    block.mDiffuseColor = Color(1.0f, 1.0f, 1.0f, alphaValue);
    block.mGlowIntensity = d.mGlow;
    block.mDetailAlpha = d.mDetailAlpha;
    // The block persists between draws, so these products rely on SetupForMesh having written the
    // heights anew. Applied to the old value, a scale of 2 would give 4 after two rebuilds.
    if (d.mpBump)
        block.mBumpHeight *= d.mpBump->mBumpScale;
    if (d.mpDetailBump)
        block.mDetailBumpHeight *= d.mpDetailBump->mBumpScale;
    block.ComputeHash();
}

// Move and scale of a texture instance: its own, times the mesh's scale and
// the texture's own offset and scale when it has an object.
void TextureMoveScale(TextureInstance& x, const Vector2& meshScale, Z6Texture* texture, Vector2& move, Vector2& scale)
{
    move = Vector2(x.mMoveU, x.mMoveV);
    // Scales multiply per axis: 2 on the instance, 3 on the mesh and 0.5 on the texture give 3.
    // The moves are added and are touched by none of these scales.
    scale = Vector2(x.mScaleU * meshScale.x, x.mScaleV * meshScale.y);
    if (texture) {
        move = move + texture->mUVOffset;
        scale = Vector2(scale.x * texture->mUVScale.x, scale.y * texture->mUVScale.y);
    }
}

void SetTransformRows(Z6EffectTexturesInterface& block, bool secondRows, TextureInstance& x, const Vector2& move,
                      const Vector2& scale)
{
    block.SetTextureTransform(secondRows, move, scale, Vector2(x.mScaleOriginU, x.mScaleOriginV),
                              Vector2(x.mShearU, x.mShearV), Vector2(x.mShearOriginU, x.mShearOriginV), x.mRotate,
                              Vector2(x.mRotateOriginU, x.mRotateOriginV));
}

// Binds the maps whose instances the draw has picked and skips the null ones. The hash at the end
// covers them all, so a new map belongs before it.
void SetUpTextures(MeshTriangleSetDraw& d)
{
    D3DMesh& mesh = *d.mpMesh;
    D3DMesh::TriangleSet& t = *d.mpSet;
    Z6EffectTexturesInterface& block = d.mpSetInstance->mTextures;
    if (t.mbToonRendering)
        block.SetToonTextures(t, t.mToonNumShades);
    if (TextureInstance* x = d.mpDiffuse) {
        Z6Texture* texture = x->GetTextureObject();
        // A movie takes the diffuse slot, yet the move and scale below still come from the texture
        // instance and its texture object.
        if (d.mpMovie)
            block.SetMovie(d.mpMovie);
        else
            block.SetDiffuseMap(texture);
        if (t.mUVGenMode != kUVGenPositionCameraSpace) {
            Vector2 move, scale;
            TextureMoveScale(*x, mesh.mDiffuseScale, texture, move, scale);
            SetTransformRows(block, false, *x, move, scale);
        } else {
            // Screen-space coordinates follow the scene's active camera, not d.mpCamera; without a
            // scene the camera passed is null.
            Camera* sceneCamera = d.mpScene ? d.mpScene->GetActiveCamera() : nullptr;
            block.SetScreenSpaceUV(sceneCamera, d.mpAgent, RenderDevice::GetAspectRatio(), t.mUVScreenSpaceScaling,
                                   Vector3(0.0f, 0.0f, 0.0f), t.mUVScreenSpaceZoom);
        }
    }
    if (TextureInstance* y = d.mpDetail) {
        Z6Texture* texture = y->GetTextureObject();
        Vector2 move, scale;
        TextureMoveScale(*y, mesh.mDetailScale, texture, move, scale);
        block.SetDetailMap(texture);
        // Detail uses the second transform rows, so its move and scale leave the diffuse rows from
        // above intact.
        SetTransformRows(block, true, *y, move, scale);
        if (d.mpDetailBump)
            block.SetDetailNormalMap(d.mpDetailBump->GetTextureObject());
    }
    if (TextureInstance* z = d.mpLightMap) {
        Z6Texture* texture = z->GetTextureObject();
        // Light maps take no move, shear or rotation from their instance. A missing texture gives
        // offset 0 and scale 1, which leaves the mesh's own light map scale in force.
        const Vector2 offset = texture ? texture->mUVOffset : Vector2(0.0f, 0.0f);
        const Vector2 textureScale = texture ? texture->mUVScale : Vector2(1.0f, 1.0f);
        block.SetLightMap(texture);
        block.SetLightmapTransform(
            offset, Vector2(mesh.mLightMapScale.x * textureScale.x, mesh.mLightMapScale.y * textureScale.y));
    }
    if (d.mpBump)
        block.SetNormalMap(d.mpBump->GetTextureObject());
    if (d.mpSpecular)
        block.SetSpecularMap(d.mpSpecular->GetTextureObject());
    if (d.mpEnvironment)
        block.SetReflectionMap(d.mpEnvironment->GetTextureObject());
    if (d.mpSSS)
        block.SetSubsurfaceMap(d.mpSSS->GetTextureObject());
    block.ComputeHash();
}

// A group index out of range is no failure: the set draws without a lights block from here, and
// the result is still true. False means that the frame heap had no room for the spot block.
bool SetUpLights(MeshTriangleSetDraw& d)
{
    RenderObject_Mesh& o = *d.mpObject;
    RenderObject_Mesh::TriangleSetInstance& i = *d.mpSetInstance;
    if (d.mGroupIndex < 0 || d.mGroupIndex >= o.mLightGroupInstances.GetSize())
        return true;
    LightGroupInstance& l = o.mLightGroupInstances[d.mGroupIndex];
    // Set at each draw, outside the change-bit test, so that the persistent block does not keep
    // the camera of an earlier draw.
    i.mLights.camera = d.mpCamera;
    if (i.mDirty & RenderObject_Mesh::eDirtyLighting) {
        const Color& e = o.mConstantEmission;
        const Color& c = d.mColour;
        // Emission is tinted per channel by the draw's colour: a red of 0.5 with an emission red
        // of 0.8 gives 0.4.
        const Color emission(c.r * e.r, c.g * e.g, c.b * e.b, c.a * e.a);
        i.mLights.ComputeLighting(d.mpScene, d.mLightWorld.mRot, d.mLightWorld.mTrans, l, emission, d.mLightIntensity,
                                  c, d.mSpecularIntensity, d.mbAOEnabled, *d.mpSet);
        i.mLights.ComputeHash();
        // Clears only its own bit; the material and textures bits must survive for the later steps
        // of SetUpTriangleSetBlocks.
        i.mDirty &= ~uint32_t(RenderObject_Mesh::eDirtyLighting);
    }
    d.mpBase->mpParams[Z6RenderInst::eParamLights] = &i.mLights;
    if (l.group && l.group->HasSpotLight()) {
        Z6EffectSpotLightInterface* spot = Z6EffectSpotLightInterface::New(*d.mpHeap);
        if (!spot)
            return false;
        // A group whose spots all lack an agent or a radius lights nothing.
        if (spot->SetupSpotLights(l.group)) {
            spot->ComputeHash();
            d.mpBase->mpParams[Z6RenderInst::eParamSpotLight] = spot;
            // FileOpaque files layer 9 only with this flag, so the blocks must be set up before
            // the filing.
            d.mbSpot = true;
        }
    }
    return true;
}

} // namespace

// Completes the base instance that Filer::Copy later duplicates for each layer; a block attached
// after the filing would not reach those copies. False means that the frame heap ran out, and
// blocks attached until then stay in the base.
bool SetUpTriangleSetBlocks(MeshTriangleSetDraw& d)
{
    D3DMesh::TriangleSet& t = *d.mpSet;
    RenderObject_Mesh::TriangleSetInstance& i = *d.mpSetInstance;
    Z6RenderInst& base = *d.mpBase;

    // A set that is neither rigid nor has a local transform keeps the matrices block already in
    // the base.
    if ((d.mbRigid || d.mbHasLocal) && !SetUpMatrices(d))
        return false;
    if (d.mbSkinBlock) {
        auto* skinning = d.mpHeap->New<Z6EffectSkinningInterface>();
        if (!skinning)
            return false;
        skinning->Set(d.mpSkeleton, d.mpMesh, t.mBonePaletteIndex, d.mRenderScale, t.mLocalTransform);
        skinning->ComputeHash();
        base.mpParams[Z6RenderInst::eParamSkinning] = skinning;
    }
    if (d.mbReceive) {
        Z6EffectShadowsInterface* shadows = Z6EffectShadowsInterface::New(*d.mpHeap);
        if (!shadows)
            return false;
        if (shadows->SetupShadows(d.mpAgent, d.mWorld, d.mpCamera, d.mbDeformable)) {
            // The set's box holds its vertices as the program reads them only
            // where nothing moves them after the world matrix.
            if (!d.mbDeformable && !d.mbSkinBlock && !d.mbHasLocal && d.RigidBone() < 0 && !d.mbFacing) {
                shadows->receiverBounds = d.mpSet->mBoundingBox;
                shadows->hasReceiverBounds = true;
            }
            shadows->ComputeHash();
            base.mpParams[Z6RenderInst::eParamShadows] = shadows;
        } else {
            // Clearing the flag keeps the filing from adding the shadow-receiving copies, which
            // would otherwise draw without a shadows block.
            d.mbReceive = false;
        }
    }
    if (!SetUpLights(d))
        return false;
    if (i.mDirty & RenderObject_Mesh::eDirtyMaterial) {
        SetUpMaterial(d);
        i.mDirty &= ~uint32_t(RenderObject_Mesh::eDirtyMaterial);
    }
    // The silhouette depends on the camera and the agent's position, which can change without a
    // material bit, so it is set at every toon draw. It follows the material rebuild to have the
    // last word, and the block is hashed again.
    if (t.mbToonRendering && d.mpCamera) {
        const Vector3 position = d.mpAgent ? d.mpAgent->GetWorldTransform().mTrans : Vector3();
        i.mMaterial.SetSilhouetteSize(t, position, *d.mpCamera);
        i.mMaterial.ComputeHash();
    }
    if (i.mDirty & RenderObject_Mesh::eDirtyTextures) {
        SetUpTextures(d);
        i.mDirty &= ~uint32_t(RenderObject_Mesh::eDirtyTextures);
    }
    if (t.mbToonRendering) {
        i.mTextures.SetToonTextures(t, t.mToonNumShades);
        i.mTextures.ComputeHash();
    }
    // These point into the triangle-set instance and are not copies, so the instance must outlive
    // the draws that use them.
    base.mpParams[Z6RenderInst::eParamMaterial] = &i.mMaterial;
    base.mpParams[Z6RenderInst::eParamTextures] = &i.mTextures;
    return true;
}
