/*
 * Splits an object's lights between per-pixel shading and cheaper per-object terms, then sends
 * both to the effect. ComputeLighting fills the block from a light group: the four slots stay
 * per-pixel lights, while faded shares, other lights and ambient go into nine harmonic colours and
 * up to four specular directions. ComputeHash turns the result into a hash and a shader variance,
 * so it has to run after ComputeLighting. Apply works out the slotted lights' constants from the
 * live lights and uploads them with the stored terms.
 */
#include "render/effects/params/Z6EffectLightsInterface.h"

#include "core/memory/LinearHeap.h"
#include "render/device/RenderDevice.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/lights/LightFalloff.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/lights/LightInstance.h"
#include "scene/render/ShaderParams.h"
#include "scene/Scene.h"

namespace {

// Intensities, shares and colours at or below this count as off.
constexpr float kThreshold = 1e-6f;
constexpr float kLengthThreshold = 1e-20f;

Color Mul(const Color& a, const Color& b)
{
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

Color Scale(const Color& c, float s)
{
    return Color(c.r * s, c.g * s, c.b * s, c.a * s);
}

void AddTo(Color& sum, const Color& c)
{
    sum.r += c.r;
    sum.g += c.g;
    sum.b += c.b;
    sum.a += c.a;
}

// The weights add up to 1, so a grey of 0.5 has luminance 0.5.
float Luminance(const Color& c)
{
    return 0.30f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Up to the four entries the shader takes; later ones would be dropped by
// the copy into the block anyway, so they are never stored.
struct SpecularList {
    Vector3 mDirections[4];
    Color mColors[4];
    int mCount = 0;

    void Append(const Vector3& direction, const Color& colour)
    {
        if (mCount < 4) {
            mDirections[mCount] = direction;
            mColors[mCount] = colour;
        }
        // Counts the dropped lights too, so it can pass 4 and must not be used alone as an array
        // bound. The first four lights appended win, whatever their brightness.
        ++mCount;
    }
};

// Everything one fill shares between its light loops.
struct LightingPass {
    // Written to while the lights are gathered: the flags are raised as terms are added, and its
    // multipliers are read, so BeginLighting must have set them.
    Z6EffectLightsInterface& mBlock;
    Quaternion mInverseRotation;
    Vector3 mCentre;
    float mRadius;
    bool mbSpecularOn;
    Color mSH[Z6EffectLightsInterface::kSHCount];
    // Luminance of the light folded into the harmonics, the ambient terms included at the end.
    float mLuminance = 0.0f;
    // The part of mLuminance that ambient occlusion may darken; their quotient becomes the block's
    // ratio.
    float mOccluded = 0.0f;
    SpecularList mSpecular;

    // The light's position seen from the object's local centre.
    Vector3 ToLight(LightInstance& light) const
    {
        // Example without rotation: an object at x = 10 with its centre at local x = 1 and a light
        // at x = 13 gives 13 - 10 - 1 = 2.
        return mInverseRotation.Rotate(light.GetLightPosition() - mBlock.worldPosition) - mCentre;
    }

    // The attenuation over the object's sphere; the direction is normalised
    // in place, or left zero-length when the light sits at the centre.
    float Attenuate(LightInstance& light, Vector3& direction, bool& hasDirection) const
    {
        direction = ToLight(light);
        const float distance = direction.Length();
        const float attenuation = LightAttenuation(distance, mRadius, light.mMinDistance, light.mMaxDistance);
        hasDirection = distance >= kLengthThreshold;
        // With no attenuation the direction keeps its full length, so callers must check the
        // returned value as well as hasDirection before they use it.
        if (attenuation > 0.0f && hasDirection)
            direction = direction / distance;
        return attenuation;
    }

    // The direction must have unit length and point towards the light. The colour arrives with
    // attenuation, intensity and the material's diffuse already multiplied in. Example of the
    // totals: luminance 0.6 with occlusion 0.5 and luminance 0.4 with occlusion 0 give 0.3
    // occluded out of 1.0.
    void AddDiffuse(LightInstance& light, const Vector3& direction, const Color& colour)
    {
        const float luminance = Luminance(colour);
        mLuminance += luminance;
        mOccluded += luminance * light.mAmbientOcclusion;
        AddLightToSH(mSH, direction, colour, light.mWrapAround);
        mBlock.shDiffuse = true;
    }

    void AddSpecular(const Vector3& direction, const Color& colour)
    {
        mSpecular.Append(direction, colour);
        mBlock.shSpecular = true;
    }

    // The rule shared by the lights outside the slots: all of the diffuse
    // into the SH, the specular only with extended specular on.
    void AddUnslotted(LightInstance& light, const Vector3& direction, const Color& colour)
    {
        // A light-mapped object takes diffuse only from lights flagged for it. The specular test
        // below does not look at this.
        const bool dynamic = !mBlock.hasLightMap || light.mbDynamicOnLightMap;
        if (light.mDiffuseIntensity > kThreshold && dynamic)
            AddDiffuse(light, direction, Mul(Scale(colour, light.mDiffuseIntensity), mBlock.diffuseMultiplier));
        if (mbSpecularOn && RenderDevice::State().mExtendedSpecular && light.mSpecularIntensity > kThreshold)
            AddSpecular(direction, Mul(Scale(colour, light.mSpecularIntensity), mBlock.specularMultiplier));
    }
};

// The packed light constants of Apply go through here so that they share one slot order: values 1,
// 2, 3, 4 are sent as 4, 3, 2, 1. The harmonic specular arrays do not, and keep entry 0 in x.
void SetPacked(Z6Effect& effect, int id, const float (&perSlot)[4])
{
    // Slot 0 lives in w, slot 3 in x.
    const float v[4] = {perSlot[3], perSlot[2], perSlot[1], perSlot[0]};
    effect.SetVector(id, v);
}

void SetColorValue(Z6Effect& effect, int id, const Color& c)
{
    const float v[4] = {c.r, c.g, c.b, c.a};
    effect.SetVector(id, v);
}

// ---- ComputeLighting's phases, in order ----

// What the material and the scene say before any light is looked at.
struct MaterialTerms {
    bool mbLightMapped = false;
    bool mbSelfIlluminated = false;
    bool mbToon = false;
    Color mAmbientColor;
    Color mSpecular;
    bool mbSpecularOn = false;
    // Lights past it fold their specular into the harmonics.
    int mSpecularBudget = 1;
};

// The material's terms, and the block's flags and multipliers from them.
MaterialTerms BeginLighting(Z6EffectLightsInterface& block, const Scene* scene, const Quaternion& objectRotation,
                            const Vector3& objectPosition, float brightness, const Color& diffuseColor,
                            float specularScale, bool ambientOcclusionRequested, ShaderParams& material)
{
    MaterialTerms terms;
    terms.mbLightMapped = material.HasLightMap();
    terms.mbSelfIlluminated = material.IsSelfIlluminated();
    terms.mbToon = material.IsToonRendering();
    const bool hasSpecularMap = material.GetSpecularColorMap() != nullptr;
    const float reflectivity = material.GetReflectivity();
    const Color specularColor = material.GetSpecularColor();
    terms.mAmbientColor = material.GetAmbientColor();

    // With a specular map the material's specular colour is left out and only this strength is
    // sent, as a grey. Reflectivity 0.5, scale 2 and brightness 1 give 1.
    const float r = reflectivity * specularScale * brightness;
    Color specular = hasSpecularMap ? Color(r, r, r, 1.0f)
                                    : Color(specularColor.r * r, specularColor.g * r, specularColor.b * r, 1.0f);
    if (scene && scene->mLook.mbSpecularMultiplierEnabled) {
        // The scene's intensity multiplier applies with or without a map; its colour multiplier is
        // skipped with one, like the material's colour.
        specular = Scale(specular, scene->mLook.mSpecularIntensityMultiplier);
        if (!hasSpecularMap)
            specular = Scale(specular, scene->mLook.mSpecularColorMultiplier);
    }
    block.specularMultiplier = specular;
    block.hdrLightmapIntensity =
        scene && scene->mLook.mbHDRLightmapsEnabled ? scene->mLook.mHDRLightmapsIntensity : 0.0f;
    // At quality level 0 the four slots may all have per-pixel specular; at other levels only slot
    // 0 may.
    terms.mSpecularBudget = GetEffectQualityLevel() == 0 ? 4 : 1;

    // The later phases only ever raise these flags, so a reused block would keep those of its
    // previous lighting without this.
    block.perPixelDiffuse = block.perPixelSpecular = block.shDiffuse = block.shSpecular = block.aoPresent = false;
    block.hasLightMap = terms.mbLightMapped;
    block.toonRendering = terms.mbToon;
    block.aoRequested = ambientOcclusionRequested;
    // Kept so that Apply can move the lights into the object's space with the same transform used
    // here.
    block.worldRotation = objectRotation;
    block.worldPosition = objectPosition;
    block.diffuseMultiplier = Scale(diffuseColor, brightness);
    terms.mSpecular = specular;
    terms.mbSpecularOn = specular.r > kThreshold || specular.g > kThreshold || specular.b > kThreshold;
    return terms;
}

// The four slots: per-pixel flags, and what a partly weighted or
// over-budget light folds into the harmonics. True when a per-pixel light
// asks for ambient occlusion.
bool AddSlottedLights(LightingPass& pass, const LightGroupInstance& instance, const MaterialTerms& terms)
{
    Z6EffectLightsInterface& block = pass.mBlock;
    bool aoSeen = false;
    for (int i = 0; i < Z6EffectLightsInterface::kLightCount; ++i) {
        const LightGroupInstance::Slot& slot = instance.slots[i];
        // Copied before the null test, so an empty slot also clears the light a reused block held
        // there.
        block.lights[i] = {slot.mpLight, slot.mWeight};
        LightInstance* light = slot.mpLight;
        if (!light)
            continue;
        const float w = slot.mWeight;
        const bool dynamic = !terms.mbLightMapped || light->mbDynamicOnLightMap;
        if (dynamic && (light->mDiffuseIntensity > kThreshold || light->mColorCorrection > kThreshold)) {
            block.perPixelDiffuse = true;
            if (light->mAmbientOcclusion > kThreshold)
                aoSeen = true;
        }
        if (terms.mbSpecularOn && light->mSpecularIntensity > kThreshold && i < terms.mSpecularBudget)
            block.perPixelSpecular = true;
        // Light-mapped objects never count as over budget, so for them only a weight below 1 leads
        // to folding.
        const bool overBudget = i >= terms.mSpecularBudget && !terms.mbLightMapped;
        // A light at full weight and within the budget is left wholly to the per-pixel path.
        if (!(w < 1.0f || overBudget))
            continue;
        Vector3 d;
        bool hasDirection = false;
        const float a = pass.Attenuate(*light, d, hasDirection);
        // A light at the object's centre has no direction to fold in.
        if (!(a > 0.0f) || !hasDirection)
            continue;
        // Attenuation is taken once for the whole object here, as the harmonics have no position
        // to vary it over.
        const Color k = Scale(light->GetEffectiveColor(terms.mbToon), a);
        if (w < 1.0f && dynamic && light->mDiffuseIntensity > kThreshold)
            pass.AddDiffuse(*light, d, Mul(Scale(k, (1.0f - w) * light->mDiffuseIntensity), block.diffuseMultiplier));
        // The faded part is folded only with extended specular on; the slot's own weight is folded
        // when it is over budget. For weight 0.75 in slot 2 with a budget of 1, the share is 0.25
        // + 0.75 = 1 with extended specular and 0.75 without. Within the budget and without
        // extended specular it is 0.
        const float share =
            (w < 1.0f && RenderDevice::State().mExtendedSpecular ? 1.0f - w : 0.0f) + (overBudget ? w : 0.0f);
        if (terms.mbSpecularOn && share > kThreshold)
            pass.AddSpecular(d, Mul(Scale(k, light->mSpecularIntensity * share), terms.mSpecular));
    }
    return aoSeen;
}

// The group's other point lights and its directional lights, all in the
// harmonics.
void AddUnslottedLights(LightingPass& pass, const LightGroupInstance& instance, bool toon)
{
    for (LightInstance* light : instance.otherLights) {
        Vector3 d;
        bool hasDirection = false;
        const float a = pass.Attenuate(*light, d, hasDirection);
        if (a > 0.0f && hasDirection)
            pass.AddUnslotted(*light, d, Scale(light->GetEffectiveColor(toon), a));
    }
    // Towards the light, as for every other light: a directional light shines
    // along its direction (its place is behind it, GetLightPosition), so its
    // own direction would light the faces turned away from it.
    for (LightInstance* light : instance.directionalLights) {
        // Rotated into the object's space like the point lights, but with no position, so neither
        // attenuation nor the object's centre plays a part.
        const Vector3 d = pass.mInverseRotation.Rotate(-light->GetDirection());
        pass.AddUnslotted(*light, d, light->GetEffectiveColor(toon));
    }
}

// The ambient light's (or the material's) term, its occlusion and the
// scene's ambient term, by how the surface is lit.
struct AmbientTerms {
    Color mAmbient;
    float mOcclusion = 0.0f;
    Color mSceneTerm;
};

// Self-illumination is tested first, then toon, then the light map; the first that holds decides.
// An ambient light replaces the material's ambient colour rather than adding to it.
AmbientTerms ChooseAmbient(const Z6EffectLightsInterface& block, const Scene* scene, const LightInstance* ambientLight,
                           const MaterialTerms& terms)
{
    const Color& ambientColor = terms.mAmbientColor;
    Color sourceColor = Color(ambientColor.r, ambientColor.g, ambientColor.b, 0.0f);
    // The material's own ambient colour counts as fully open to occlusion; an ambient light brings
    // its own amount.
    float sourceOcclusion = 1.0f;
    if (ambientLight) {
        sourceColor = ambientLight->GetEffectiveColor(false);
        sourceOcclusion = ambientLight->mAmbientOcclusion;
    }
    AmbientTerms out;
    bool sceneAmbient = false;
    if (terms.mbSelfIlluminated) {
        // White times the diffuse multiplier shows the surface at its full diffuse colour. The
        // occlusion stays 0, so this glow is not darkened.
        out.mAmbient = Color(1.0f, 1.0f, 1.0f, 0.0f);
    } else if (terms.mbToon) {
        // Toon surfaces take the scene's ambient term, not the source colour chosen above.
        sceneAmbient = true;
    } else if (terms.mbLightMapped) {
        // Without a dynamic ambient light, a light-mapped surface takes neither the source colour
        // nor the scene's ambient.
        if (ambientLight && ambientLight->mbDynamicOnLightMap) {
            out.mAmbient = sourceColor;
            out.mOcclusion = sourceOcclusion;
        }
    } else {
        out.mAmbient = sourceColor;
        out.mOcclusion = sourceOcclusion;
        sceneAmbient = true;
    }
    const Color& diffuse = block.diffuseMultiplier;
    if (sceneAmbient && scene) {
        const Color& s = scene->mAmbientColor;
        out.mSceneTerm = Color(s.r * diffuse.r, s.g * diffuse.g, s.b * diffuse.b, 0.0f);
    }
    // The scene's term was multiplied by the diffuse already, so only the source colour still
    // needs it.
    out.mAmbient = Mul(out.mAmbient, diffuse);
    return out;
}

// The specular list, the harmonics with the ambient terms and the
// ambient-occlusion ratio into the block.
void FinishLighting(LightingPass& pass, const Color& extraAmbient, const AmbientTerms& ambient, bool aoSeen)
{
    Z6EffectLightsInterface& block = pass.mBlock;
    for (int k = 0; k < 4; ++k) {
        // Unused entries are zeroed, so a reused block neither uploads nor hashes highlights from
        // an earlier fill.
        const bool present = block.shSpecular && k < pass.mSpecular.mCount;
        block.specularDirections[k] = present ? pass.mSpecular.mDirections[k] : Vector3(0.0f, 0.0f, 0.0f);
        block.specularColorR[k] = present ? pass.mSpecular.mColors[k].r : 0.0f;
        block.specularColorG[k] = present ? pass.mSpecular.mColors[k].g : 0.0f;
        block.specularColorB[k] = present ? pass.mSpecular.mColors[k].b : 0.0f;
    }

    // The extra ambient joins the total but not the occluded part, so occlusion never takes it
    // away; the scene's term counts in full. With luminances 0.2 extra, 0.3 ambient at occlusion
    // 0.5 and 0.1 scene, and no lights, the ratio is (0.1 + 0.15) / 0.6 = 0.42.
    pass.mLuminance += Luminance(extraAmbient) + Luminance(ambient.mAmbient) + Luminance(ambient.mSceneTerm);
    pass.mOccluded += Luminance(ambient.mSceneTerm) + Luminance(ambient.mAmbient) * ambient.mOcclusion;
    // Ambient has no direction, so it belongs to the constant term. shDiffuse is not raised for
    // it: an object lit by ambient alone needs only sh[0].
    AddTo(pass.mSH[0], ambient.mAmbient);
    AddTo(pass.mSH[0], ambient.mSceneTerm);
    AddTo(pass.mSH[0], extraAmbient);
    for (int i = 0; i < Z6EffectLightsInterface::kSHCount; ++i)
        block.sh[i] = pass.mSH[i];

    // A per-pixel light with occlusion turns the feature on even when nothing occludable went into
    // the harmonics; the ratio is then 0, and the floor on the divisor avoids 0 / 0.
    if (block.aoRequested && (aoSeen || pass.mOccluded > kThreshold)) {
        block.aoPresent = true;
        block.ambientOcclusionRatio = pass.mOccluded / (pass.mLuminance < 1e-6f ? 1e-6f : pass.mLuminance);
    } else {
        block.ambientOcclusionRatio = 0.0f;
    }
}

} // namespace

// Adds a light as nine weighted copies of its colour: a constant, the y, z and x terms, then the
// xy, yz, 3zz - 1, xz and xx - yy terms. The direction must have unit length. A light along z with
// wrap 0 gives 0.2353, 0.4706 for z and 0.1471 for 3zz - 1; for a normal facing it these sum to
// 0.2353 + 0.4706 + 2 * 0.1471 = 1, the light's full colour.
void AddLightToSH(Color* sh, const Vector3& d, const Color& colour, float wrap)
{
    const float k0 = 0.23529409f;
    const float k1 = 0.70588231f;
    const float k2 = 3.5294113f;
    const float k3 = 0.29411766f;
    const float k4 = 0.88235283f;
    // Wrapping softens the light: from wrap 0 to 1 the constant factor rises from 1 to 1.5, the
    // linear one falls from 2/3 to 1/2 and the quadratic one falls from 0.25 to 0.
    const float f0 = 1.0f + 0.5f * wrap;
    const float f1 = 0.6666666865348816f - 0.1666666865348816f * wrap;
    const float f2 = 0.25f * (1.0f - wrap);
    const float factors[Z6EffectLightsInterface::kSHCount] = {
        k0 * f0,
        k1 * f1 * d.y,
        k1 * f1 * d.z,
        k1 * f1 * d.x,
        k2 * f2 * (d.x * d.y),
        k2 * f2 * (d.y * d.z),
        k3 * f2 * (3.0f * d.z * d.z - 1.0f),
        k2 * f2 * (d.x * d.z),
        k4 * f2 * (d.x * d.x - d.y * d.y),
    };
    for (int i = 0; i < Z6EffectLightsInterface::kSHCount; ++i)
        AddTo(sh[i], Scale(colour, factors[i]));
}

// Gives black harmonics with full alpha to a block that is used before lighting has been computed.
Z6EffectLightsInterface::Z6EffectLightsInterface()
{
    for (Color& c : sh)
        c = Color(0.0f, 0.0f, 0.0f, 1.0f);
}

// The phases depend on their order: the first sets the flags and multipliers the loops read, the
// loops gather into the pass, and the last copies the sums into the block. The lights' pointers
// stay in the block and are read again by Apply, so they must outlive it.
void Z6EffectLightsInterface::ComputeLighting(const Scene* scene, const Quaternion& objectRotation,
                                              const Vector3& objectPosition, const LightGroupInstance& instance,
                                              const Color& extraAmbient, float brightness, const Color& diffuseColor,
                                              float specularScale, bool ambientOcclusionRequested,
                                              ShaderParams& material)
{
    const MaterialTerms terms = BeginLighting(*this, scene, objectRotation, objectPosition, brightness, diffuseColor,
                                              specularScale, ambientOcclusionRequested, material);
    // Filled by position, so the values must follow the order of LightingPass's members. The
    // conjugate undoes the rotation only for a unit quaternion.
    LightingPass pass{*this,
                      objectRotation.Conjugate(),
                      instance.bounds.mCenter,
                      instance.bounds.mRadius,
                      terms.mbSpecularOn,
                      {},
                      0.0f,
                      0.0f,
                      {}};
    const bool aoSeen = AddSlottedLights(pass, instance, terms);
    AddUnslottedLights(pass, instance, terms.mbToon);
    const AmbientTerms ambient = ChooseAmbient(*this, scene, instance.ambientLight, terms);
    FinishLighting(pass, extraAmbient, ambient, aoSeen);
}

// Terms that are switched off are left out, so two blocks that differ only in unused values can
// still share a hash.
void Z6EffectLightsInterface::ComputeHash()
{
    EffectParameterHash hash;
    hash.FoldQuaternion(worldRotation);
    hash.FoldVector(worldPosition);
    hash.FoldFloat(hdrLightmapIntensity);
    hash.FoldColor(diffuseMultiplier);
    if (shDiffuse) {
        for (const Color& c : sh)
            hash.FoldColor(c);
    } else {
        // Without directional harmonics the constant term still carries the ambient light, so it
        // has to count.
        hash.FoldColor(sh[0]);
    }
    if (aoPresent)
        hash.FoldFloat(ambientOcclusionRatio);
    if (shSpecular) {
        for (const Vector3& d : specularDirections)
            hash.FoldVector(d);
        hash.FoldFloats(specularColorR, 4);
        hash.FoldFloats(specularColorG, 4);
        hash.FoldFloats(specularColorB, 4);
    }
    if (perPixelSpecular)
        hash.FoldColor(specularMultiplier);
    for (const Light& light : lights) {
        // A light enters by its serial, with 0 for an empty slot. The weight is folded beside it,
        // as a light that is fading changes the result without changing the serial.
        hash.FoldSerial(light.mpLight ? light.mpLight->GetSerial() : 0);
        hash.FoldFloat(light.mWeight);
    }
    mHash = hash.GetValue();

    // The first two flags need both paths to be off, the next two only the harmonics. With
    // harmonic diffuse alone and no specular, the result is VNSL and VNSSH; with no light on
    // either path it is the four of them together.
    uint32_t variance = 0;
    if (!perPixelDiffuse && !shDiffuse)
        variance |= eEffectVariance_VNDL;
    if (!perPixelSpecular && !shSpecular)
        variance |= eEffectVariance_VNSL;
    if (!shDiffuse)
        variance |= eEffectVariance_VNSH;
    if (!shSpecular)
        variance |= eEffectVariance_VNSSH;
    if (aoPresent)
        variance |= eEffectVariance_AO;
    mFlags = variance;
}

void Z6EffectLightsInterface::Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
                                    const RenderInstParameterBlock* /*previous*/) const
{
    const Quaternion inverse = worldRotation.Conjugate();
    // Start values stand for empty slots: position and intensity 0, and 1 for the inverse range
    // and wrapA, which is also what a wrap of 0 gives.
    float positionX[4] = {}, positionY[4] = {}, positionZ[4] = {};
    float minDistance[4] = {}, invDelta[4] = {1.0f, 1.0f, 1.0f, 1.0f}, intensity[4] = {};
    float wrapA[4] = {1.0f, 1.0f, 1.0f, 1.0f}, wrapB[4] = {}, occlusion[4] = {}, correction[4] = {};
    Color colours[kLightCount];
    Color speculars[kLightCount];
    static constexpr int kColorIds[kLightCount] = {eShaderParam_sLight0Color, eShaderParam_sLight1Color,
                                                   eShaderParam_sLight2Color, eShaderParam_sLight3Color};
    static constexpr int kSpecularIds[kLightCount] = {
        eShaderParam_sLight0SpecularColor, eShaderParam_sLight1SpecularColor, eShaderParam_sLight2SpecularColor,
        eShaderParam_sLight3SpecularColor};

    for (int i = 0; i < kLightCount; ++i) {
        LightInstance* light = lights[i].mpLight;
        if (!light)
            continue;
        const float w = lights[i].mWeight;
        // Relative to the object's origin, not to the bounds' centre that ComputeLighting measured
        // from, since vertices are placed from the origin.
        const Vector3 position = inverse.Rotate(light->GetLightPosition() - worldPosition);
        positionX[i] = position.x;
        positionY[i] = position.y;
        positionZ[i] = position.z;
        // The first two slots also have position constants of their own, sent besides the packed
        // ones.
        if (i == 0)
            effect.SetVector3(eShaderParam_sLight0Position, position, 1.0f);
        else if (i == 1)
            effect.SetVector3(eShaderParam_sLight1Position, position, 1.0f);
        minDistance[i] = light->mMinDistance;
        invDelta[i] = 1.0f / LightRange(light->mMinDistance, light->mMaxDistance);
        intensity[i] = light->mIntensity;
        const float wrap = light->mWrapAround;
        // Prepares (x + wrap) / (1 + wrap) as x * A + B, which keeps a fully lit surface at 1. A
        // wrap of 0.25 gives A = 0.8 and B = 0.2.
        wrapA[i] = 1.0f / (1.0f + wrap);
        wrapB[i] = wrap / (1.0f + wrap);
        occlusion[i] = light->mAmbientOcclusion;
        correction[i] = light->mColorCorrection;
        // Uses the toon choice stored by BeginLighting, so the per-pixel share has the same colour
        // as the share folded into the harmonics.
        const Color effective = light->GetEffectiveColor(toonRendering);
        // The same light-map rule as in AddSlottedLights. The specular below is sent regardless of
        // it.
        if (!hasLightMap || light->mbDynamicOnLightMap)
            colours[i] = Mul(Scale(effective, w * light->mDiffuseIntensity), diffuseMultiplier);
        speculars[i] = Mul(Scale(effective, w * light->mSpecularIntensity), specularMultiplier);
    }
    SetPacked(effect, eShaderParam_sLightPositionX, positionX);
    SetPacked(effect, eShaderParam_sLightPositionY, positionY);
    SetPacked(effect, eShaderParam_sLightPositionZ, positionZ);
    SetPacked(effect, eShaderParam_sLightMinDistance, minDistance);
    SetPacked(effect, eShaderParam_sLightInvDeltaDistance, invDelta);
    SetPacked(effect, eShaderParam_sLightIntensity, intensity);
    SetPacked(effect, eShaderParam_sLightWrapAroundA, wrapA);
    SetPacked(effect, eShaderParam_sLightWrapAroundB, wrapB);
    SetPacked(effect, eShaderParam_sLightAmbientOcclusion, occlusion);
    SetPacked(effect, eShaderParam_sLightColorCorrection, correction);
    for (int i = 0; i < kLightCount; ++i) {
        SetColorValue(effect, kColorIds[i], colours[i]);
        SetColorValue(effect, kSpecularIds[i], speculars[i]);
    }

    const auto uses = [&](int id) { return parameters.Contains(id); };
    // This one parameter stands for the six of its group, which are sent together.
    if (uses(eShaderParam_sSHSpecularHalfVecX)) {
        // Without a camera, or with a camera that has no agent, the object's own position serves
        // as the eye.
        Vector3 eye = worldPosition;
        if (camera)
            if (Ptr<Agent> agent = camera->GetAgent())
                eye = agent->GetWorldTransform().mTrans;
        // One eye direction serves the whole object, in the same space as the stored specular
        // directions.
        const Vector3 e = inverse.Rotate(eye - worldPosition).Normalized();
        float x[4], y[4], z[4];
        for (int k = 0; k < 4; ++k) {
            // The half vector lies midway between light and eye: (1, 0, 0) and (0, 1, 0) give
            // (0.71, 0.71, 0). The arrays are transposed, with one axis of the four lights per
            // vector. An unused entry still gets a vector here, but its colour is 0.
            const Vector3 h = (specularDirections[k] + e).Normalized();
            x[k] = h.x;
            y[k] = h.y;
            z[k] = h.z;
        }
        effect.SetVector(eShaderParam_sSHSpecularHalfVecX, x);
        effect.SetVector(eShaderParam_sSHSpecularHalfVecY, y);
        effect.SetVector(eShaderParam_sSHSpecularHalfVecZ, z);
        effect.SetVector(eShaderParam_sSHSpecularColorR, specularColorR);
        effect.SetVector(eShaderParam_sSHSpecularColorG, specularColorG);
        effect.SetVector(eShaderParam_sSHSpecularColorB, specularColorB);
    }
    if (uses(eShaderParam_sSHParam)) {
        const Color& s0 = sh[0];
        const Color& s6 = sh[6];
        // Multiplies out s6 * (3zz - 1) so the zz term needs no subtraction of its own: -s6 joins
        // the constant and 3 * s6 goes with zz. With s0 = 0.2353 and s6 = 0.1471 the constant is
        // 0.0882 and the factor 0.4412, which add up to 0.5294 at z = 1, just as s0 + 2 * s6 does.
        SetColorValue(effect, eShaderParam_sSHParam0, Color(s0.r - s6.r, s0.g - s6.g, s0.b - s6.b, s0.a - s6.a));
        float coefficients[8 * 4];
        for (int i = 1; i < kSHCount; ++i) {
            const Color c = i == 6 ? Scale(sh[i], 3.0f) : sh[i];
            // Shifted by one because the constant term has its own parameter: sh[1] starts at
            // float 0 and sh[8] at float 28.
            float* v = &coefficients[(i - 1) * 4];
            v[0] = c.r;
            v[1] = c.g;
            v[2] = c.b;
            v[3] = c.a;
        }
        effect.SetVectorArray(eShaderParam_sSHParam, 8, coefficients);
    } else if (uses(eShaderParam_sSHParam0)) {
        // With no zz term to make up for, the constant is sent whole, without taking sh[6] off.
        SetColorValue(effect, eShaderParam_sSHParam0, sh[0]);
    }
    if (uses(eShaderParam_sLightAmbientParam)) {
        // The ratio sits in w; the other three components are unused and sent as 0.
        const float v[4] = {0.0f, 0.0f, 0.0f, ambientOcclusionRatio};
        effect.SetVector(eShaderParam_sLightAmbientParam, v);
    }
    if (uses(eShaderParam_sLightmapParams)) {
        // The diffuse is doubled except at quality level 3: a multiplier of 0.5 is sent as 1 or as
        // 0.5. The HDR intensity in w is doubled at each level, and is 0 when the scene has HDR
        // light maps off.
        const float q = GetEffectQualityLevel() == 3 ? 1.0f : 2.0f;
        const float v[4] = {diffuseMultiplier.r * q, diffuseMultiplier.g * q, diffuseMultiplier.b * q,
                            2.0f * hdrLightmapIntensity};
        effect.SetVector(eShaderParam_sLightmapParams, v);
    }
}

// The block lives in the given heap and must not be used once that heap has rewound.
Z6EffectLightsInterface* Z6EffectLightsInterface::New(LinearHeap& heap)
{
    return heap.New<Z6EffectLightsInterface>();
}
