/*
 * Gathers the textures and texture coordinate transforms of one draw and sends them to the effect.
 * The setters store textures, replacing unusable ones with static defaults in most cases, and
 * choose between two coordinate modes: matrix rows from SetTextureTransform, or screen-space
 * values from SetScreenSpaceUV. ComputeHash and Apply both branch on that mode, so a value added
 * to one branch has to go into the same branch of the other. All setters must run before
 * ComputeHash, since the hash decides whether Apply is skipped.
 */
#include "render/effects/params/Z6EffectTexturesInterface.h"

#include <cmath>
#include <numbers>

#include "core/math/Matrix4.h"
#include "core/memory/LinearHeap.h"
#include "render/device/RenderDevice.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/params/EffectStaticTextures.h"
#include "render/effects/params/MovieTextureSource.h"
#include "render/states/Z6SamplerStateBlock.h"
#include "render/textures/Z6Texture.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/render/ShaderParams.h"

namespace {

Z6Texture* OrDefault(Z6Texture* texture, Z6Texture* fallback)
{
    // A texture object without a D3D texture counts as missing. The choice is made when the setter
    // runs, so a texture that becomes ready later does not replace the fallback in this block.
    return texture && texture->GetD3DTexture() ? texture : fallback;
}

uint32_t Serial(const Z6Texture* texture)
{
    // Null folds as 0, so an empty slot still takes its place in the hash and the slots after it
    // do not shift.
    return texture ? texture->GetSerial() : 0u;
}

// A 2D affine map for row vectors: (x, y) -> (x a + y c + tx, x b + y d + ty).
struct Affine2D {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    // This map, then `next`.
    Affine2D Then(const Affine2D& n) const
    {
        // The translation of this map passes through the next one's matrix before the next
        // translation is added. Translate by (-0.5, 0) and then scale by 2: tx = -0.5 * 2 + 0 =
        // -1.
        return {a * n.a + b * n.c, a * n.b + b * n.d,          c * n.a + d * n.c,
                c * n.b + d * n.d, tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
    }
    static Affine2D Translate(const Vector2& t) { return {1.0f, 0.0f, 0.0f, 1.0f, t.x, t.y}; }
    static Affine2D Scale(const Vector2& s) { return {s.x, 0.0f, 0.0f, s.y, 0.0f, 0.0f}; }
    static Affine2D Rotate(float degrees)
    {
        const float radians = degrees * (std::numbers::pi_v<float> / 180.0f);
        const float cs = std::cos(radians);
        const float sn = std::sin(radians);
        // With row vectors a positive angle turns x towards y: at 90 degrees (1, 0) becomes (0,
        // 1).
        return {cs, sn, -sn, cs, 0.0f, 0.0f};
    }
};

} // namespace

void Z6EffectTexturesInterface::ComputeHash()
{
    EffectParameterHash hash;
    for (const Z6Texture* texture :
         {mpDiffuseMap, mpNormalMap, mpSpecularMap, mpReflectionMap, mpLightMap, mpDetailMap, mpDetailNormalMap})
        hash.Fold(Serial(texture));
    hash.FoldAddress(mpMovie);
    hash.Fold(uint32_t(mUVMode));
    for (const Z6Texture* texture : {mpCartoonLightingMap, mpOutlineDiscontinuityMap, mpSubsurfaceMap})
        hash.Fold(Serial(texture));
    // Only the values of the current mode are folded, so rows left over from the other mode do not
    // make equal draws differ. The mode itself went in above and keeps the two cases apart.
    if (mUVMode == eUVScreenSpace) {
        hash.FoldAddress(mpCamera);
        hash.FoldAddress(mpAnchorAgent);
        hash.FoldFloat(mAspectRatio);
        hash.FoldFloat(mScaling);
        hash.Fold(mbDepthScaling ? 1u : 0u);
        hash.FoldVector(mAnchorPoint);
        hash.FoldFloat(mAnchorW);
    } else {
        // Twelve floats are the three rows of four, read as one run.
        hash.FoldFloats(&mTextureRows[0][0], 12);
    }
    hash.FoldFloats(mLightmapRow, 4);
    mHash = hash.GetValue();
    mFlags = 0;
}

void Z6EffectTexturesInterface::Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
                                      const RenderInstParameterBlock* /*previous*/) const
{
    const auto uses = [&](int id) { return parameters.Contains(id); };
    if (mUVMode == eUVScreenSpace) {
        // Without an anchor agent this stays the identity, and the anchor point is taken as a
        // world position.
        Matrix4 place;
        if (mpAnchorAgent) {
            const Transform world = mpAnchorAgent->GetWorldTransform();
            Matrix4::FromRotationTranslation(place, world.mRot, world.mTrans);
        }
        static const Matrix4 kIdentity;
        const Matrix4& view = mpCamera ? mpCamera->GetViewMatrix() : kIdentity;
        const Matrix4& projection = mpCamera ? mpCamera->GetProjectionMatrix() : kIdentity;
        const Matrix4 placeView = place * view;
        // Our views look down -z, so the depth in front of the camera is -z.
        const float depth = mbDepthScaling ? -placeView.TransformPoint(mAnchorPoint).z : 1.0f;
        Vector3 clip;
        const float w = (placeView * projection).TransformPoint4(mAnchorPoint, clip);
        // The offset fades out as the scaling nears 1. At depth 4 and scaling 0.25, k = 4 * 0.75 =
        // 3, so an anchor at clip x 2 and w 4 has px = 0.5 and an offset of 1.5; at scaling 1 it
        // is 0.
        const float k = depth * (1.0f - mScaling);
        // An anchor in the eye plane, or no aspect, gives no offset rather than infinities.
        const float px = w != 0.0f ? clip.x / w : 0.0f;
        const float py = w != 0.0f && mAspectRatio != 0.0f ? (clip.y / w) / mAspectRatio : 0.0f;
        effect.SetFloat(eShaderParam_sScreenSpaceUVDepthScaling, depth);
        effect.SetFloat(eShaderParam_sScreenSpaceUVScaling, mScaling);
        const float translation[4] = {px * k, py * k, 0.0f, 0.0f};
        effect.SetVector(eShaderParam_sScreenSpaceUVTranslation, translation);
        effect.SetFloat(eShaderParam_sScreenAspectRatio, mAspectRatio);
        // The stored rows are not used in this mode; vectors of ones go out in their place.
        const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        effect.SetVector(eShaderParam_sTextureMatrix0, ones);
        effect.SetVector(eShaderParam_sTextureMatrix1, ones);
    } else {
        effect.SetVector(eShaderParam_sTextureMatrix0, mTextureRows[0]);
        effect.SetVector(eShaderParam_sTextureMatrix1, mTextureRows[1]);
        effect.SetVector(eShaderParam_sTextureMatrix2, mTextureRows[2]);
        effect.SetVector(eShaderParam_sLightmapMatrix, mLightmapRow);
    }

    if (mpMovie) {
        // The three planes go out without asking whether the program uses them, unlike the maps
        // bound below.
        const int ids[MovieTextureSource::kPlanes] = {eShaderParam_sMovieTex0, eShaderParam_sMovieTex1,
                                                      eShaderParam_sMovieTex2};
        for (int plane = 0; plane < MovieTextureSource::kPlanes; ++plane)
            effect.SetTexture(ids[plane], mpMovie->GetPlaneTexture(plane));
    }

    const EffectStaticTextures& statics = EffectStaticTextures::Get();
    // Binds only what the program samples. A null texture is passed on as it is, so callers that
    // want the slot left alone test for null first, as the cartoon and outline maps do.
    const auto bind = [&](int id, Z6Texture* texture) {
        if (uses(id))
            effect.SetTexture(id, texture);
    };
    bind(eShaderParam_sDiffuseMap, mpDiffuseMap);
    if (mpCartoonLightingMap)
        bind(eShaderParam_sCartoonLightingMap, mpCartoonLightingMap);
    bind(eShaderParam_sSpecularMap, mpSpecularMap);
    bind(eShaderParam_sReflectionMap, mpReflectionMap);
    bind(eShaderParam_sLightMap, mpLightMap);
    bind(eShaderParam_sDetailMap, mpDetailMap);
    bind(eShaderParam_sDetailNormalMap, mpDetailNormalMap);
    bind(eShaderParam_sBumpLightmapLookup, statics.mpBumpLightmapLookup);
    bind(eShaderParam_sNormalMap, mpNormalMap);
    // Without an outline map of its own the draw uses the diffuse map; if both are null, as can
    // happen with a movie, nothing is bound.
    if (Z6Texture* outline = mpOutlineDiscontinuityMap ? mpOutlineDiscontinuityMap : mpDiffuseMap)
        bind(eShaderParam_sOutlineDiscontinuityMap, outline);
    // Asked only when sampled: the request loads the file.
    if (uses(eShaderParam_sBeckmannLookup))
        effect.SetTexture(eShaderParam_sBeckmannLookup, RenderDevice::GetBeckmannLookupTexture());
    bind(eShaderParam_sSubsurfaceScatteringMap, mpSubsurfaceMap);

    // The size stays 0 when the program does not sample the diffuse map or there is none, which
    // includes a draw whose movie replaced it. The vector is sent in either case, so no size of an
    // earlier draw remains.
    float size[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (uses(eShaderParam_sDiffuseMap) && mpDiffuseMap) {
        size[0] = float(mpDiffuseMap->mWidth);
        size[1] = float(mpDiffuseMap->mHeight);
    }
    effect.SetVector(eShaderParam_sTextureSize0, size);
}

void Z6EffectTexturesInterface::SetDiffuseMap(Z6Texture* texture)
{
    mpDiffuseMap = OrDefault(texture, EffectStaticTextures::Get().mpBlack);
    // A diffuse map and a movie exclude each other: whichever setter runs last clears the other's
    // pointer.
    mpMovie = nullptr;
}

void Z6EffectTexturesInterface::SetMovie(MovieTextureSource* movie)
{
    mpMovie = movie;
    // No default is put in here, so the diffuse pointer is really null while a movie is set.
    mpDiffuseMap = nullptr;
}

void Z6EffectTexturesInterface::SetLightMap(Z6Texture* texture)
{
    mpLightMap = OrDefault(texture, EffectStaticTextures::Get().mpBlack);
}

void Z6EffectTexturesInterface::SetDetailMap(Z6Texture* texture)
{
    mpDetailMap = OrDefault(texture, EffectStaticTextures::Get().mpBlack);
}

void Z6EffectTexturesInterface::SetSpecularMap(Z6Texture* texture)
{
    // Specular and subsurface maps fall back to white, where the other maps set through OrDefault
    // fall back to black.
    mpSpecularMap = OrDefault(texture, EffectStaticTextures::Get().mpWhite);
}

void Z6EffectTexturesInterface::SetReflectionMap(Z6Texture* texture)
{
    mpReflectionMap = OrDefault(texture, EffectStaticTextures::Get().mpBlack);
}

void Z6EffectTexturesInterface::SetSubsurfaceMap(Z6Texture* texture)
{
    mpSubsurfaceMap = OrDefault(texture, EffectStaticTextures::Get().mpWhite);
}

void Z6EffectTexturesInterface::SetNormalMap(Z6Texture* texture)
{
    mpNormalMap = OrDefault(texture, EffectStaticTextures::Get().mpBlack);
}

void Z6EffectTexturesInterface::SetDetailNormalMap(Z6Texture* texture)
{
    mpDetailNormalMap = OrDefault(texture, EffectStaticTextures::Get().mpBlack);
}

void Z6EffectTexturesInterface::SetToonTextures(ShaderParams& material, int toonNumShades)
{
    if (material.IsToonRendering()) {
        const EffectStaticTextures& statics = EffectStaticTextures::Get();
        Z6Texture* ramp = nullptr;
        // Values 0 to 5 pick a static ramp and 6 the material's own; anything else, such as -1 or
        // 9, takes ramp 3. The range test also guards the array index.
        if (toonNumShades >= 0 && toonNumShades <= 5) {
            ramp = statics.mpToonRamps[toonNumShades];
        } else if (toonNumShades == 6) {
            ramp = material.GetToonLightQuantized();
            if (ramp) {
                // A ramp must not wrap, or filtering at one end would blend in the colour of the
                // other. The state is set on the material's texture itself and stays there.
                ramp->mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, Z6SamplerStateBlock::eSSClamp);
                ramp->mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, Z6SamplerStateBlock::eSSClamp);
            }
        } else {
            ramp = statics.mpToonRamps[3];
        }
        // A missing ramp becomes white, so after this the map is null only if the static white is.
        // For a material without toon rendering the earlier pointer is kept.
        mpCartoonLightingMap = ramp ? ramp : statics.mpWhite;
    }
    // This is set with or without toon rendering; Apply deals with null.
    mpOutlineDiscontinuityMap = material.GetOutlineDiscontinuityMap();
}

void Z6EffectTexturesInterface::SetTextureTransform(bool secondRows, const Vector2& move, const Vector2& scale,
                                                    const Vector2& scaleOrigin, const Vector2& shear,
                                                    const Vector2& shearOrigin, float rotation,
                                                    const Vector2& rotationOrigin)
{
    // Shears about its origin: x gains (y - shearOrigin.y) * shear.x, and y gains (x -
    // shearOrigin.x) * shear.y.
    const Affine2D shearing{1.0f, shear.y, shear.x, 1.0f, -shearOrigin.y * shear.x, -shearOrigin.x * shear.y};
    // Each step moves its origin to zero, works there and moves back. With scale 2 about 0.5 and
    // nothing else, tx = -0.5 * 2 + 0.5 = -0.5, so 0.5 maps to 0.5 and 1 to 1.5. The order counts:
    // the shear and the rotation act on coordinates already scaled.
    Affine2D u = Affine2D::Translate(Vector2(-scaleOrigin.x, -scaleOrigin.y))
                     .Then(Affine2D::Scale(scale))
                     .Then(Affine2D::Translate(scaleOrigin))
                     .Then(shearing)
                     .Then(Affine2D::Translate(Vector2(-rotationOrigin.x, -rotationOrigin.y)))
                     .Then(Affine2D::Rotate(rotation))
                     .Then(Affine2D::Translate(rotationOrigin));
    // The move is added last, so it is in final texture units and is neither scaled nor turned.
    u.tx += move.x;
    u.ty += move.y;
    // Two transforms share three rows: the first has its matrix in row 0, the second in row 2, and
    // row 1 holds both translations, the first in its x and y and the second in its z and w.
    float* row = mTextureRows[secondRows ? 2 : 0];
    row[0] = u.a;
    row[1] = u.b;
    row[2] = u.c;
    row[3] = u.d;
    float* translation = mTextureRows[1] + (secondRows ? 2 : 0);
    translation[0] = u.tx;
    translation[1] = u.ty;
    // Only the first transform switches the mode. Setting just the second one after
    // SetScreenSpaceUV leaves the block in screen space, where the rows are neither hashed nor
    // sent.
    if (!secondRows)
        mUVMode = eUVTextureTransform;
}

void Z6EffectTexturesInterface::SetLightmapTransform(const Vector2& offset, const Vector2& scale)
{
    // The offset comes first and the scale second, the reverse of the matrix-then-translation
    // order of the texture rows.
    mLightmapRow[0] = offset.x;
    mLightmapRow[1] = offset.y;
    mLightmapRow[2] = scale.x;
    mLightmapRow[3] = scale.y;
}

void Z6EffectTexturesInterface::SetScreenSpaceUV(Camera* camera, Agent* anchorAgent, float aspectRatio, float scaling,
                                                 const Vector3& anchorPoint, bool depthScaling)
{
    // Camera and agent are kept as pointers and read in Apply, so the offset follows where they
    // are at that time, and both must still exist then.
    mpCamera = camera;
    mpAnchorAgent = anchorAgent;
    mAspectRatio = aspectRatio;
    mScaling = scaling;
    mAnchorPoint = anchorPoint;
    mbDepthScaling = depthScaling;
    mAnchorW = 1.0f;
    mUVMode = eUVScreenSpace;
}

Z6EffectTexturesInterface* Z6EffectTexturesInterface::New(LinearHeap& heap)
{
    return heap.New<Z6EffectTexturesInterface>();
}
