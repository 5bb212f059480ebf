/*
 * Checks how a block of light constants is built from an object's light slots, ambient light and
 * material, and what it then writes to an effect. A test places lights, hooks them into the light
 * group instance and calls Fill, which computes the lighting and then the hash; it reads the block
 * directly or applies it to a recording effect. Lights reach the shader as per-pixel constants,
 * packed by component, or are folded into nine spherical harmonics colours. The variance flags
 * report which of these paths have nothing to do. Any change to a light, the material or the
 * device state needs another Fill before it shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/params/Z6EffectLightsInterface.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/tests/effects/EffectManagerDouble.h"
#include "render/tests/effects/params/RecordingEffect.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/lights/LightInstance.h"
#include "scene/render/ShaderParams.h"
#include "scene/Scene.h"

namespace {

// Weights for the expected coefficients: kK0 for sh[0], kK1 times kF1 for the linear ones, kK3 and
// kK4 for the quadratic ones. They are written out as literals so that a changed constant in the
// tested code is noticed.
constexpr float kK0 = 0.23529409f;
constexpr float kK1 = 0.70588231f;
constexpr float kK3 = 0.29411766f;
constexpr float kK4 = 0.88235283f;
constexpr float kF1 = 0.6666666865348816f;

// Material whose answers are plain fields a test can set between fills. The default ambient is
// black, so ambient found in the block comes from the lights or the scene.
class TestMaterial : public ShaderParams {
public:
    Color GetSpecularColor() override { return mSpecular; }
    Color GetAmbientColor() override { return mAmbient; }
    float GetReflectivity() override { return mReflectivity; }
    bool IsSelfIlluminated() override { return mbSelfIlluminated; }
    // Only null or not null matters here. The pointer is the material's own address, not a
    // texture, so nothing may dereference it.
    Z6Texture* GetLightMap() override { return mbLightMap ? reinterpret_cast<Z6Texture*>(this) : nullptr; }

    Color mSpecular{1.0f, 1.0f, 1.0f, 1.0f};
    Color mAmbient{0.0f, 0.0f, 0.0f, 1.0f};
    float mReflectivity = 1.0f;
    bool mbSelfIlluminated = false;
    bool mbLightMap = false;
};

// White lights without agents, placed in the object's space (the object sits
// at the origin unrotated), with min 0 and max 4: at distance 2 a light of a
// point-sized object is attenuated to 0.25.
class LightsBlockTest : public testing::Test {
protected:
    ScopedTestDevice mTestDevice;
    // The extended specular switch belongs to the device state, not to the fixture, so it is saved
    // before each test and restored after it.
    void SetUp() override { mSavedExtended = RenderDevice::State().mExtendedSpecular; }
    void TearDown() override { mTestDevice.State().mExtendedSpecular = mSavedExtended; }

    LightInstance& Light(const Vector3& position, float intensity = 1.0f)
    {
        LightInstance& light = mLights.emplace_back();
        light.mLightType = LightType(LightType::ePointLight);
        light.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        light.mIntensity = intensity;
        light.mMinDistance = 0.0f;
        light.mMaxDistance = 4.0f;
        light.mWorldTransform.mTrans = position;
        return light;
    }

    // ComputeHash has to follow ComputeLighting, since it works on what that call left in the
    // block. The object transform is always the identity, so world positions of lights are also
    // object-space positions.
    void Fill(const Scene* scene = nullptr, const Color& extraAmbient = Color(0, 0, 0, 0), bool ao = false)
    {
        mBlock.ComputeLighting(scene, Quaternion(), Vector3(), mInstance, extraAmbient, 1.0f,
                               Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, ao, mMaterial);
        mBlock.ComputeHash();
    }

    // Every id the block may write, as the pass's parameter set.
    static Z6EffectParameters AllUsed()
    {
        Z6EffectParameters used;
        for (int id = 0; id < kShaderParameterCount; ++id)
            used.Add(id);
        return used;
    }

    bool mSavedExtended = false;
    // A deque keeps references to its elements valid when more are added at the end. Tests hold
    // several references from Light() and store their addresses in mInstance, which a growing
    // vector would leave dangling.
    std::deque<LightInstance> mLights;
    LightGroupInstance mInstance;
    TestMaterial mMaterial;
    Z6EffectLightsInterface mBlock;
};

// Feeds single lights along an axis into zeroed coefficients and compares all nine. The colour has
// different red and green so that each channel is shown to scale on its own; green must come out
// as twice red.
TEST(AddLightToSH, FoldsOneLightWithTheLiteralConstants)
{
    struct Case {
        Vector3 mDirection;
        float mWrap;
        float mExpected[9];
    };
    // A light along z lands in sh[2] and sh[6]; one along x lands in sh[3], sh[6] and sh[8]. With
    // wrap 1 the linear factor drops from 0.6667 to 0.5, while sh[0] grows by half.
    const Case cases[] = {
        {{0, 0, 1}, 0.0f, {kK0, 0, kK1 * kF1, 0, 0, 0, kK3 * 0.25f * 2.0f, 0, 0}},
        {{1, 0, 0}, 0.0f, {kK0, 0, 0, kK1 * kF1, 0, 0, -kK3 * 0.25f, 0, kK4 * 0.25f}},
        // Full wrap: more in band 0, less in band 1, nothing in band 2.
        {{1, 0, 0}, 1.0f, {kK0 * 1.5f, 0, 0, kK1 * (kF1 - 0.1666666865348816f), 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Color sh[9] = {};
        AddLightToSH(sh, c.mDirection, Color(1.0f, 2.0f, 0.5f, 1.0f), c.mWrap);
        for (int i = 0; i < 9; ++i) {
            EXPECT_FLOAT_EQ(sh[i].r, c.mExpected[i]) << i;
            EXPECT_FLOAT_EQ(sh[i].g, 2.0f * c.mExpected[i]) << i;
            EXPECT_FLOAT_EQ(sh[i].a, c.mExpected[i]) << i << ": all four channels";
        }
    }
}

// Without lights each of the four paths is reported as unused, and the packed constants take
// neutral values instead of being left unset.
TEST_F(LightsBlockTest, NoLightGivesTheFourNoLightVariantsAndTheDefaults)
{
    Fill();
    EXPECT_EQ(mBlock.mFlags,
              eEffectVariance_VNDL | eEffectVariance_VNSL | eEffectVariance_VNSH | eEffectVariance_VNSSH);
    RecordingEffect effect;
    mBlock.Apply(effect, AllUsed(), nullptr);
    EXPECT_EQ(effect.Get(eShaderParam_sLightIntensity), (std::vector<float>{0, 0, 0, 0}));
    // The defaults are 1 where the constant is an inverse range or a wrap factor, and 0 for
    // intensity, so an empty component contributes no light.
    EXPECT_EQ(effect.Get(eShaderParam_sLightInvDeltaDistance), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(effect.Get(eShaderParam_sLightWrapAroundA), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(effect.Get(eShaderParam_sLight2Color), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_FALSE(effect.Has(eShaderParam_sLight0Position));
    EXPECT_EQ(effect.Get(eShaderParam_sLightAmbientParam), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(effect.Get(eShaderParam_sLightmapParams), (std::vector<float>{2, 2, 2, 0}));

    // Equal fills hash equal; an ambient occlusion request alone adds nothing.
    const uint32_t hash = mBlock.mHash;
    Fill(nullptr, Color(0, 0, 0, 0), true);
    EXPECT_EQ(mBlock.mHash, hash);
    EXPECT_EQ(mBlock.mFlags & eEffectVariance_AO, 0u);
}

// The vectors hold one light per component, and slot 0 goes into the last one; the first three
// keep their no-light defaults.
TEST_F(LightsBlockTest, OneLightPacksIntoTheLastComponent)
{
    LightInstance& light = Light(Vector3(0.0f, 0.0f, 2.0f), 3.0f);
    light.mMinDistance = 0.5f;
    light.mWrapAround = 1.0f;
    light.mSpecularIntensity = 0.5f;
    mInstance.slots[0] = {&light, 1.0f};
    Fill();
    EXPECT_EQ(mBlock.mFlags, eEffectVariance_VNSH | eEffectVariance_VNSSH) << "lit per pixel, nothing in the SH";

    RecordingEffect effect;
    mBlock.Apply(effect, AllUsed(), nullptr);
    EXPECT_EQ(effect.Get(eShaderParam_sLightIntensity), (std::vector<float>{0, 0, 0, 3}));
    // The inverse range is 1 / (max - min), here 1 / (4 - 0.5).
    EXPECT_EQ(effect.Get(eShaderParam_sLightInvDeltaDistance), (std::vector<float>{1, 1, 1, 1.0f / 3.5f}));
    EXPECT_EQ(effect.Get(eShaderParam_sLightMinDistance), (std::vector<float>{0, 0, 0, 0.5f}));
    EXPECT_EQ(effect.Get(eShaderParam_sLightPositionZ), (std::vector<float>{0, 0, 0, 2}));
    // Wrap 1 splits into factors of 0.5 and 0.5, whereas an empty component has 1 and 0.
    EXPECT_EQ(effect.Get(eShaderParam_sLightWrapAroundA), (std::vector<float>{1, 1, 1, 0.5f}));
    EXPECT_EQ(effect.Get(eShaderParam_sLightWrapAroundB), (std::vector<float>{0, 0, 0, 0.5f}));
    EXPECT_EQ(effect.Get(eShaderParam_sLight0Position), (std::vector<float>{0, 0, 2, 1}));
    EXPECT_FALSE(effect.Has(eShaderParam_sLight1Position));
    // The intensity is already multiplied in: white times 3 for the diffuse, and times the
    // specular intensity 0.5 again for the specular, giving 1.5.
    EXPECT_EQ(effect.Get(eShaderParam_sLight0Color), (std::vector<float>{3, 3, 3, 0}));
    EXPECT_EQ(effect.Get(eShaderParam_sLight0SpecularColor), (std::vector<float>{1.5f, 1.5f, 1.5f, 0}));

    // A light-mapped surface keeps the specular of a light that is not
    // dynamic on light maps, but not its diffuse.
    mMaterial.mbLightMap = true;
    Fill();
    RecordingEffect mapped;
    mBlock.Apply(mapped, AllUsed(), nullptr);
    EXPECT_EQ(mapped.Get(eShaderParam_sLight0Color), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(mapped.Get(eShaderParam_sLight0SpecularColor), (std::vector<float>{1.5f, 1.5f, 1.5f, 0}));
    EXPECT_EQ(mBlock.mFlags & eEffectVariance_VNDL, eEffectVariance_VNDL);

    // The hash follows the light, not where it lives.
    LightInstance& twin = Light(Vector3(0.0f, 0.0f, 2.0f), 3.0f);
    twin.mMinDistance = 0.5f;
    twin.mWrapAround = 1.0f;
    twin.mSpecularIntensity = 0.5f;
    const uint32_t hash = mBlock.mHash;
    mInstance.slots[0] = {&twin, 1.0f};
    Fill();
    EXPECT_NE(mBlock.mHash, hash);
}

// A light in slot 3 can be partly per pixel and partly in the SH. Its slot weight is the per-pixel
// share, and the rest goes to the SH, so the light does not pop while it fades.
TEST_F(LightsBlockTest, AFadingFourthSlotSplitsBetweenPixelAndSH)
{
    mTestDevice.State().mExtendedSpecular = true;
    LightInstance& key = Light(Vector3(0.0f, 2.0f, 0.0f));
    LightInstance& fading = Light(Vector3(0.0f, 0.0f, 2.0f));
    mInstance.slots[0] = {&key, 1.0f};
    // Weight 0.25 leaves 1 - 0.25 = 0.75 for the SH; at distance 2 the attenuation is 0.25, hence
    // 0.75 * 0.25 = 0.1875.
    mInstance.slots[3] = {&fading, 0.25f};
    Fill();
    // Attenuated to 0.25, three quarters of it folded in: 0.1875.
    EXPECT_FLOAT_EQ(mBlock.sh[0].r, kK0 * 0.1875f);
    EXPECT_FLOAT_EQ(mBlock.sh[2].g, kK1 * kF1 * 0.1875f);
    EXPECT_FLOAT_EQ(mBlock.sh[1].b, 0.0f);
    EXPECT_FLOAT_EQ(mBlock.specularColorR[0], 0.1875f) << "extended specular takes the faded share";
    EXPECT_EQ(mBlock.specularDirections[0], Vector3(0.0f, 0.0f, 1.0f));
    // No flag is set because each path has work: the key light supplies the per-pixel part, the
    // faded share the SH diffuse and specular.
    EXPECT_EQ(mBlock.mFlags, 0u);

    // Below the best effect quality only slot 0 is lit specular per pixel;
    // the fourth slot's whole specular goes to the SH list.
    ASSERT_TRUE(ForceQualityLevel(1));
    Fill();
    // The specular share is now the full attenuated 0.25, no longer scaled by the 0.75 left over
    // from the slot weight.
    EXPECT_FLOAT_EQ(mBlock.specularColorR[0], 0.25f);
    EXPECT_TRUE(mBlock.perPixelSpecular);
    // The forced level would outlast this test, so it is set back to 0 here; TearDown only
    // restores the extended specular switch.
    ASSERT_TRUE(ForceQualityLevel(0));
}

// Shows which ambient sources reach sh[0] for each kind of surface, and then the occlusion ratio
// computed from them.
TEST_F(LightsBlockTest, AmbientTermsBySurface)
{
    Scene scene;
    scene.mAmbientColor = Color(0.2f, 0.4f, 0.6f, 1.0f);
    LightInstance& local = Light(Vector3(1.0f, 0.0f, 0.0f), 2.0f);
    local.mLightType = LightType(LightType::eLocalAmbientLight);
    local.mColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    local.mAmbientOcclusion = 0.5f;
    struct Case {
        bool mbSelfIlluminated;
        bool mbLightMap;
        bool mbAmbientLight;
        Color mSH0;
    };
    // The local light gives 0.5 * 2 = 1 per channel, so an ordinary surface gets 1 + 0.2 = 1.2 in
    // red. A light-mapped one gets neither the local light nor the scene's ambient. Alpha stays 0
    // throughout.
    const Case cases[] = {
        {true, false, true, {1.0f, 1.0f, 1.0f, 0.0f}},   // no scene ambient
        {false, false, false, {0.2f, 0.4f, 0.6f, 0.0f}}, // material black plus the scene's
        {false, false, true, {1.2f, 1.4f, 1.6f, 0.0f}},  // the local light (times 2) plus the scene's
        {false, true, true, {0.0f, 0.0f, 0.0f, 0.0f}},   // not dynamic on light maps
    };
    for (const Case& c : cases) {
        mMaterial.mbSelfIlluminated = c.mbSelfIlluminated;
        mMaterial.mbLightMap = c.mbLightMap;
        mInstance.ambientLight = c.mbAmbientLight ? &local : nullptr;
        Fill(&scene, Color(0, 0, 0, 0), true);
        EXPECT_FLOAT_EQ(mBlock.sh[0].r, c.mSH0.r) << c.mbSelfIlluminated << c.mbLightMap << c.mbAmbientLight;
        EXPECT_FLOAT_EQ(mBlock.sh[0].b, c.mSH0.b);
        EXPECT_FLOAT_EQ(mBlock.sh[0].a, c.mSH0.a);
    }
    // With the local light on an unmapped surface, the occlusion ratio is
    // the occluded share of the ambient luminance.
    mMaterial.mbLightMap = false;
    // The last case left the local ambient light hooked in and self-illumination off, so clearing
    // the light map is enough to set up this check. Reordering the cases would change what is
    // measured.
    Fill(&scene, Color(0, 0, 0, 0), true);
    EXPECT_TRUE(mBlock.aoPresent);
    EXPECT_EQ(mBlock.mFlags & eEffectVariance_AO, eEffectVariance_AO);
    const float lum = 0.30f * 1.2f + 0.59f * 1.4f + 0.11f * 1.6f;
    // The scene's ambient counts in full and the local light's at its occlusion of 0.5: 0.362 +
    // 0.5 = 0.862 of a total of 1.362, a ratio of about 0.633.
    const float occluded = 0.30f * 0.2f + 0.59f * 0.4f + 0.11f * 0.6f + 0.5f * (0.30f + 0.59f + 0.11f);
    EXPECT_NEAR(mBlock.ambientOcclusionRatio, occluded / lum, 1e-5f);
}

// A light exactly at the object's centre has a zero offset, and normalising that would divide by
// zero. The test puts such a light on every path and looks for NaN or infinity in what comes out.
TEST_F(LightsBlockTest, ALightAtTheObjectsCentreLeavesEveryConstantFinite)
{
    mTestDevice.State().mExtendedSpecular = true;
    LightInstance& centred = Light(Vector3(0.0f, 0.0f, 0.0f));
    LightInstance& other = Light(Vector3(0.0f, 0.0f, 0.0f));
    LightInstance& near = Light(Vector3(0.0f, 0.0f, 1.0f));
    // The centred light fills all four slots, with the last one fading so that it also tries to
    // enter the SH. The same light may occupy several slots.
    for (int i = 0; i < 4; ++i)
        mInstance.slots[i] = {&centred, i == 3 ? 0.25f : 1.0f};
    mInstance.otherLights.insert(&other);
    mInstance.otherLights.insert(&near);
    mInstance.bounds = Sphere(Vector3(), 1.0f);
    Fill();
    RecordingEffect effect;
    mBlock.Apply(effect, AllUsed(), nullptr);
    // Walks everything the effect recorded, so a constant added to Apply later is covered without
    // touching this test.
    for (const auto& [id, values] : effect.mValues)
        for (float v : values)
            EXPECT_TRUE(std::isfinite(v)) << GetShaderParameterName(id);
    for (const Color& c : mBlock.sh)
        EXPECT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a));
    // Only the light off the centre reached the SH.
    EXPECT_TRUE(mBlock.shDiffuse);
    EXPECT_EQ(mBlock.specularDirections[0], Vector3(0.0f, 0.0f, 1.0f));
    // The second specular entry stays at zero, since the centred lights have no direction to put
    // there.
    EXPECT_EQ(mBlock.specularDirections[1], Vector3(0.0f, 0.0f, 0.0f));
}

} // namespace
