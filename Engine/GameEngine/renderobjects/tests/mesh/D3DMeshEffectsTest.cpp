/*
 * Checks which effects a mesh picks for the slots of a triangle set and which feature bits it
 * stores in the set. The tests fill in material fields, call SelectTriangleSetEffects, and compare
 * the effect type cut from each slot's binary name, or the feature bits, with a table. An effect
 * manager double takes the loads, and textures put into the test cache make the map handles
 * resolve. The last two tests reach the selection by other ways: RefreshEffects, which depends on
 * the quality level the mesh has recorded, and the loading of a whole mesh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/device/RenderDevice.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/tests/effects/EffectManagerDouble.h"
#include "render/tests/textures/CachedTexture.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/tests/mesh/MeshTestSupport.h"

namespace {

using mesh_test::MeshTest;
using TriangleSet = D3DMesh::TriangleSet;

class D3DMeshEffectsTest : public MeshTest {
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        // The expected values below hold for quality level 0. A fatal failure in SetUp keeps the
        // test body from running, so another level shows up here rather than as many wrong names.
        ASSERT_EQ(GetEffectQualityLevel(), 0);
    }

    // Adds the texture to the cache first, so that the handle resolves; a handle made from a name
    // alone stays without an object.
    Handle<Z6Texture> LoadedTexture(const char* name) { return texture_test::AddCachedTexture(*mpCache, name); }

    // The effect type named by a slot's binary ("" when the slot is empty).
    static std::string TypeOf(const TriangleSet& set, int slot)
    {
        const std::string name(set.mhEffects[slot].GetObjectName());
        // Cuts at the first underscore: "NormalMap3Lights_Q4.z6fxb" gives "NormalMap3Lights".
        // Without an underscore find returns npos and the whole name is kept, so an empty name
        // stays empty.
        return name.substr(0, name.find('_'));
    }

    // Part of the fixture, so it exists before SetUp runs and lasts through the test; its mLoaded
    // list lets a test see whether a call loaded anything.
    EffectManagerDouble mManager;
    D3DMesh mMesh;
};

TEST_F(D3DMeshEffectsTest, EverySlotTakesItsPassEffect)
{
    TriangleSet set;
    set.mAlphaMode = 0;
    mMesh.SelectTriangleSetEffects(set);
    // Indexed by slot number. The size comes from kNumEffectSlots, so a slot added there needs a
    // name in this list, or its entry would be a null pointer. A plain set leaves slots 1 and 2
    // empty, and slots 3, 7, 8, 14, 16 and 18 share the main effect.
    const char* const expected[TriangleSet::kNumEffectSlots] = {"ScenePreZ",
                                                                "",
                                                                "",
                                                                "NormalMap3Lights",
                                                                "SceneVelocity",
                                                                "SceneVelocityAlpha",
                                                                "SceneSortedAlpha",
                                                                "NormalMap3Lights",
                                                                "NormalMap3Lights",
                                                                "SceneSpotLight",
                                                                "SceneShadowMap",
                                                                "SceneShadowBuffer",
                                                                "SceneShadowBufferHQ",
                                                                "ScenePreZ",
                                                                "NormalMap3Lights",
                                                                "SceneShadowBufferAlpha",
                                                                "NormalMap3Lights",
                                                                "SceneGlow",
                                                                "NormalMap3Lights",
                                                                "Scene2DShadow",
                                                                "SceneNormal",
                                                                "SceneDepth",
                                                                "SceneDepthVisibility",
                                                                "SceneFlatColor",
                                                                "SceneEnvLighting",
                                                                "SceneFlatColorNoAlpha",
                                                                "SceneFlatColorClearAlpha"};
    for (int slot = 0; slot < TriangleSet::kNumEffectSlots; ++slot)
        EXPECT_EQ(TypeOf(set, slot), expected[slot]) << slot;
    // The main binary carries the set's features (the outline only, by default).
    EXPECT_EQ(set.mEffectFeatures, uint32_t(eEffectFeature_OUT));
    // The full name is compared here, because TypeOf drops the part after the underscore that
    // tells the variants of one effect apart.
    EXPECT_EQ(std::string(set.mhEffects[3].GetObjectName()), "NormalMap3Lights_Q4.z6fxb");
}

TEST_F(D3DMeshEffectsTest, AlphaModesChooseThePreZAndGlowEffects)
{
    struct Case {
        int32_t mAlphaMode;
        const char* mPreZ;
        const char* mGlow;
    };
    // The two choices are independent: modes 2, 3 and 4 take the alpha-tested pre-Z effect, while
    // only 1 and 3 change the glow. Mode 3 changes both, and modes 5 and 9 end up with the same
    // pair as mode 0.
    const Case cases[] = {
        {0, "ScenePreZ", "SceneGlow"},          {1, "ScenePreZ", "SceneGlowAlphaBlend"},
        {2, "ScenePreZAlphaTest", "SceneGlow"}, {3, "ScenePreZAlphaTest", "SceneGlowAlphaTest"},
        {4, "ScenePreZAlphaTest", "SceneGlow"}, {5, "ScenePreZ", "SceneGlow"},
        {9, "ScenePreZ", "SceneGlow"},
    };
    for (const Case& c : cases) {
        TriangleSet set;
        set.mAlphaMode = c.mAlphaMode;
        mMesh.SelectTriangleSetEffects(set);
        EXPECT_EQ(TypeOf(set, 0), c.mPreZ) << c.mAlphaMode;
        // Slot 13 must follow slot 0, as both hold the pre-Z effect.
        EXPECT_EQ(TypeOf(set, 13), c.mPreZ) << c.mAlphaMode;
        EXPECT_EQ(TypeOf(set, 17), c.mGlow) << c.mAlphaMode;
    }
}

TEST_F(D3DMeshEffectsTest, TheSoftShadowSwitchChoosesTheSoftShadowEffects)
{
    // The switch is static state of RenderDevice, not of the mesh. It is turned off again right
    // after the selection; left on, it would change slots 10 and 11 for later tests in the same
    // process.
    RenderDevice::SetSoftShadows(true);
    TriangleSet set;
    mMesh.SelectTriangleSetEffects(set);
    RenderDevice::SetSoftShadows(false);
    EXPECT_EQ(TypeOf(set, 10), "SceneSoftShadowMap");
    EXPECT_EQ(TypeOf(set, 11), "SceneSoftShadowBuffer");
}

TEST_F(D3DMeshEffectsTest, SkinningDropsTheLightMapUnlessTheMeshIsRigid)
{
    struct Case {
        bool mDeformable;
        bool mRigid;
        bool mLightMapLoads;
        uint32_t mFeatures; // besides the outline
        bool mKeepsLightMap;
    };
    // Skinning and the light map exclude each other: a deformable mesh gets SKN and loses LGT. A
    // rigid mesh keeps its light map and gets no SKN even when it is deformable. In the last case
    // the handle has a name but no texture behind it, which counts as having no light map.
    const Case cases[] = {
        {false, false, true, eEffectFeature_LGT, true},
        {true, false, true, eEffectFeature_SKN, false},
        {true, true, true, eEffectFeature_LGT, true},
        {false, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mDeformable << c.mRigid << c.mLightMapLoads);
        // Deformable and rigid belong to the mesh and not to the set, so each case needs a mesh of
        // its own instead of the fixture's.
        D3DMesh mesh;
        mesh.mbDeformable = c.mDeformable;
        mesh.mFlags.Set(D3DMesh::eFlagRigidSkinning, c.mRigid);
        TriangleSet set;
        set.mhLightMap = c.mLightMapLoads ? LoadedTexture("light.d3dtx") : Handle<Z6Texture>("gone.d3dtx");
        // Starts at a valid index, so that the -1 expected for a dropped light map can only come
        // from the selection.
        set.mLightMapTextureIndex = 0;
        mesh.SelectTriangleSetEffects(set);
        EXPECT_EQ(set.mEffectFeatures, c.mFeatures | eEffectFeature_OUT);
        // The handle and the index must go together; an index left behind would still point at a
        // light map the set no longer uses.
        EXPECT_EQ(set.mhLightMap.GetHandleObjectInfo() != nullptr, c.mKeepsLightMap);
        EXPECT_EQ(set.mLightMapTextureIndex, c.mKeepsLightMap ? 0 : -1);
    }
}

TEST_F(D3DMeshEffectsTest, MaterialMapsSetTheirFeatures)
{
    // The flags say which maps the set gets. mFeatures is the whole expected value, outline bit
    // included, unlike in the skinning test above.
    struct Case {
        const char* mName;
        bool mBump, mLight, mDetail, mDetailBump, mEnv, mSpec;
        float mReflectivity;
        float mSSSRadius;
        float mOutline;
        uint32_t mFeatures;
    };
    const uint32_t BMP = eEffectFeature_BMP, DTL = eEffectFeature_DTL, DBMP = eEffectFeature_DBMP,
                   SSS = eEffectFeature_SSS, ENV = eEffectFeature_ENV, SCM = eEffectFeature_SCM,
                   LGT = eEffectFeature_LGT, OUT = eEffectFeature_OUT;
    // Some features depend on others. DBMP needs a bump map, and SSS needs a bump map and no light
    // map. When SSS is on, DBMP is dropped although both bump maps are there: the third case has
    // bump, detail and detail bump, yet expects BMP, SSS and DTL. The environment and specular
    // maps count only with a reflectivity above 0.01, so 0.01 gives neither and 0.02 gives both.
    const Case cases[] = {
        {"bump, detail and detail bump", true, false, true, true, false, false, 0.0f, 0.0f, 3.0f,
         BMP | DTL | DBMP | OUT},
        {"detail bump needs bump", false, false, true, true, false, false, 0.0f, 0.0f, 3.0f, DTL | OUT},
        {"subsurface with bump, no light", true, false, true, true, false, false, 0.0f, 0.5f, 0.0f, BMP | SSS | DTL},
        {"subsurface needs no light map", true, true, false, false, false, false, 0.0f, 0.5f, 0.0f, BMP | LGT},
        {"subsurface needs bump", false, false, false, false, false, false, 0.0f, 0.5f, 0.0f, 0},
        {"a hundredth is not reflective", false, false, false, false, true, true, 0.01f, 0.0f, 0.0f, 0},
        {"reflective env and specular", false, false, false, false, true, true, 0.02f, 0.0f, 0.0f, ENV | SCM},
        {"no outline", false, false, false, false, false, false, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // A new set for each case, since the selection writes its results into the set.
        TriangleSet set;
        if (c.mBump)
            set.mhBumpMap = LoadedTexture("bump.d3dtx");
        if (c.mLight)
            set.mhLightMap = LoadedTexture("light.d3dtx");
        if (c.mDetail)
            set.mhDetailMap = LoadedTexture("detail.d3dtx");
        if (c.mDetailBump)
            set.mhDetailBumpMap = LoadedTexture("detailbump.d3dtx");
        if (c.mEnv)
            set.mhEnvMap = LoadedTexture("env.d3dtx");
        if (c.mSpec)
            set.mhSpecularColorMap = LoadedTexture("specular.d3dtx");
        set.mfReflectivity = c.mReflectivity;
        set.mSubsurfaceScateringRadius = c.mSSSRadius;
        // Set in every case because a default set already has an outline, which would add OUT to
        // the expected bits.
        set.mToonOutlineSize = c.mOutline;
        mMesh.SelectTriangleSetEffects(set);
        EXPECT_EQ(set.mEffectFeatures, c.mFeatures) << c.mName;
    }
}

TEST_F(D3DMeshEffectsTest, ToonAndScreenSpaceUVChooseTheMainEffect)
{
    struct Case {
        bool mToonTexture;
        bool mToonFlag;
        int32_t mShades;
        bool mEnvLighting;
        int32_t mUVGenMode;
        const char* mMain;
    };
    // Toon rendering comes first: with the toon flag on, UV mode 1 still gives NPRendering, and
    // only without toon does it give FXScreenSpaceUV. The Env variant needs both environment
    // lighting and 6 shades; 5 shades with the lighting, or 6 without it, stay at NPRendering.
    const Case cases[] = {
        {false, false, 3, false, 0, "NormalMap3Lights"}, {false, false, 3, false, 1, "FXScreenSpaceUV"},
        {true, false, 3, false, 0, "NPRendering"},       {false, true, 3, false, 1, "NPRendering"},
        {true, false, 6, true, 0, "NPRenderingEnv"},     {true, false, 6, false, 0, "NPRendering"},
        {true, false, 5, true, 0, "NPRendering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mToonTexture << c.mToonFlag << c.mShades << c.mEnvLighting
                                        << c.mUVGenMode);
        TriangleSet set;
        if (c.mToonTexture)
            set.mhToonLightQuantized = LoadedTexture("toon.d3dtx");
        set.mbToonRendering = c.mToonFlag;
        set.mToonNumShades = c.mShades;
        set.mToonEnvLighting = c.mEnvLighting;
        set.mUVGenMode = c.mUVGenMode;
        mMesh.SelectTriangleSetEffects(set);
        // The selection also writes the flag back: a toon texture that resolves turns it on even
        // if it was off before.
        EXPECT_EQ(set.mbToonRendering, c.mToonTexture || c.mToonFlag);
        // These are the slots that share the main effect, so they have to change together.
        for (int slot : {3, 7, 8, 14, 16, 18})
            EXPECT_EQ(TypeOf(set, slot), c.mMain) << slot;
    }
}

TEST_F(D3DMeshEffectsTest, RefreshChoosesAgainOnlyWhenTheQualityLevelChanged)
{
    mMesh.mTriangleSets.Add(TriangleSet());
    // The reference points into the mesh's array and stays good because no further set is added.
    TriangleSet& set = mMesh.mTriangleSets[0];
    set.mhBumpMap = LoadedTexture("bump.d3dtx");
    // A bump map and a radius without a light map turn subsurface on, and that is what fills slot
    // 1, empty for a plain set. The slot therefore shows whether the quality level was taken into
    // account.
    set.mSubsurfaceScateringRadius = 1.0f;
    // What a load does: the quality level is still "none".
    mMesh.SelectTriangleSetEffects(set);
    EXPECT_EQ(TypeOf(set, 1), "");
    EXPECT_EQ(mMesh.mEffectQualityLevel, D3DMesh::kNoQualityLevel);

    // The recorded level "none" differs from the current 0, so this call stores 0 and selects
    // again, now filling slot 1.
    mMesh.RefreshEffects();
    EXPECT_EQ(mMesh.mEffectQualityLevel, 0);
    EXPECT_EQ(TypeOf(set, 1), "DynamicLightMap");
    const size_t loads = mManager.mLoaded.size();
    mMesh.RefreshEffects();
    // With the level unchanged, the second refresh must not ask the manager for a single effect.
    EXPECT_EQ(mManager.mLoaded.size(), loads);
}

TEST_F(D3DMeshEffectsTest, AMeshLoadChoosesTheEffectsOfItsSets)
{
    // Writes the cube out and reads it back, so that the effects checked are those chosen by the
    // binary load.
    auto cube = ReadPayload(PayloadOf(*FromText(mesh_test::SeedText("cube.txt"), "cube.d3dmesh")));
    ASSERT_TRUE(cube) << mCapture.Text();
    // Without this a mesh with no sets would pass, as the loop below would check nothing.
    ASSERT_GT(cube->mTriangleSets.GetSize(), 0);
    // Nine letters are the length of "ScenePreZ", so the alpha-tested variant passes too, whatever
    // alpha mode the cube's sets have.
    for (const TriangleSet& set : cube->mTriangleSets)
        EXPECT_EQ(TypeOf(set, 0).substr(0, 9), "ScenePreZ");
}

} // namespace
