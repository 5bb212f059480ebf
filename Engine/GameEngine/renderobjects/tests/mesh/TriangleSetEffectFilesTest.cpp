// Every effect binary the triangle-set effect selection can ask for is among
// the files the build made from Engine/Effects. The selection itself names
// them: it runs, at every effect quality level, for every material a
// triangle set can have (each map there or not, reflective or not,
// subsurface scattering, an outline), with each main effect and alpha mode,
// on static, skinned and rigidly skinned meshes, with soft shadows off and on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>

#include "render/device/RenderDevice.h"
#include "render/effects/types/EffectTypes.h"
#include "render/tests/effects/EffectManagerDouble.h"
#include "render/tests/textures/CachedTexture.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/tests/mesh/MeshTestSupport.h"

namespace {

using TriangleSet = D3DMesh::TriangleSet;

class TriangleSetEffectFilesTest : public mesh_test::MeshTest {
protected:
    void TearDown() override
    {
        RenderDevice::SetSoftShadows(false);
        EXPECT_TRUE(ForceQualityLevel(0));
        MeshTest::TearDown();
    }
};

// What a material has, one bit each.
enum Material : uint32_t {
    kEnvMap = 1u << 0,
    kReflective = 1u << 1,
    kBumpMap = 1u << 2,
    kLightMap = 1u << 3,
    kSpecularMap = 1u << 4,
    kDetailMap = 1u << 5,
    kDetailBumpMap = 1u << 6,
    kSubsurface = 1u << 7,
    kOutline = 1u << 8,
    kMaterialCount = 1u << 9,
};

// The main effect and alpha mode, in four looks that between them reach
// every effect type of every slot.
void SetLook(TriangleSet& set, int look)
{
    set.mAlphaMode = look; // normal, alpha, alpha with alpha test, alpha test
    switch (look) {
    case 1: set.mbToonRendering = true; break;
    case 2:
        set.mbToonRendering = true;
        set.mToonNumShades = 6; // the texture's shades
        set.mToonEnvLighting = true;
        break;
    case 3: set.mUVGenMode = 1; break; // screen-space coordinates
    default: break;
    }
}

TEST_F(TriangleSetEffectFilesTest, EveryBinaryTheSelectionAsksForIsShipped)
{
    const Handle<Z6Texture> map = texture_test::AddCachedTexture(*mpCache, "map.d3dtx");
    EffectManagerDouble manager;
    std::set<std::string> asked;
    for (int level = 0; level < kEffectQualityLevelCount; ++level) {
        ASSERT_TRUE(ForceQualityLevel(level));
        for (bool soft : {false, true}) {
            RenderDevice::SetSoftShadows(soft);
            for (int skinning = 0; skinning < 3; ++skinning) {
                D3DMesh mesh;
                mesh.mbDeformable = skinning != 0;
                mesh.mFlags.Set(D3DMesh::eFlagRigidSkinning, skinning == 2);
                mesh.mEffectQualityLevel = level;
                for (uint32_t material = 0; material < kMaterialCount; ++material)
                    for (int look = 0; look < 4; ++look) {
                        TriangleSet set;
                        const auto give = [&](Material what, Handle<Z6Texture>& handle) {
                            if (material & what)
                                handle = map;
                        };
                        give(kEnvMap, set.mhEnvMap);
                        give(kBumpMap, set.mhBumpMap);
                        give(kLightMap, set.mhLightMap);
                        give(kSpecularMap, set.mhSpecularColorMap);
                        give(kDetailMap, set.mhDetailMap);
                        give(kDetailBumpMap, set.mhDetailBumpMap);
                        set.mfReflectivity = material & kReflective ? 0.5f : 0.0f;
                        set.mSubsurfaceScateringRadius = material & kSubsurface ? 1.0f : 0.0f;
                        set.mToonOutlineSize = material & kOutline ? 3.0f : 0.0f;
                        SetLook(set, look);
                        mesh.SelectTriangleSetEffects(set);
                    }
                asked.insert(manager.mLoaded.begin(), manager.mLoaded.end());
                manager.mLoaded.clear();
            }
        }
    }
    // The lit mesh alone is asked for 68, 62, 62 and 27 feature sets at the four levels.
    EXPECT_GT(asked.size(), 219u);
    int missing = 0;
    for (const std::string& name : asked)
        if (::access((std::string(VELMORA_EFFECTS_DIR) + "/" + name).c_str(), R_OK) != 0 && missing++ < 10)
            ADD_FAILURE() << name << " is asked for and not shipped";
    EXPECT_EQ(missing, 0) << "of " << asked.size();
}

} // namespace
