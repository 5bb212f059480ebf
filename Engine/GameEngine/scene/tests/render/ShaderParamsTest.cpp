/*
 * Checks what ShaderParams answers when nothing is overridden, and how overrides in a derived
 * provider show through the rest of its interface. Providers are used through a base pointer or
 * reference, so the answers depend on virtual dispatch. Some getters are second names for others,
 * and the last test checks that they follow an override of the slot they stand for.
 */
#include <gtest/gtest.h>

#include <memory>

#include "scene/render/ShaderParams.h"

namespace {

// Stands for a texture object; never dereferenced.
Z6Texture* FakeTexture()
{
    // A static keeps one address for the whole run, so separate calls return equal, non-null
    // pointers that tests can compare.
    static int sStorage;
    return reinterpret_cast<Z6Texture*>(&sStorage);
}

// Leaves HasLightMap alone, so a true answer from it can only come from asking GetLightMap.
class LightMapOnly : public ShaderParams {
public:
    Z6Texture* GetLightMap() override { return FakeTexture(); }
};

} // namespace

TEST(ShaderParamsTest, ProviderThatOverridesNothingGivesTheDefaults)
{
    std::unique_ptr<ShaderParams> p(new ShaderParams);
    const Color black(0, 0, 0, 1), white(1, 1, 1, 1);
    EXPECT_EQ(p->GetBumpHeight(), 0.0f);
    EXPECT_EQ(p->GetDetailBumpHeight(), 0.0f);
    EXPECT_EQ(p->GetEccentricity(), 0.0f);
    EXPECT_EQ(p->GetSpecularColor(), black);
    EXPECT_EQ(p->GetAmbientColor(), black);
    EXPECT_FALSE(p->IsSelfIlluminated());
    EXPECT_FALSE(p->HasLightMap());
    EXPECT_EQ(p->GetAlphaMode(), 0);
    EXPECT_EQ(p->GetReflectivity(), 0.0f);
    EXPECT_EQ(p->GetOnesVector(), Vector3(1, 1, 1));
    EXPECT_EQ(p->GetZeroVector(), Vector3(0, 0, 0));
    EXPECT_EQ(p->GetWhiteColor(), white);
    EXPECT_EQ(p->GetMatrixA(), nullptr);
    EXPECT_EQ(p->GetMatrixB(), nullptr);
    EXPECT_EQ(p->GetMatrixC(), nullptr);
    EXPECT_FALSE(p->IsToonSphericalNormals());
    // Starts with text in it, to show that the getter clears the string and does not merely leave
    // it untouched.
    String bone("left over");
    p->GetToonSphericalNormalBoneName(bone);
    EXPECT_EQ(bone, String());
    EXPECT_EQ(p->GetToonSphericalNormalVector(), Vector3(0, 0, 0));
    EXPECT_EQ(p->GetBoundingSphereCenter(), Vector3(0, 0, 0));
    EXPECT_EQ(p->GetBoundingSphereRadius(), 0.0f);
    EXPECT_EQ(p->GetLightingGroup(), Symbol());
    // Shadows are on by default, at full intensity, unlike the many effects here that default to
    // off or zero.
    EXPECT_EQ(p->GetReceiveShadowIntensity(), 1.0f);
    EXPECT_TRUE(p->GetReceiveShadows());
    EXPECT_EQ(p->GetToonOutlineColor(), white);
    EXPECT_EQ(p->GetToonMaterialColor(), white);
    EXPECT_EQ(p->GetToonOutlineSize(), 1.0f);
    EXPECT_EQ(p->GetToonOffset(), Vector2(0, 0));
    EXPECT_EQ(p->GetToonMaxZConstOutlineSize(), 0.0f);
    EXPECT_EQ(p->GetToonMinZConstOutlineSize(), 0.0f);
    EXPECT_FALSE(p->IsToonRendering());
    EXPECT_EQ(p->GetSubsurfaceScatteringRadius(), 0.0f);
    EXPECT_FALSE(p->NeedSWSkinning());
    EXPECT_FALSE(p->NeedComputeOutline());
    EXPECT_FALSE(p->NeedRenderOutline());
    EXPECT_EQ(p->GetGlowIntensity(), 0.0f);
    EXPECT_FALSE(p->IsBumpAsNormalMap());
    EXPECT_EQ(p->GetSpecularOnAlpha(), 0.0f);
    using Getter = Z6Texture* (ShaderParams::*)();
    // Calls through a pointer to member still dispatch virtually. A getter can join this list only
    // if it has the same signature, without parameters and returning a texture.
    for (Getter get : {&ShaderParams::GetBumpMap, &ShaderParams::GetLightMap, &ShaderParams::GetOutlineDiscontinuityMap,
                       &ShaderParams::GetEnvMap, &ShaderParams::GetSpecularColorMap, &ShaderParams::GetAmbientMap,
                       &ShaderParams::GetDiffuseMap, &ShaderParams::GetToonLightQuantized,
                       &ShaderParams::GetSubsurfaceScatteringMap})
        EXPECT_EQ((p.get()->*get)(), nullptr);
}

TEST(ShaderParamsTest, OverridingOnlyTheLightMapChangesHasLightMap)
{
    std::unique_ptr<ShaderParams> p(new LightMapOnly);
    EXPECT_TRUE(p->HasLightMap());
    EXPECT_EQ(p->GetLightMap(), FakeTexture());
    EXPECT_EQ(p->GetDiffuseMap(), nullptr);
}

namespace {

// The values differ from the defaults, so an answer that ignores the override is noticed.
// GetMatrixB is left out on purpose of the comparison below, where it must stay null.
class SlotOverrides : public ShaderParams {
public:
    Vector3 GetOnesVector() override { return Vector3(2, 2, 2); }
    // Points into the object itself, so the result is valid only while the provider lives. The
    // tests compare the address and never read the matrix.
    const Matrix4* GetMatrixA() override { return &mProjection; }
    const Matrix4* GetMatrixC() override { return &mWorld; }
    bool IsToonSphericalNormals() override { return true; }
    Vector3 GetToonSphericalNormalVector() override { return Vector3(0, 0, 9); }
    Z6Texture* GetToonLightQuantized() override { return FakeTexture(); }
    Matrix4 mProjection;
    Matrix4 mWorld;
};

} // namespace

TEST(ShaderParamsTest, TheRenderersNamesAnswerWhatTheSlotsAnswer)
{
    std::unique_ptr<ShaderParams> base(new ShaderParams);
    // The plain base comes first, to show that the second names give the same defaults as the
    // slots.
    EXPECT_EQ(base->GetVectorParamA(), Vector3(1, 1, 1));
    EXPECT_EQ(base->GetVectorParamB(), Vector3(0, 0, 0));
    EXPECT_EQ(base->GetColorParam(), Color(1, 1, 1, 1));
    EXPECT_EQ(base->GetProjectionMatrix(), nullptr);
    EXPECT_EQ(base->GetToonLightQuantizedMap(), nullptr);

    SlotOverrides overrides;
    ShaderParams& p = overrides;
    EXPECT_EQ(p.GetVectorParamA(), Vector3(2, 2, 2));
    EXPECT_EQ(p.GetProjectionMatrix(), &overrides.mProjection);
    // Only the slots for A and C are overridden. A null here shows that the view matrix is tied to
    // B and not mixed up with its neighbours.
    EXPECT_EQ(p.GetViewMatrix(), nullptr);
    EXPECT_EQ(p.GetWorldMatrix(), &overrides.mWorld);
    EXPECT_TRUE(p.HasToonSphericalNormals());
    EXPECT_EQ(p.GetVectorParamC(), Vector3(0, 0, 9));
    EXPECT_EQ(p.GetToonLightQuantizedMap(), FakeTexture());
}
