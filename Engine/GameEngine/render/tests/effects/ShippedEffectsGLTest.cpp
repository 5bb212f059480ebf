// The effects the project builds from Engine/Effects with velmora-fxc, loaded
// by the effect manager from the sample game's data and drawn on the headless
// OpenGL device.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "Platform/os/PosixFileSystem.h"
#include "render/buffers/Z6IndexBuffer.h"
#include "render/buffers/Z6VertexArray.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryDataGlsl.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/effects/parameters/ShaderParameterGroups.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"
#include "render/instances/RenderInstDrawEntry.h"
#include "render/instances/RenderInstParameterBlock.h"
#include "render/instances/Z6RenderInst.h"
#include "render/tests/effects/ShippedEffectsGLFixture.h"
#include "render/textures/Z6Texture.h"
#include "resource/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"
#include "support/GLImageTest.h"

namespace {

using effect_test::AsList;
using effect_test::DrawValues;
using effect_test::KeptVariances;
using effect_test::MakeTexture;
using effect_test::Matrix;
using effect_test::Mesh;
using effect_test::Multiply;
using effect_test::ReferencePath;
using effect_test::ShippedEffectsGLTest;

TEST_F(ShippedEffectsGLTest, TheFilesHoldTheirVariantsAndInterfaces)
{
    // Every variance bit the lit mesh source handles: all its type honours but the one never asked for.
    constexpr uint32_t kLit = 0x1F001F & ~kEffectVarianceNeverAsked;
    struct Case {
        int mType;
        uint32_t mFeatures;
        int mQuality;
        uint32_t mHandled;
        uint32_t mInterface; // parameter groups of the variant without variance, 0: not checked
    } cases[] = {
        {eEffect_Text, 0, 0, 0,
         1u << eParameterGroupMatrices | 1u << eParameterGroupMaterial | 1u << eParameterGroupTextures},
        {eEffect_Text, 0, 3, 0,
         1u << eParameterGroupMatrices | 1u << eParameterGroupMaterial | 1u << eParameterGroupTextures},
        {eEffect_FX_Simple, 0, 0, 0, 1u << eParameterGroupScreenSpace},
        {eEffect_Movie, 0, 1, 0, 1u << eParameterGroupMatrices | 1u << eParameterGroupTextures},
        {eEffect_NormalMap3Lights, 0, 0, kLit,
         1u << eParameterGroupMatrices | 1u << eParameterGroupMaterial | 1u << eParameterGroupTextures |
             1u << eParameterGroupLights},
        {eEffect_NormalMap3Lights, eEffectFeature_SKN, 2, kLit, 0},
        {eEffect_NormalMap3Lights, eEffectFeature_BMP, 3, kLit, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetEffectTypeInfo(c.mType)->mName + std::string(" level ") + std::to_string(c.mQuality));
        Z6EffectBinary* binary = Binary(c.mType, c.mFeatures, c.mQuality);
        ASSERT_NE(binary, nullptr);
        EXPECT_EQ(binary->mEffectType, c.mType);
        EXPECT_EQ(binary->mEffectFeatures, c.mFeatures);
        EXPECT_EQ(binary->mEffectTechnique, c.mQuality);
        std::set<uint32_t> variances;
        for (Z6EffectBinaryData* data = binary->GetVariants().GetHead(); data;
             data = LinkedList<Z6EffectBinaryData, 0>::Next(data)) {
            auto* variant = dynamic_cast<const Z6EffectBinaryDataGlsl*>(data);
            ASSERT_NE(variant, nullptr);
            EXPECT_TRUE(variances.insert(variant->mVariance).second) << std::hex << variant->mVariance;
            ASSERT_EQ(variant->mPasses.GetSize(), 1);
            const Z6EffectBinaryDataCg::Pass& pass = variant->mPasses[0];
            EXPECT_EQ(pass.mNeededInterface, GroupsUsed(pass.mParameters));
            EXPECT_TRUE(variant->mParameters == pass.mParameters);
            EXPECT_NE(pass.mVertexDecl.mStreamFlags & (1u << eSlotPosition), 0u);
            if (variant->mVariance == 0 && c.mInterface) {
                EXPECT_EQ(pass.mNeededInterface, c.mInterface);
            }
        }
        EXPECT_EQ(variances, KeptVariances(c.mType, c.mQuality, c.mFeatures, c.mHandled));
    }
    // Fog reaches the lit mesh through its own colour: no fixed-function fallback.
    Z6EffectBinary* lit = Binary(eEffect_NormalMap3Lights, 0, 0);
    ASSERT_NE(lit, nullptr);
    for (Z6EffectBinaryData* data = lit->GetVariants().GetHead(); data;
         data = LinkedList<Z6EffectBinaryData, 0>::Next(data)) {
        if (data->mVariance & eEffectVariance_FOG) {
            EXPECT_TRUE(static_cast<const Z6EffectBinaryDataCg*>(data)->mPasses[0].mParameters.Contains(
                eShaderParam_sFogColor));
        }
    }
}

TEST_F(ShippedEffectsGLTest, QualitySelectionTakesTheLevelItStartsAt)
{
    // What device creation asks for on this machine's caps, and the other starts.
    const int expected[][2] = {{9, 0}, {7, 0}, {5, 1}, {4, 2}, {3, 3}};
    for (const auto& [requested, level] : expected) {
        EXPECT_EQ(RenderDevice::SetCurQualityLevel(requested), level) << requested;
        EXPECT_EQ(GetEffectQualityLevel(), level) << requested;
    }
    RenderDevice::SetCurQualityLevel(9);
}

// Each conditional section of every source on the device: for every shipped
// file, the variant without variance and the largest set validation keeps,
// and for the richest feature set of each level each variance bit on its own
// (as validation keeps it).
TEST_F(ShippedEffectsGLTest, EveryShippedProgramCompilesOnTheDevice)
{
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(VELMORA_EFFECTS_DIR)) {
        while (dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name.size() > 6 && name.substr(name.size() - 6) == ".z6fxb")
                names.push_back(name);
        }
        ::closedir(folder);
    }
    ASSERT_FALSE(names.empty());
    int made = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        mHandles.emplace_back(String(name.c_str()));
        Z6EffectBinary* binary = mHandles.back().GetObject();
        ASSERT_NE(binary, nullptr);
        const uint32_t allowed = GetEffectTypeInfo(binary->mEffectType)->mAllowedVariance & ~kEffectVarianceNeverAsked;
        // The kept set with the most bits stands for every bit at once.
        uint32_t most = 0;
        for (uint32_t kept :
             KeptVariances(binary->mEffectType, binary->mEffectTechnique, binary->mEffectFeatures, allowed))
            if (std::popcount(kept) > std::popcount(most))
                most = kept;
        std::vector<uint32_t> requests = {0, most};
        // Each bit on its own only with the richest feature set the level keeps: the
        // variance sections are the same in every binary of a source.
        uint32_t richest = GetEffectTypeInfo(binary->mEffectType)->mAllowedFeatures, none = 0;
        ValidateEffectFeatures(binary->mEffectType, binary->mEffectTechnique, richest, none);
        for (uint32_t bit = 1; bit && binary->mEffectFeatures == richest; bit <<= 1)
            if (allowed & bit)
                requests.push_back(bit | (bit == eEffectVariance_VNDL ? uint32_t(eEffectVariance_VNSH) : 0u) |
                                   (bit == eEffectVariance_VNSL ? uint32_t(eEffectVariance_VNSSH) : 0u));
        for (uint32_t variance : requests) {
            Z6Effect* effect = binary->GetEffect(variance);
            ASSERT_NE(effect, nullptr) << std::hex << variance;
            EXPECT_TRUE(effect->IsValid()) << std::hex << variance;
            ++made;
        }
        binary->ReleaseDeviceObjects();
        mHandles.pop_back();
    }
    EXPECT_GT(made, 0);
}

TEST_F(ShippedEffectsGLTest, BytecodeVariantsMakeNoEffectOnTheDevice)
{
    velmora_test::ConsoleCapture capture;
    Z6EffectBinary binary;
    binary.mEffectType = eEffect_Text;
    Z6EffectBinaryDataHlsl_D3D variant;
    variant.mPasses.AddDefault();
    EXPECT_EQ(variant.CreateEffect(binary), nullptr);
    EXPECT_EQ(capture.Lines(),
              (std::vector<velmora_test::ConsoleLine>{
                  {0, "Render", "In Effect Text, variant 00000000 holds shader bytecode this device does not run"}}));
}

TEST_F(ShippedEffectsGLTest, FullScreenPassDrawsATexturedQuad)
{
    Z6EffectBinary* binary = Binary(eEffect_FX_Simple, 0, 0);
    ASSERT_NE(binary, nullptr);
    Z6Effect* effect = binary->GetEffect(0);
    ASSERT_TRUE(effect && effect->IsValid());
    // A 4 x 4 texture of colours, point-sampled over the 32 x 32 screen.
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | ((i & 3) * 85u) << 16 | ((i >> 2) * 85u) << 8 | (i & 1 ? 0xC0u : 0x40u);
    Z6Texture texture;
    ASSERT_TRUE(MakeTexture(texture, 4, 4, texels));
    Mesh quad;
    ASSERT_TRUE(quad.MakeScreenQuad());
    DrawValues values;
    values.Set(eShaderParam_sRenderTargetMap, {}, &texture);
    Z6RenderInst instance;
    instance.mState = Z6RenderStateBlock::MakeDefault();
    quad.Fill(instance);
    values.File(instance);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    Draw(*effect, instance);
    EXPECT_TRUE(MatchesReference(ReferencePath("fx-simple-quad.png")));
    // Each texel covers 8 x 8 pixels exactly: the texel centres are probed.
    const Image image = ReadBack();
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(velmora_test::PixelAt(image.GetLevel(0), (i & 3) * 8 + 4, (i >> 2) * 8 + 4), texels[i]) << i;
}

// Three glyphs from a glyph texture made here ("V", "M", "L" on 5 x 7 cells,
// coverage in alpha), as the text object lays out quads: one per glyph,
// tinted by the material colour, blended over the background.
TEST_F(ShippedEffectsGLTest, TextDrawsGlyphQuadsFromItsGlyphTexture)
{
    Z6EffectBinary* binary = Binary(eEffect_Text, 0, 0);
    ASSERT_NE(binary, nullptr);
    Z6Effect* effect = binary->GetEffect(0);
    ASSERT_TRUE(effect && effect->IsValid());
    static const char* kGlyphs[7] = {
        "X...X X...X X....", "X...X XX.XX X....", "X...X X.X.X X....", "X...X X...X X....",
        ".X.X. X...X X....", ".X.X. X...X X....", "..X.. X...X XXXXX",
    };
    constexpr int kWidth = 18, kHeight = 7;
    std::vector<uint32_t> texels(kWidth * kHeight, 0x00FFFFFFu);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 17; ++x)
            if (kGlyphs[y][x] == 'X')
                texels[size_t(y * kWidth + x)] = 0xFFFFFFFFu;
    Z6Texture glyphs;
    ASSERT_TRUE(MakeTexture(glyphs, kWidth, kHeight, texels));
    // Glyph i: cell 6i..6i+5 of the texture, on screen 10 pixels wide from x = 1 + 10i, rows 8 to 22.
    std::vector<float> positions, uvs;
    std::vector<uint16_t> indices;
    for (int i = 0; i < 3; ++i) {
        const float x0 = -1 + (1 + 10 * i) / 16.0f, x1 = x0 + 10 / 16.0f, y0 = 1 - 8 / 16.0f, y1 = y0 - 14 / 16.0f;
        const float u0 = 6.0f * float(i) / kWidth, u1 = (6.0f * float(i) + 5) / kWidth;
        positions.insert(positions.end(), {x0, y0, 0.5f, x1, y0, 0.5f, x0, y1, 0.5f, x1, y1, 0.5f});
        uvs.insert(uvs.end(), {u0, 0, u1, 0, u0, 1, u1, 1});
        const uint16_t b = uint16_t(4 * i);
        indices.insert(indices.end(),
                       {b, uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3), uint16_t(b + 1)});
    }
    Mesh text;
    ASSERT_TRUE(text.Make(positions, {}, uvs, {}, indices));
    DrawValues values;
    values.Set(eShaderParam_sWorldViewProjectionMatrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    values.Set(eShaderParam_sDiffuseMap, {}, &glyphs);
    values.Set(eShaderParam_sMaterialDiffuseColor, {1.0f, 0.8f, 0.25f, 1.0f});
    Z6RenderInst instance;
    instance.mState = Z6RenderStateBlock::MakeDefault();
    text.Fill(instance);
    values.File(instance);
    instance.mState.SetBlendMode(RenderDevice::kBlendAlpha, false);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF303040, 1.0f, 0);
    Draw(*effect, instance);
    EXPECT_TRUE(MatchesReference(ReferencePath("text-glyphs.png")));
}

// A cube turned towards the camera, lit per pixel by one point light in
// slot 0 (diffuse and specular, no harmonic terms) over a dim ambient.
TEST_F(ShippedEffectsGLTest, LitCubeWithOneLight)
{
    constexpr uint32_t kOneLight = eEffectVariance_VNSH | eEffectVariance_VNSSH;
    Z6EffectBinary* binary = Binary(eEffect_NormalMap3Lights, 0, 0);
    ASSERT_NE(binary, nullptr);
    Z6Effect* effect = binary->GetEffect(kOneLight);
    ASSERT_TRUE(effect && effect->IsValid());
    effect_test::CubeScene scene;
    ASSERT_TRUE(scene.Make());
    Z6Texture white;
    ASSERT_TRUE(MakeTexture(white, 1, 1, {0xFFFFFFFFu}));
    DrawValues values;
    scene.SetLightAndCamera(values);
    values.Set(eShaderParam_sMaterialDiffuseColor, {0.9f, 0.3f, 0.25f, 1});
    values.Set(eShaderParam_sDiffuseMap, {}, &white);
    Z6RenderInst instance;
    scene.Fill(instance, values);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    Draw(*effect, instance);
    EXPECT_TRUE(MatchesReference(ReferencePath("lit-cube.png"), {6, 4}));
}

} // namespace
