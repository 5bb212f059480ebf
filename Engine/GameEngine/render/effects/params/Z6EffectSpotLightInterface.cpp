/*
 * Collects up to four spot lights of an object's light group and sends them to the effect as
 * projected textures. SetupSpotLights copies all that Apply needs out of each light: view and
 * projection matrices, intensity, texture and a packed texture transform. ComputeHash then picks
 * the variance bits from the number of lights and the multiply flag. Apply reads the copies alone,
 * so a light changed after the setup does not show until the block is set up again.
 */
#include "render/effects/params/Z6EffectSpotLightInterface.h"

#include <cmath>

#include "core/memory/LinearHeap.h"
#include "meta/GetMetaClassDescription.h"
#include "render/device/RenderDevice.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/params/EffectStaticTextures.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/textures/Z6Texture.h"
#include "resource/HandleBase.h"
#include "scene/agents/Agent.h"
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightInstance.h"

namespace {

constexpr float kDegreesToRadians = 0.0174532924f;

// Scale, shear about its origin, rotation about its origin, then the
// translation, as one 2D transform in a row-vector matrix.
Matrix4 SpotTextureTransform(const LightInstance& light)
{
    // The shear entries give x + (y - o.y) * h.x and y + (x - o.x) * h.y, so a point at the shear
    // origin stays where it is. The scale has no origin of its own and works about (0, 0).
    const Vector2& t = light.mSpotTextureTranslate;
    const Vector2& s = light.mSpotTextureScale;
    const Vector2& h = light.mSpotTextureShear;
    const Vector2& o = light.mSpotTextureShearOrigin;
    const Vector2& p = light.mSpotTextureRotateOrigin;
    Matrix4 scale;
    Matrix4::Scale(scale, s.x, s.y, 1.0f);
    Matrix4 shear;
    shear.m[0][1] = h.y;
    shear.m[1][0] = h.x;
    shear.m[3][0] = -o.y * h.x;
    shear.m[3][1] = -o.x * h.y;
    Matrix4 toOrigin;
    Matrix4::Translation(toOrigin, Vector3(-p.x, -p.y, 0.0f));
    // A quaternion takes half the angle: 90 degrees give sin and cos of 45 degrees, about 0.707
    // each, for a turn about z.
    const float half = light.mSpotTextureRotate * kDegreesToRadians * 0.5f;
    Quaternion q(0.0f, 0.0f, std::sin(half), std::cos(half));
    q.Normalize();
    Matrix4 rotation;
    Matrix4::FromQuaternion(rotation, q);
    Matrix4 back;
    Matrix4::Translation(back, Vector3(p.x, p.y, 0.0f));
    Matrix4 m = scale * shear * toOrigin * rotation * back;
    // Vectors are rows, so the translation sits in row 3. Adding it after the product keeps it
    // free of the scale, shear and rotation.
    m.m[3][0] += t.x;
    m.m[3][1] += t.y;
    return m;
}

// The light's texture, loaded on demand and stamped as used this frame; null
// for an empty handle, one that does not load, or one bound to another type.
Z6Texture* SpotTexture(const LightInstance& light)
{
    const HandleBase& handle = light.mhSpotTexture;
    // The type is compared before the cast, since the static_cast below checks nothing. The object
    // is requested only once the type matches.
    if (handle.GetTypeDescription() != GetMetaClassDescription<Z6Texture>())
        return nullptr;
    return static_cast<Z6Texture*>(handle.GetObject());
}

} // namespace

bool Z6EffectSpotLightInterface::SetupSpotLights(const LightGroup* group)
{
    // A null group leaves the block's old contents in place; a group without spot lights clears
    // the lights, the count and the flag first.
    if (!group)
        return false;
    for (LightInstance*& light : spotLights)
        light = nullptr;
    spotCount = 0;
    multiply = false;
    if (!group->HasSpotLight())
        return false;

    // The group's spot lights in list order, as CollectSpotLights gives
    // them, walked in place so that a draw allocates nothing.
    for (LightInstance* light : group->mLights) {
        if (spotCount >= kSpotCount)
            break;
        if (!LightGroup::IsSpotLight(light))
            continue;
        Ptr<Agent> agent = light->GetAgent();
        Node* node = agent ? agent->GetNode() : nullptr;
        // Written as a negated test so that a NaN radius is refused along with 0 and negative
        // ones. A refused light leaves spotCount alone, so the accepted ones stay packed from
        // index 0.
        if (!node || !(light->mSpotOuterRadius > 0.0f))
            continue;
        const int n = spotCount;
        spotLights[n] = light;
        Matrix4 projection;
        Matrix4::PerspectiveFovRH(projection, light->mSpotOuterRadius, 1.0f, 1.0f, 100.0f);
        const Transform& world = node->GetWorldTransform();
        Matrix4 place;
        // The node's rotation and translation are used with a scale of 1, so a scaled node does
        // not stretch the light's view.
        Matrix4::ComposeUniform(place, 1.0f, world.mRot, world.mTrans);
        spotViewMatrices[n] = place.Inverse();
        spotViewMatrices[n].Multiply(spotMatrices[n], projection);
        // One multiplying light among the accepted ones sets the flag for the whole draw.
        if (light->mLightType.mLightType == LightType::eSpotLightMultiply)
            multiply = true;
        spotIntensities[n] = light->mIntensity;
        spotTextures[n] = SpotTexture(*light);
        const Matrix4 m = SpotTextureTransform(*light);
        // The 2D transform is packed into two vectors: the four scale, shear and rotation entries
        // in the first, the translation in the second with 1 as filler.
        const float row0[4] = {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1]};
        const float row1[4] = {m.m[3][0], m.m[3][1], 1.0f, 1.0f};
        for (int i = 0; i < 4; ++i) {
            spotTextureRow0[n][i] = row0[i];
            spotTextureRow1[n][i] = row1[i];
        }
        ++spotCount;
    }
    // This is true even if every spot light was refused; Apply then sends four intensities of 0.
    return true;
}

void Z6EffectSpotLightInterface::ComputeHash()
{
    // Four lights have no count bit, just like none. That is why Apply fills all four slots
    // whatever the count. The index is in range because the setup stops at kSpotCount.
    static constexpr uint32_t kCountBits[kSpotCount + 1] = {0, eEffectVariance_1SPL, eEffectVariance_2SPL,
                                                            eEffectVariance_3SPL, 0};
    mFlags = kCountBits[spotCount] | (multiply ? eEffectVariance_MUL : 0u);
    EffectParameterHash hash;
    // The copied values come from the lights alone, so the serials stand for them. Their order
    // matters to the hash as it does to the slots.
    for (int n = 0; n < spotCount; ++n)
        hash.FoldSerial(spotLights[n]->GetSerial());
    mHash = hash.GetValue();
}

void Z6EffectSpotLightInterface::Apply(Z6Effect& effect, const Z6EffectParameters& /*parameters*/,
                                       const RenderInstParameterBlock* /*previous*/) const
{
    static constexpr int kMatrixIds[kSpotCount] = {eShaderParam_sLightSpot0Matrix, eShaderParam_sLightSpot1Matrix,
                                                   eShaderParam_sLightSpot2Matrix, eShaderParam_sLightSpot3Matrix};
    static constexpr int kViewIds[kSpotCount] = {eShaderParam_sLightSpot0ViewMatrix, eShaderParam_sLightSpot1ViewMatrix,
                                                 eShaderParam_sLightSpot2ViewMatrix,
                                                 eShaderParam_sLightSpot3ViewMatrix};
    static constexpr int kRow0Ids[kSpotCount] = {eShaderParam_sSpotTextureMatrix0_0, eShaderParam_sSpotTextureMatrix0_1,
                                                 eShaderParam_sSpotTextureMatrix0_2,
                                                 eShaderParam_sSpotTextureMatrix0_3};
    static constexpr int kRow1Ids[kSpotCount] = {eShaderParam_sSpotTextureMatrix1_0, eShaderParam_sSpotTextureMatrix1_1,
                                                 eShaderParam_sSpotTextureMatrix1_2,
                                                 eShaderParam_sSpotTextureMatrix1_3};
    static constexpr int kIntensityIds[kSpotCount] = {
        eShaderParam_sLightSpot0Intensity, eShaderParam_sLightSpot1Intensity, eShaderParam_sLightSpot2Intensity,
        eShaderParam_sLightSpot3Intensity};
    static constexpr int kMapIds[kSpotCount] = {eShaderParam_sSpotLight1Map, eShaderParam_sSpotLight2Map,
                                                eShaderParam_sSpotLight3Map, eShaderParam_sSpotLight4Map};
    const EffectStaticTextures& statics = EffectStaticTextures::Get();
    for (int n = 0; n < kSpotCount; ++n) {
        // Slots past the count get intensity 0 so that they do not light with what an earlier draw
        // left there. Their matrices and rows are not sent.
        if (n >= spotCount) {
            effect.SetFloat(kIntensityIds[n], 0.0f);
            effect.SetTextureIfAny(kMapIds[n], statics.mpWhite);
            continue;
        }
        effect.SetMatrix(kMatrixIds[n], &spotMatrices[n].m[0][0]);
        effect.SetMatrix(kViewIds[n], &spotViewMatrices[n].m[0][0]);
        effect.SetVector(kRow0Ids[n], spotTextureRow0[n]);
        effect.SetVector(kRow1Ids[n], spotTextureRow1[n]);
        effect.SetFloat(kIntensityIds[n], spotIntensities[n]);
        if (Z6Texture* texture = spotTextures[n]) {
            // The state is written to the light's texture object itself, so it stays there after
            // this draw and holds for other users of that texture.
            Z6SamplerStateBlock state = Z6SamplerStateBlock::GetDefaultBlock();
            state.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, 1);
            state.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, 1);
            texture->mSamplerState = state;
            effect.SetTexture(kMapIds[n], texture);
        } else {
            effect.SetTextureIfAny(kMapIds[n], statics.mpWhite);
        }
    }
    // The mask is one texture for all spots, so it is set once after the loop.
    effect.SetTextureIfAny(eShaderParam_sSpotMaskTexture, RenderDevice::State().mSpotLightWhiteTexture);
}

Z6EffectSpotLightInterface* Z6EffectSpotLightInterface::New(LinearHeap& heap)
{
    // A full heap gives null, so the caller has to test the result.
    return heap.New<Z6EffectSpotLightInterface>();
}
