/*
 * Checks how the spot light block gathers lights from a scene's light group and hands them to an
 * effect. SetupSpotLights takes up to four spot lights and fills their matrices and textures,
 * ComputeHash then derives the hash and variance flags, and Apply writes the values out. The tests
 * build real agents in a live scene and change them through property keys or light fields, so
 * SetupSpotLights has to run again after a change before the block reflects it. The texture tests
 * also replace shared white textures and put them back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/params/EffectStaticTextures.h"
#include "render/effects/params/Z6EffectSpotLightInterface.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/tests/effects/params/RecordingEffect.h"
#include "render/tests/textures/CachedTexture.h"
#include "render/textures/Z6Texture.h"
#include "resource/Handle.h"
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightInstance.h"
#include "scene/tests/ModuleTestSupport.h"
#include "shell/seams/RenderSeam.h"

namespace {

// Spot lights as agents of a live scene, all in the "default" group.
class SpotLightBlockTest : public scene_test::ModuleAgentTest {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        ModuleAgentTest::SetUp();
        mpScene = &NewScene("A.scene");
        mpScene->Initialize();
    }

    // Also makes other light types when asked. The reference is used after the local Ptr has gone,
    // so it relies on the agent living on in the scene.
    LightInstance& Spot(const char* name, int32_t type = LightType::eSpotLight)
    {
        Ptr<Agent> agent = MakeLightAgent(*mpScene, name, type);
        return *ModuleOf<LightInstance>(*agent);
    }
    LightGroup* Group() { return mpScene->GetLightGroup(Symbol("default"), false); }

    Scene* mpScene = nullptr;
    Z6EffectSpotLightInterface mBlock;
};

TEST_F(SpotLightBlockTest, CountBitsAndTheMultiplyBit)
{
    // No group at all and a group holding only a point light both count as nothing to set up.
    EXPECT_FALSE(mBlock.SetupSpotLights(nullptr));
    Spot("Point", LightType::ePointLight);
    EXPECT_FALSE(mBlock.SetupSpotLights(Group())) << "a group without spot lights";

    struct Step {
        const char* mName;
        int32_t mType;
        float mOuterRadius;
        int mCount;
        uint32_t mFlags;
    };
    // The steps build on each other: every one adds a light to the same scene, so the order
    // matters and the multiply bit stays on from S2 onwards.
    const Step steps[] = {
        {"S1", LightType::eSpotLight, 0.9f, 1, eEffectVariance_1SPL},
        {"Zero", LightType::eSpotLight, 0.0f, 1, eEffectVariance_1SPL}, // takes no place
        {"S2", LightType::eSpotLightMultiply, 0.9f, 2, eEffectVariance_2SPL | eEffectVariance_MUL},
        {"S3", LightType::eSpotLight, 0.9f, 3, eEffectVariance_3SPL | eEffectVariance_MUL},
        {"S4", LightType::eSpotLight, 0.9f, 4, eEffectVariance_MUL}, // four set no count bit
        {"S5", LightType::eSpotLight, 0.9f, 4, eEffectVariance_MUL}, // only the first four
    };
    for (const Step& step : steps) {
        LightInstance& spot = Spot(step.mName, step.mType);
        // Set before the block gathers the lights, because a radius of zero is what keeps a light
        // out.
        spot.mSpotOuterRadius = step.mOuterRadius;
        EXPECT_TRUE(mBlock.SetupSpotLights(Group())) << step.mName;
        mBlock.ComputeHash();
        EXPECT_EQ(mBlock.spotCount, step.mCount) << step.mName;
        EXPECT_EQ(mBlock.mFlags, step.mFlags) << step.mName;
    }
    // Places follow the order of creation with "Zero" skipped: S1, S2, S3, S4. S5 finds no place
    // and does not push out an earlier light.
    EXPECT_EQ(mBlock.spotLights[3]->GetAgent()->GetName(), String("S4"));
}

TEST_F(SpotLightBlockTest, MatricesAndTheTextureTransform)
{
    LightInstance& spot = Spot("Spot");
    spot.mIntensity = 2.5f;
    Agent& agent = *spot.GetAgent();
    agent.GetNode()->SetLocalPosition(Vector3(1.0f, 2.0f, 5.0f));
    SetKey(agent, "Light Spot Texture Translate", Vector2(0.5f, 0.25f));
    // The key is in degrees. With the origin at (0, 0) the pivot adds no shift, so the translation
    // arrives unchanged in row 1.
    SetKey(agent, "Light Spot Texture Rotate", 90.0f);
    SetKey(agent, "Light Spot Texture Rotate Origin", Vector2(0.0f, 0.0f));
    ASSERT_TRUE(mBlock.SetupSpotLights(Group()));
    mBlock.ComputeHash();
    ASSERT_EQ(mBlock.spotCount, 1);

    // The view is the inverse of the light's transform. The light is not turned, so its position
    // (1, 2, 5) simply changes sign in row 3.
    const Matrix4& view = mBlock.spotViewMatrices[0];
    EXPECT_FLOAT_EQ(view.m[3][0], -1.0f);
    EXPECT_FLOAT_EQ(view.m[3][1], -2.0f);
    EXPECT_FLOAT_EQ(view.m[3][2], -5.0f);
    Matrix4 projection;
    // Angle 0.9, square aspect, near 1 and far 100. The test sets none of these on the light, so a
    // change to the values a new light ends up with shows here.
    Matrix4::PerspectiveFovRH(projection, 0.9f, 1.0f, 1.0f, 100.0f);
    // View comes first because points are row vectors multiplied from the left.
    const Matrix4 expected = view * projection;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(mBlock.spotMatrices[0].m[r][c], expected.m[r][c]);
    // A quarter turn about the origin, then the translation.
    EXPECT_NEAR(mBlock.spotTextureRow0[0][0], 0.0f, 1e-6f);
    // Row 0 packs the 2x2 rotation as cosine, sine, minus sine, cosine: 0, 1, -1, 0 for 90
    // degrees.
    EXPECT_NEAR(mBlock.spotTextureRow0[0][1], 1.0f, 1e-6f);
    EXPECT_NEAR(mBlock.spotTextureRow0[0][2], -1.0f, 1e-6f);
    EXPECT_NEAR(mBlock.spotTextureRow0[0][3], 0.0f, 1e-6f);
    EXPECT_NEAR(mBlock.spotTextureRow1[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(mBlock.spotTextureRow1[0][1], 0.25f, 1e-6f);
    EXPECT_EQ(mBlock.spotTextureRow1[0][2], 1.0f);

    RecordingEffect effect;
    // The parameter set is empty, yet the values below are still expected: this block does not
    // wait for a pass to name them.
    mBlock.Apply(effect, Z6EffectParameters(), nullptr);
    EXPECT_EQ(effect.Get(eShaderParam_sLightSpot0Intensity), std::vector<float>{2.5f});
    // Places without a light get an explicit zero, so an earlier draw's light cannot linger. An id
    // never written would read back as an empty vector and fail.
    EXPECT_EQ(effect.Get(eShaderParam_sLightSpot1Intensity), std::vector<float>{0.0f});
    EXPECT_EQ(effect.Get(eShaderParam_sLightSpot3Intensity), std::vector<float>{0.0f});
    // Element 14 is row 3, column 2, the z translation of the view.
    EXPECT_EQ(effect.Get(eShaderParam_sLightSpot0ViewMatrix)[14], -5.0f);
    EXPECT_EQ(effect.Get(eShaderParam_sSpotTextureMatrix1_0), (std::vector<float>{0.5f, 0.25f, 1.0f, 1.0f}));
    EXPECT_FALSE(effect.Has(eShaderParam_sLightSpot1Matrix));

    // The hash follows the lights taken.
    const uint32_t hash = mBlock.mHash;
    Spot("Second");
    mBlock.SetupSpotLights(Group());
    // mHash keeps its old value until this call; gathering the lights alone is not relied on to
    // refresh it.
    mBlock.ComputeHash();
    EXPECT_NE(mBlock.mHash, hash);
}

// The renderer's answer the lights need: which handle type holds a texture.
class TextureTypeRender : public RenderSeam {
public:
    MetaClassDescription* GetZ6TextureHandleDescription() override
    {
        return GetMetaClassDescription<Handle<Z6Texture>>();
    }
};

// Spot lights whose keys know the texture handle type (installed before the
// module files are written), with the device's two white textures in place.
class SpotTextureTest : public SpotLightBlockTest {
protected:
    void SetUp() override
    {
        SpotLightBlockTest::SetUp();
        // Both pointers are kept so that TearDown can restore them.
        mpSavedWhite = EffectStaticTextures::Get().mpWhite;
        mpSavedSpotWhite = RenderDevice::State().mSpotLightWhiteTexture;
        EffectStaticTextures::Get().mpWhite = &mWhite;
        mTestDevice.State().mSpotLightWhiteTexture = &mSpotWhite;
    }
    void TearDown() override
    {
        // Must happen before the fixture goes, as the shared pointers would otherwise be left
        // aimed at its destroyed members.
        EffectStaticTextures::Get().mpWhite = mpSavedWhite;
        mTestDevice.State().mSpotLightWhiteTexture = mpSavedSpotWhite;
        SpotLightBlockTest::TearDown();
    }

    // A texture in the cache, so that a handle of its name loads.
    Handle<Z6Texture> AddTexture(const char* name) { return texture_test::AddCachedTexture(Cache(), name); }

    // The textures the block binds to the four spot maps and the mask.
    std::vector<Z6Texture*> Bound()
    {
        // A new effect for each call, so textures bound for an earlier case cannot show up in this
        // one.
        RecordingEffect effect;
        mBlock.Apply(effect, Z6EffectParameters(), nullptr);
        // An id that Apply did not bind adds a null, so the list has five places whatever
        // happened.
        std::vector<Z6Texture*> bound;
        for (int id : {eShaderParam_sSpotLight1Map, eShaderParam_sSpotLight2Map, eShaderParam_sSpotLight3Map,
                       eShaderParam_sSpotLight4Map, eShaderParam_sSpotMaskTexture})
            bound.push_back(effect.mTextures[id]);
        return bound;
    }

    TextureTypeRender mRender;
    // As a member it is in place before SetUp runs. It takes the address of mRender, which
    // therefore has to be declared first.
    ScopedSeam<RenderSeam> mInstallRender{&mRender};
    // Two separate objects, so a test can tell whether a spot map or the mask got the right white.
    Z6Texture mWhite;
    Z6Texture mSpotWhite;
    Z6Texture* mpSavedWhite = nullptr;
    Z6Texture* mpSavedSpotWhite = nullptr;
};

TEST_F(SpotTextureTest, TheModuleFileHoldsAnEmptyTextureHandle)
{
    PropertySet* module = ModuleFile(AgentModules::eLight).GetObject();
    ASSERT_NE(module, nullptr);
    const Symbol key("Light Spot Texture");
    EXPECT_EQ(module->GetKeyMetaClassDescription(key), GetMetaClassDescription<Handle<Z6Texture>>());
    // The value comes back untyped; the cast rests on the key holding a texture handle, which the
    // check above covers.
    auto* handle = static_cast<HandleBase*>(module->GetBlindKeyValue(key, false));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetHandleObjectInfo(), nullptr);

    LightInstance& spot = Spot("Spot");
    EXPECT_EQ(spot.mhSpotTexture.GetHandleObjectInfo(), nullptr);
    // A spot light without a texture is still taken. Its entry stays null here, and white is
    // chosen only when the block is applied.
    ASSERT_TRUE(mBlock.SetupSpotLights(Group()));
    EXPECT_EQ(mBlock.spotTextures[0], nullptr);
}

TEST_F(SpotTextureTest, EachSpotBindsItsOwnTextureOrWhite)
{
    const Handle<Z6Texture> beam = AddTexture("beam.d3dtx");
    const Handle<Z6Texture> glow = AddTexture("glow.d3dtx");
    LightInstance& first = Spot("First");
    LightInstance& second = Spot("Second", LightType::eSpotLightMultiply);
    // The second light keeps its texture through all cases, so a change to the first must not
    // spill into its place.
    SetKey(*second.GetAgent(), "Light Spot Texture", glow);
    // Moves the clock on after the textures are made, so the last-use check at the end can pass
    // only if the handle is marked again by later use.
    ObjCacheMgr::SetCurrentFrame(ObjCacheMgr::GetCurrentFrame() + 7);

    struct Case {
        const char* mName;
        Handle<Z6Texture> mFirst;
        Z6Texture* mBound;
    };
    const Case cases[] = {
        {"loaded", beam, beam.GetObject()},
        {"missing file", Handle<Z6Texture>("gone.d3dtx"), &mWhite},
        {"empty", Handle<Z6Texture>(), &mWhite},
    };
    for (const Case& c : cases) {
        SetKey(*first.GetAgent(), "Light Spot Texture", c.mFirst);
        ASSERT_TRUE(mBlock.SetupSpotLights(Group())) << c.mName;
        ASSERT_EQ(mBlock.spotCount, 2) << c.mName;
        // In order: the first light's case, the second light's glow, white for the two places
        // without a light, and the separate white for the mask.
        EXPECT_EQ(Bound(), (std::vector<Z6Texture*>{c.mBound, glow.GetObject(), &mWhite, &mWhite, &mSpotWhite}))
            << c.mName;
    }
    // A bound texture samples clamped, and its handle counts as used this frame.
    EXPECT_EQ(glow->mSamplerState.GetSamplerState(Z6SamplerStateBlock::eSSAddressU), 1u);
    EXPECT_EQ(glow->mSamplerState.GetSamplerState(Z6SamplerStateBlock::eSSAddressV), 1u);
    EXPECT_EQ(uint32_t(glow.GetHandleObjectInfo()->mLastUseFrame), ObjCacheMgr::GetCurrentFrame());
}

TEST_F(SpotTextureTest, AValueOfAnotherTypeIsRefusedAndTheTextureKept)
{
    const Handle<Z6Texture> beam = AddTexture("beam.d3dtx");
    LightInstance& spot = Spot("Spot");
    Agent& agent = *spot.GetAgent();
    SetKey(agent, "Light Spot Texture", beam);
    // Setting the proper texture comes before this, so the lines counted below belong to the three
    // refused values alone.
    mCapture.Clear();
    SetKey(agent, "Light Spot Texture", String("glow.d3dtx"));
    // A handle too, but to another resource class, so being a handle is not enough to be accepted.
    SetKey(agent, "Light Spot Texture", Handle<PropertySet>("glow.prop"));
    SetKey(agent, "Light Spot Texture", 2.0f);
    const std::vector<velmora_test::ConsoleLine> lines = mCapture.Lines();
    // Stops the test on a wrong count, which also keeps lines[0] below within range.
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines)
        EXPECT_NE(line.text.find("Light \"Spot\": \"Light Spot Texture\" takes a texture, not a "), std::string::npos)
            << line.text;
    EXPECT_NE(lines[0].text.find("String"), std::string::npos) << lines[0].text;
    // A refused value leaves the earlier one in force, both in the light and in what the block
    // gathers next.
    EXPECT_EQ(spot.mhSpotTexture, beam);
    ASSERT_TRUE(mBlock.SetupSpotLights(Group()));
    EXPECT_EQ(mBlock.spotTextures[0], beam.GetObject());
}

} // namespace
