/*
 * Exercises Z6EffectTexturesInterface, the block of textures and UV settings that Apply writes
 * into an effect. The tests fill the block through its setters or straight through its fields,
 * then check its pointers, hash and rows, or call Apply and read back what RecordingEffect stored.
 * Fallback textures come from the shared EffectStaticTextures object, so the fixture installs its
 * own black and white ones before each test and resets the object afterwards. Textures are told
 * apart by address, not by content.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/params/EffectStaticTextures.h"
#include "render/effects/params/MovieTextureSource.h"
#include "render/effects/params/Z6EffectTexturesInterface.h"
#include "render/tests/effects/params/RecordingEffect.h"
#include "render/textures/Z6Texture.h"
#include "scene/render/ShaderParams.h"

namespace {

class TexturesBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        EffectStaticTextures::Get().mpBlack = &mBlack;
        EffectStaticTextures::Get().mpWhite = &mWhite;
    }
    // Runs after the locals of the test body are gone, so the reset also drops pointers such as
    // the toon ramps set below, which would otherwise dangle into the next test.
    void TearDown() override { EffectStaticTextures::Get() = EffectStaticTextures(); }

    Z6Texture mBlack;
    Z6Texture mWhite;
    RecordingEffect mEffect;
};

class TwoPlaneMovie : public MovieTextureSource {
public:
    bool HasFrame() const override { return true; }
    // Only plane 0 has a texture; other plane numbers give null.
    Z6Texture* GetPlaneTexture(int plane) override { return plane == 0 ? &mPlane : nullptr; }
    Z6Texture mPlane;
};

TEST_F(TexturesBlock, TexturesWithoutDeviceTextureTakeTheirDefaults)
{
    Z6Texture unloaded; // no device texture
    Z6EffectTexturesInterface block;
    // A texture object without a device texture counts the same as null: both make the setter
    // store a default.
    block.SetDiffuseMap(&unloaded);
    block.SetSpecularMap(nullptr);
    block.SetSubsurfaceMap(&unloaded);
    block.SetNormalMap(nullptr);
    block.SetLightMap(nullptr);
    // The default depends on the slot: black for diffuse, normal and light map, white for specular
    // and subsurface.
    EXPECT_EQ(block.mpDiffuseMap, &mBlack);
    EXPECT_EQ(block.mpSpecularMap, &mWhite);
    EXPECT_EQ(block.mpSubsurfaceMap, &mWhite);
    EXPECT_EQ(block.mpNormalMap, &mBlack);
    EXPECT_EQ(block.mpLightMap, &mBlack);

    TwoPlaneMovie movie;
    // Through the setters, movie and diffuse map exclude each other. Setting the movie leaves the
    // diffuse pointer null rather than black, and setting a diffuse map, even null, removes the
    // movie.
    block.SetMovie(&movie);
    EXPECT_EQ(block.mpDiffuseMap, nullptr);
    block.SetDiffuseMap(nullptr);
    EXPECT_EQ(block.mpMovie, nullptr);
}

TEST_F(TexturesBlock, HashUsesSerialsAndTheRowsOfItsMode)
{
    Z6Texture first;
    Z6Texture second;
    EXPECT_NE(first.GetSerial(), second.GetSerial());
    // A copy takes a serial of its own, so it is never mistaken for its source.
    Z6Texture copy(first);
    EXPECT_NE(copy.GetSerial(), first.GetSerial());

    Z6EffectTexturesInterface a;
    Z6EffectTexturesInterface b;
    // Written directly because SetDiffuseMap would swap these textures, which have no device
    // texture, for the same black default and make the two hashes equal.
    a.mpDiffuseMap = &first;
    b.mpDiffuseMap = &second;
    a.ComputeHash();
    b.ComputeHash();
    EXPECT_NE(a.mHash, b.mHash);
    // The hash is stored in the block, so each change of a field is followed by ComputeHash before
    // mHash is compared.
    b.mpDiffuseMap = &first;
    b.ComputeHash();
    EXPECT_EQ(a.mHash, b.mHash);

    // Screen-space mode hashes its anchor, not the transform rows.
    b.SetScreenSpaceUV(nullptr, nullptr, 1.5f, 0.25f, Vector3(1.0f, 2.0f, 3.0f), false);
    b.ComputeHash();
    const uint32_t screen = b.mHash;
    b.mTextureRows[0][0] = 9.0f;
    b.ComputeHash();
    EXPECT_EQ(b.mHash, screen);
    b.mScaling = 0.5f;
    b.ComputeHash();
    EXPECT_NE(b.mHash, screen);
    EXPECT_EQ(b.mFlags, 0u);
}

TEST_F(TexturesBlock, TextureTransformRows)
{
    struct Case {
        Vector2 mMove, mScale, mScaleOrigin, mShear, mShearOrigin;
        float mRotation;
        Vector2 mRotationOrigin;
    };
    // The cases are identity, scale with move, a quarter turn about the centre, and everything
    // together. For the point (1, 0) the second gives x = 0.5 * 2 + 0.5 + 0.25 = 1.75 and y = -0.5
    // * 3 + 0.5 - 0.5 = -1.5; the third turns it to (1, 1).
    const Case cases[] = {
        {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, {0.0f, 0.0f}},
        {{0.25f, -0.5f}, {2.0f, 3.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, {0.0f, 0.0f}},
        {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 90.0f, {0.5f, 0.5f}},
        {{0.1f, 0.2f}, {1.5f, 0.5f}, {0.2f, 0.4f}, {0.3f, -0.2f}, {0.5f, 0.25f}, 30.0f, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        Z6EffectTexturesInterface block;
        // Starts in another mode so that the switch made by SetTextureTransform shows.
        block.mUVMode = Z6EffectTexturesInterface::eUVScreenSpace;
        block.SetTextureTransform(false, c.mMove, c.mScale, c.mScaleOrigin, c.mShear, c.mShearOrigin, c.mRotation,
                                  c.mRotationOrigin);
        EXPECT_EQ(block.mUVMode, Z6EffectTexturesInterface::eUVTextureTransform);
        // Each step applied to a point in turn, as the rows must do at once.
        for (const Vector2 p : {Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(0.3f, 0.7f)}) {
            // The order is scale, shear, rotate, move, each of the first three about its own
            // origin; another order would give other rows.
            double x = (p.x - c.mScaleOrigin.x) * c.mScale.x + c.mScaleOrigin.x;
            double y = (p.y - c.mScaleOrigin.y) * c.mScale.y + c.mScaleOrigin.y;
            // Both shear lines read the scaled x and y, not each other's result. In the last case
            // the point (0, 0) scales to (-0.1, 0.2) and shears to (-0.115, 0.32).
            const double sx = x + y * c.mShear.x - c.mShearOrigin.y * c.mShear.x;
            const double sy = x * c.mShear.y + y - c.mShearOrigin.x * c.mShear.y;
            const double angle = c.mRotation * 3.14159265358979323846 / 180.0;
            const double rx = sx - c.mRotationOrigin.x;
            const double ry = sy - c.mRotationOrigin.y;
            x = rx * std::cos(angle) - ry * std::sin(angle) + c.mRotationOrigin.x + c.mMove.x;
            y = rx * std::sin(angle) + ry * std::cos(angle) + c.mRotationOrigin.y + c.mMove.y;
            const float* r0 = block.mTextureRows[0];
            const float* r1 = block.mTextureRows[1];
            // Row 0 holds the 2x2 part, with the factors of p.x in its first half and those of p.y
            // in its second; the first half of row 1 is the offset. The tolerance covers float
            // rows against a double reference.
            EXPECT_NEAR(p.x * r0[0] + p.y * r0[2] + r1[0], x, 1e-5);
            EXPECT_NEAR(p.x * r0[1] + p.y * r0[3] + r1[1], y, 1e-5);
        }
    }

    // The 2/1 form leaves rows 0 and the mode alone and fills row 1's second half.
    Z6EffectTexturesInterface block;
    block.mUVMode = Z6EffectTexturesInterface::eUVScreenSpace;
    // This second transform keeps its offset in row 1's second half and its 2x2 part in row 2, so
    // both transforms fit side by side. Rows 0 and 1 otherwise show the block's starting identity.
    block.SetTextureTransform(true, {0.5f, 0.25f}, {2.0f, 2.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f,
                              {0.0f, 0.0f});
    EXPECT_EQ(block.mUVMode, Z6EffectTexturesInterface::eUVScreenSpace);
    EXPECT_EQ(std::vector<float>(block.mTextureRows[0], block.mTextureRows[0] + 4),
              (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(std::vector<float>(block.mTextureRows[1], block.mTextureRows[1] + 4),
              (std::vector<float>{0.0f, 0.0f, 0.5f, 0.25f}));
    EXPECT_EQ(std::vector<float>(block.mTextureRows[2], block.mTextureRows[2] + 4),
              (std::vector<float>{2.0f, 0.0f, 0.0f, 2.0f}));
}

TEST_F(TexturesBlock, ApplyBindsWhatThePassUsesAndAlwaysTheSize)
{
    Z6Texture diffuse;
    diffuse.mWidth = 64;
    diffuse.mHeight = 32;
    Z6EffectTexturesInterface block;
    block.mpDiffuseMap = &diffuse;
    block.SetLightmapTransform({0.1f, 0.2f}, {0.5f, 0.75f});

    // With no parameters nothing is bound, yet size and light map matrix are still written. The
    // size is zero although the block holds a 64 by 32 diffuse map, because the pass does not use
    // that map.
    block.Apply(mEffect, Z6EffectParameters(), nullptr);
    EXPECT_TRUE(mEffect.mTextures.empty());
    EXPECT_EQ(mEffect.Get(eShaderParam_sTextureSize0), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(mEffect.Get(eShaderParam_sLightmapMatrix), (std::vector<float>{0.1f, 0.2f, 0.5f, 0.75f}));

    Z6EffectParameters parameters;
    parameters.Add(eShaderParam_sDiffuseMap);
    parameters.Add(eShaderParam_sOutlineDiscontinuityMap);
    parameters.Add(eShaderParam_sCartoonLightingMap);
    TwoPlaneMovie movie;
    // Set through the field, since SetMovie would clear the diffuse map this test also needs.
    block.mpMovie = &movie;
    block.Apply(mEffect, parameters, nullptr);
    EXPECT_EQ(mEffect.mTextures[eShaderParam_sDiffuseMap], &diffuse);
    // No outline map of its own: the diffuse map stands in.
    EXPECT_EQ(mEffect.mTextures[eShaderParam_sOutlineDiscontinuityMap], &diffuse);
    // A map slot left null is skipped even if the pass asks for it. Uses count because indexing
    // the map would insert an entry.
    EXPECT_EQ(mEffect.mTextures.count(eShaderParam_sCartoonLightingMap), 0u);
    // The movie plane is bound although the parameters do not list it.
    EXPECT_EQ(mEffect.mTextures[eShaderParam_sMovieTex0], &movie.mPlane);
    EXPECT_EQ(mEffect.Get(eShaderParam_sTextureSize0), (std::vector<float>{64.0f, 32.0f, 0.0f, 0.0f}));
}

TEST_F(TexturesBlock, ScreenSpaceUVWithoutCameraOrAnchor)
{
    Z6EffectTexturesInterface block;
    block.SetScreenSpaceUV(nullptr, nullptr, 2.0f, 0.25f, Vector3(0.5f, 0.5f, 0.0f), false);
    EXPECT_EQ(block.mAnchorW, 1.0f);
    block.Apply(mEffect, Z6EffectParameters(), nullptr);
    // Identity matrices: the anchor's clip position is itself with w = 1.
    EXPECT_EQ(mEffect.Get(eShaderParam_sScreenSpaceUVDepthScaling)[0], 1.0f);
    // The anchor's x and y are both 0.5, but the second component is half the first: 0.1875
    // against 0.375. Both are exact in binary, so comparing floats for equality works here.
    EXPECT_EQ(mEffect.Get(eShaderParam_sScreenSpaceUVTranslation),
              (std::vector<float>{0.5f * 0.75f, 0.25f * 0.75f, 0.0f, 0.0f}));
    EXPECT_EQ(mEffect.Get(eShaderParam_sTextureMatrix0), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    // Screen-space mode writes the first texture matrix as all ones and leaves this one unset.
    EXPECT_FALSE(mEffect.Has(eShaderParam_sTextureMatrix2));
}

class ToonMaterial : public ShaderParams {
public:
    bool IsToonRendering() override { return true; }
    Z6Texture* GetToonLightQuantized() override { return &mQuantized; }
    Z6Texture mQuantized;
};

TEST_F(TexturesBlock, ToonRampsByShadeCount)
{
    Z6Texture ramps[6];
    for (int i = 0; i < 6; ++i)
        EffectStaticTextures::Get().mpToonRamps[i] = &ramps[i];
    ToonMaterial material;
    Z6EffectTexturesInterface block;
    // Shade counts 1 and 2 pick the ramp of that index, 9 falls back to ramp 3, and 6 takes the
    // material's own quantized texture, whose U addressing must then be clamp. A missing ramp
    // gives white.
    block.SetToonTextures(material, 1);
    EXPECT_EQ(block.mpCartoonLightingMap, &ramps[1]);
    block.SetToonTextures(material, 9);
    EXPECT_EQ(block.mpCartoonLightingMap, &ramps[3]);
    block.SetToonTextures(material, 6);
    EXPECT_EQ(block.mpCartoonLightingMap, &material.mQuantized);
    EXPECT_EQ(material.mQuantized.mSamplerState.GetSamplerState(Z6SamplerStateBlock::eSSAddressU),
              uint32_t(Z6SamplerStateBlock::eSSClamp));
    EffectStaticTextures::Get().mpToonRamps[2] = nullptr;
    block.SetToonTextures(material, 2);
    EXPECT_EQ(block.mpCartoonLightingMap, &mWhite);
}

} // namespace
