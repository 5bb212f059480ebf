/*
 * Drives the HLSL effect object against a recording device and checks the calls it makes, with no
 * pixels read back. The tests fill variants by hand, build effects from them and run passes:
 * BeginPass, writes through parameter blocks or setters, EndPass, and End after the last pass.
 * Programs and parameter locations have to be in the variant before the effect is built. What
 * reached the device is read from its trace, which is cleared just before the step being measured.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "Platform/gfx/GfxShader.h"
#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/recording/RecordingAdapter.h"
#include "render/instances/RenderInstParameterBlock.h"
#include "render/instances/Z6RenderInst.h"
#include "render/tests/effects/HlslEffectTestSupport.h"

namespace {

using effect_test::AddLocation;
using effect_test::FirstConstant;
using effect_test::HlslEffectTest;
using effect_test::SetProgram;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A parameter block that writes fixed floats and counts its applications.
class WritingBlock : public RenderInstParameterBlock {
public:
    // mHash belongs to the base class, so it is set in the body. The effect compares it to decide
    // whether a block can be skipped.
    WritingBlock(uint32_t hash, std::vector<std::pair<int, float>> writes) : mWrites(std::move(writes))
    {
        mHash = hash;
    }
    // SetFloat spreads the value over the four components of one register, so {kMatrix, 2.0f}
    // shows up as 2 2 2 2 and leaves the matrix's other three registers alone.
    void Apply(Z6Effect& effect, const Z6EffectParameters&, const RenderInstParameterBlock* previous) const override
    {
        ++mApplied;
        mpPrevious = previous;
        for (auto [id, value] : mWrites)
            effect.SetFloat(id, value);
    }
    std::vector<std::pair<int, float>> mWrites;
    // Mutable because Apply is const. The count tells which of two blocks with equal hashes really
    // ran.
    mutable int mApplied = 0;
    // The predecessor handed to the latest Apply, null when the slot had none yet in the pass.
    mutable const RenderInstParameterBlock* mpPrevious = nullptr;
};

// Ids are looked up by group and type, so the tests hold no fixed numbers for them. A negative id
// would mean that none was found.
const int kMatrix = FirstConstant(eParameterGroupMatrices, eShaderFloat4x4);
const int kMatrixVector = FirstConstant(eParameterGroupMatrices, eShaderFloat4);
const int kMaterialVector = FirstConstant(eParameterGroupMaterial, eShaderFloat4);
// Handing in kMaterialVector asks for a different id of the same kind. Initialisation follows the
// order of these lines, so this one has to stay below kMaterialVector.
const int kMaterialVector2 = FirstConstant(eParameterGroupMaterial, eShaderFloat4, kMaterialVector);

TEST_F(HlslEffectTest, PassesTakeLocationsAndGroupRanges)
{
    ASSERT_GE(kMatrix, 0);
    ASSERT_GE(kMatrixVector, 0);
    ASSERT_GE(kMaterialVector2, 0);
    auto variant = MakeVariant();
    Z6EffectBinaryDataCg::Pass& pass = variant->mPasses[0];
    pass.mVertexDecl.mStreamFlags = 0x5;
    AddLocation(pass.mVertexParameters, kMatrix, 4);        // registers 4-7
    AddLocation(pass.mVertexParameters, kMatrixVector, 12); // register 12
    AddLocation(pass.mVertexParameters, kMaterialVector, 20);
    AddLocation(pass.mFragmentParameters, kMaterialVector2, 3);
    AddLocation(pass.mFragmentParameters, eShaderParam_sDiffuseMap, 2);
    // Bits 0 and 2, the matrices and the material group.
    pass.mNeededInterface = 0x5;

    Z6HlslEffect_D3D* effect = Make(*variant);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsValid());
    ASSERT_EQ(effect->GetPassCount(), 1);
    const Z6HlslEffect_D3D::Pass& made = effect->GetPasses()[0];
    EXPECT_EQ(made.mStreamFlags, 0x5u);
    EXPECT_EQ(made.mVertexLocations[kMatrix], 4);
    // The matrix is placed for the vertex program only; -1 marks a parameter the pixel program has
    // no location for.
    EXPECT_EQ(made.mPixelLocations[kMatrix], -1);
    EXPECT_EQ(made.mPixelLocations[eShaderParam_sDiffuseMap], 2);
    EXPECT_EQ(made.mVertexRanges[eParameterGroupMatrices].mFirst, 4);
    // The range runs from the first to the last register in use, gaps included: 4 to 7 and 12 give
    // 4 to 12, nine registers.
    EXPECT_EQ(made.mVertexRanges[eParameterGroupMatrices].mCount, 9);
    EXPECT_EQ(made.mVertexRanges[eParameterGroupMaterial].mFirst, 20);
    EXPECT_EQ(made.mVertexRanges[eParameterGroupMaterial].mCount, 1);
    // The two register files keep separate ranges for a group: material starts at 20 for vertices
    // and at 3 for pixels.
    EXPECT_EQ(made.mPixelRanges[eParameterGroupMaterial].mFirst, 3);
    EXPECT_EQ(made.mPixelRanges[eParameterGroupMaterial].mCount, 1);
    // A texture's stage is no constant register.
    EXPECT_EQ(made.mPixelRanges[eParameterGroupTextures].mCount, 0);
    EXPECT_EQ(made.mNeededGroups, 0x5u);
    EXPECT_FALSE(made.mbFixedFunctionFog);
}

// Shader models against the device's level: a refused one fails the whole
// effect with the compile line, and its shaders are released.
TEST_F(HlslEffectTest, ShaderLevelsDecideWhichModelsAreMade)
{
    // The device's levels, the models of the second pass, and whether the effect should come out
    // valid.
    struct Case {
        int vertexLevel, pixelLevel;
        int vsMajor, vsMinor, psMajor, psMinor;
        bool made;
    };
    // The vertex and pixel sides are tested apart: at 2/2 a 3.0 model on either side is enough to
    // refuse the effect. At level 1 pixel model 1.2 passes and 1.4 does not, so the minor version
    // counts too.
    const Case cases[] = {
        {3, 3, 3, 0, 3, 0, true},  {2, 2, 2, 0, 2, 0, true},  {2, 2, 3, 0, 2, 0, false},
        {2, 2, 2, 0, 3, 0, false}, {1, 1, 1, 1, 1, 2, true},  {1, 1, 2, 0, 1, 2, false},
        {1, 1, 1, 1, 1, 4, false}, {0, 0, 1, 1, 1, 2, false}, {1, 1, 1, 1, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "levels " << c.vertexLevel << "/" << c.pixelLevel << " vs " << c.vsMajor
                                        << "." << c.vsMinor << " ps " << c.psMajor << "." << c.psMinor);
        // Set ahead of Make, because the levels decide while the shaders are being created.
        mTestDevice.State().mVertexShaderLevel = c.vertexLevel;
        mTestDevice.State().mPixelShaderLevel = c.pixelLevel;
        // The first pass (model 1.1) is made at every level above 0; the second decides.
        auto variant = MakeVariant(0, 2);
        SetProgram(variant->mPasses[0].mVertexProgram, true, 1, 1);
        SetProgram(variant->mPasses[0].mFragmentProgram, false, 1, 1);
        SetProgram(variant->mPasses[1].mVertexProgram, true, c.vsMajor, c.vsMinor);
        SetProgram(variant->mPasses[1].mFragmentProgram, false, c.psMajor, c.psMinor);
        // Empties the captured log so that the text checked below belongs to this case alone.
        mCapture.Clear();
        Z6HlslEffect_D3D* effect = Make(*variant);
        ASSERT_NE(effect, nullptr);
        if (c.made) {
            EXPECT_TRUE(effect->IsValid());
            EXPECT_EQ(effect->GetPassCount(), 2);
            EXPECT_EQ(mCapture.Text(), "");
        } else {
            EXPECT_FALSE(effect->IsValid());
            // Zero rather than one: the first pass goes too, even where its own shaders could be
            // made.
            EXPECT_EQ(effect->GetPassCount(), 0);
            EXPECT_THAT(mCapture.Text(), HasSubstr("Shader compile failed\n"));
        }
        // The fixture holds what Make returns. Once its list is cleared, effect must not be used
        // again and no shader may stay alive on the device.
        mEffects.clear();
        EXPECT_EQ(mDevice->GetLiveResourceCount(), 0u);
    }
}

// Being valid and being drawable are separate: without a pixel shader IsValid is false, yet the
// pass is kept and binds its vertex shader.
TEST_F(HlslEffectTest, APassWithoutAPixelShaderIsNotValidButDraws)
{
    auto variant = MakeVariant();
    // Zero bytes make the program missing, which is reported with a line of its own and not as a
    // failed compile.
    variant->mPasses[0].mFragmentProgram.SetData(0, nullptr);
    Z6HlslEffect_D3D* effect = Make(*variant);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(mCapture.Text(), "No pixel shader\n");
    EXPECT_FALSE(effect->IsValid());
    ASSERT_EQ(effect->GetPassCount(), 1);
    effect->BeginPass(0);
    EXPECT_NE(mDevice->GetBoundVertexShader(), nullptr);
    EXPECT_EQ(mDevice->GetBoundPixelShader(), nullptr);
    effect->EndPass();
    effect->End();
    // End, not the fixture, has to take the vertex shader off the device.
    EXPECT_EQ(mDevice->GetBoundVertexShader(), nullptr);
}

TEST_F(HlslEffectTest, OutOfRangeIndicesMakeAnInvalidEffect)
{
    auto variant = MakeVariant();
    // The matrix would take registers 510 to 513. The location is refused while the effect is
    // built, so no shader is left alive.
    AddLocation(variant->mPasses[0].mVertexParameters, kMatrix, 510); // four registers from 510
    Z6HlslEffect_D3D* effect = Make(*variant);
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->IsValid());
    EXPECT_EQ(effect->GetPassCount(), 0);
    EXPECT_THAT(mCapture.Text(), HasSubstr("Shader compile failed\n"));
    EXPECT_EQ(mDevice->GetLiveResourceCount(), 0u);
    // Nothing to draw with: parameter writes and passes do nothing.
    effect->BeginPass(0);
    // The values do not matter; the write has to return false because there is no pass to take it.
    const float m[16] = {};
    EXPECT_FALSE(effect->SetMatrix(kMatrix, m));
}

TEST_F(HlslEffectTest, ADeviceWithoutTheBytecodeMakesNoEffect)
{
    RecordingAdapter adapter;
    // Only the GLSL bit is set, so the bytecode in the variant has no language to run under.
    adapter.mCaps.mShaderLanguages = 1u << eShaderGlsl;
    GfxPresentParams params;
    params.mBackBufferWidth = 64;
    params.mBackBufferHeight = 64;
    params.mbWindowed = true;
    RecordingDevice* glslOnly = nullptr;
    ASSERT_EQ(RecordingDevice::Create(adapter, 0, params, &glslOnly), eResultOk);
    // Puts the second device in place of the fixture's until the fixture's is lent again below.
    mTestDevice.Lend(glslOnly);
    auto variant = MakeVariant(0x20);
    EXPECT_EQ(variant->CreateEffect(mBinary), nullptr);
    // The variant id is printed as eight hex digits, 0x20 as 00000020.
    EXPECT_EQ(mCapture.Text(), "In Effect FX_Glow, variant 00000020 holds shader bytecode this device does not run\n");
    // The fixture's device goes back before the other is released, so that no released device
    // stays lent.
    mTestDevice.Lend(mDevice.Get());
    glslOnly->Release();
}

// Writes land in the shadow files; each group goes up as one range after its
// block ran, and a file whose group range is empty stays dirty for later.
TEST_F(HlslEffectTest, OneConstantUploadPerGroupRange)
{
    auto variant = MakeVariant();
    Z6EffectBinaryDataCg::Pass& pass = variant->mPasses[0];
    // The vector at 0 and the matrix at 4 to 7 make one range of eight registers. Registers 1 to 3
    // belong to no parameter and go up as the zeros they hold.
    AddLocation(pass.mVertexParameters, kMatrixVector, 0);
    AddLocation(pass.mVertexParameters, kMatrix, 4);
    AddLocation(pass.mFragmentParameters, kMaterialVector, 6);
    pass.mNeededInterface = 1u << eParameterGroupMatrices | 1u << eParameterGroupMaterial;
    Z6HlslEffect_D3D* effect = Make(*variant);
    ASSERT_TRUE(effect && effect->IsValid());

    effect->GetPassCount();
    effect->BeginPass(0);
    // Drops what BeginPass did, leaving only the calls of ApplyParameterBlocks.
    ClearTrace();
    // The matrices block also writes a material constant: the pixel file has
    // no matrices range, so that write waits for the material group.
    WritingBlock matrices(11, {{kMatrixVector, 1.0f}, {kMatrix, 2.0f}, {kMaterialVector, 3.0f}});
    // Writes nothing itself; the upload of its group still carries the 3 that the matrices block
    // left in the pixel file.
    WritingBlock material(22, {});
    const RenderInstParameterBlock* blocks[8] = {&matrices, nullptr, &material};
    EXPECT_TRUE(effect->ApplyParameterBlocks(blocks, pass.mParameters, pass.mNeededInterface));
    // Three writes come to two uploads, one for the vertex range of the matrices and one for the
    // pixel range of the material.
    EXPECT_THAT(
        Lines(eCallConstants),
        ElementsAre("SetVertexShaderConstantF(0, 1 1 1 1, 0 0 0 0, 0 0 0 0, 0 0 0 0, 2 2 2 2, 0 0 0 0, 0 0 0 0, "
                    "0 0 0 0)",
                    "SetPixelShaderConstantF(6, 3 3 3 3)"));
    effect->EndPass();
    effect->End();
}

// Within a pass a block whose hash equals the slot's last one is skipped,
// whichever object it is; the next pass applies it again, once.
TEST_F(HlslEffectTest, EqualHashesAreSkippedWithinAPass)
{
    auto variant = MakeVariant(0, 2);
    for (int i = 0; i < 2; ++i) {
        AddLocation(variant->mPasses[i].mFragmentParameters, kMaterialVector, 0);
        variant->mPasses[i].mNeededInterface = 1u << eParameterGroupMaterial;
    }
    Z6HlslEffect_D3D* effect = Make(*variant);
    ASSERT_TRUE(effect && effect->IsValid());
    // The first two share hash 7 but are separate objects, so their counters show which one the
    // effect ran.
    WritingBlock first(7, {{kMaterialVector, 1.0f}});
    WritingBlock equal(7, {{kMaterialVector, 1.0f}});
    WritingBlock other(8, {{kMaterialVector, 2.0f}});
    const RenderInstParameterBlock* a[8] = {nullptr, nullptr, &first};
    const RenderInstParameterBlock* b[8] = {nullptr, nullptr, &equal};
    const RenderInstParameterBlock* c[8] = {nullptr, nullptr, &other};
    // The first pass's set serves both passes, which are set up alike.
    const Z6EffectParameters& parameters = variant->mPasses[0].mParameters;
    const uint32_t needed = 1u << eParameterGroupMaterial;

    ClearTrace();
    effect->BeginPass(0);
    // The result is true when a block was applied and false when it was skipped.
    EXPECT_TRUE(effect->ApplyParameterBlocks(a, parameters, needed));
    EXPECT_FALSE(effect->ApplyParameterBlocks(b, parameters, needed));
    // Not needed by the pass: never applied.
    EXPECT_FALSE(effect->ApplyParameterBlocks(c, parameters, 1u << eParameterGroupMatrices));
    EXPECT_TRUE(effect->ApplyParameterBlocks(c, parameters, needed));
    // The predecessor is the last block applied, so the skipped equal block does not show up here.
    EXPECT_EQ(other.mpPrevious, &first);
    effect->EndPass();
    EXPECT_EQ(first.mApplied, 1);
    EXPECT_EQ(equal.mApplied, 0);
    // One upload each for first and other; a skipped block costs none.
    EXPECT_EQ(Lines(eCallConstants).size(), 2u);

    effect->BeginPass(1);
    EXPECT_TRUE(effect->ApplyParameterBlocks(b, parameters, needed));
    EXPECT_FALSE(effect->ApplyParameterBlocks(a, parameters, needed));
    effect->EndPass();
    effect->End();
    EXPECT_EQ(equal.mApplied, 1);
    // Null shows that the new pass began with an empty cache: other, applied last in the pass
    // before, is not carried over.
    EXPECT_EQ(equal.mpPrevious, nullptr);
    EXPECT_EQ(first.mApplied, 1);
}

// A block whose hash happens to be 0 is still applied at the start of a pass.
TEST_F(HlslEffectTest, AZeroHashIsAppliedAfterTheCacheEmpties)
{
    auto variant = MakeVariant();
    AddLocation(variant->mPasses[0].mVertexParameters, kMatrixVector, 0);
    Z6HlslEffect_D3D* effect = Make(*variant);
    // An empty slot must not be confused with one whose last hash was 0, or this block would be
    // skipped and its constant never sent.
    WritingBlock zero(0, {{kMatrixVector, 5.0f}});
    const RenderInstParameterBlock* blocks[8] = {&zero};
    effect->BeginPass(0);
    // The mask 1 is bit 0, the matrices group, which reads slot 0 of the array.
    EXPECT_TRUE(effect->ApplyParameterBlocks(blocks, variant->mPasses[0].mParameters, 1));
    EXPECT_EQ(zero.mApplied, 1);
    EXPECT_EQ(mDevice->GetVertexConstant(0)[0], 5.0f);
    effect->EndPass();
    effect->End();
}

// Adds two textures and a variant that samples through one pixel stage and one vertex stage. A
// test may still change the variant before it builds an effect from it.
class HlslEffectTextureTest : public HlslEffectTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the textures are created on its device.
        HlslEffectTest::SetUp();
        for (GfxRef<GfxTexture>& texture : mTextures)
            ASSERT_EQ(
                mDevice->CreateTexture(4, 4, 1, 0, eFormatA8R8G8B8, ePoolManaged, texture.ReleaseAndGetAddressOf()),
                eResultOk);
        mVariant = MakeVariant();
        // The diffuse map on pixel stage 2, the detail map on vertex stage 257.
        AddLocation(mVariant->mPasses[0].mFragmentParameters, eShaderParam_sDiffuseMap, 2);
        AddLocation(mVariant->mPasses[0].mVertexParameters, eShaderParam_sDetailMap, 257);
    }
    void TearDown() override
    {
        // The base is torn down while the textures are still held, and they are released after it.
        HlslEffectTest::TearDown();
        for (GfxRef<GfxTexture>& texture : mTextures)
            texture.Reset();
    }

    // Builds a sampler block in the engine's own values, which differ from the device's. In the
    // traces below address 1 stays 1, 0 becomes 3 and 2 becomes 4, and border 1 becomes
    // 0xFFFFFFFF.
    static Z6SamplerStateBlock Block(uint32_t u, uint32_t v, bool filtered, uint32_t border = 0)
    {
        Z6SamplerStateBlock block;
        block.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, u);
        block.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, v);
        block.SetSamplerState(Z6SamplerStateBlock::eSSFiltered, filtered ? 1 : 0);
        block.SetSamplerState(Z6SamplerStateBlock::eSSBorderColor, border);
        return block;
    }

    GfxRef<GfxTexture> mTextures[2];
    std::unique_ptr<Z6EffectBinaryDataHlsl_D3D> mVariant;
};

TEST_F(HlslEffectTextureTest, UnchangedTexturesAndSamplerStatesAreNotBoundAgain)
{
    Z6HlslEffect_D3D* effect = Make(*mVariant);
    ASSERT_TRUE(effect && effect->IsValid());
    // A filtered block takes its filters from this state, seen in the trace as 3 for min and 2 for
    // mip and mag. An unfiltered block gets 1 for all three instead.
    mTestDevice.State().mMinFilter = eFilterAnisotropic;
    mTestDevice.State().mMipFilter = eFilterLinear;
    mTestDevice.State().mMagFilter = eFilterLinear;
    const Z6SamplerStateBlock wrap = Block(1, 1, true);
    const Z6SamplerStateBlock point = Block(1, 1, false);
    GfxTexture* first = mTextures[0].Get();
    GfxTexture* second = mTextures[1].Get();
    const std::string firstLabel = RecordingDevice::LabelOf(first);
    const std::string secondLabel = RecordingDevice::LabelOf(second);

    effect->BeginPass(0);
    ClearTrace();
    // A new device: every sampler state of the stage is set.
    EXPECT_TRUE(effect->SetDeviceTexture(eShaderParam_sDiffuseMap, first, wrap));
    // TakeLines also empties the trace, so each check sees only the calls made since the one
    // before.
    EXPECT_THAT(mDevice->GetTrace().TakeLines(),
                ElementsAre("SetTexture(2, " + firstLabel + ")", "SetSamplerState(2, AddressU, 1)",
                            "SetSamplerState(2, AddressV, 1)", "SetSamplerState(2, BorderColor, 0x00000000)",
                            "SetSamplerState(2, MinFilter, 3)", "SetSamplerState(2, MipFilter, 2)",
                            "SetSamplerState(2, MagFilter, 2)"));
    // Still true although nothing is sent: the result says that the pass uses the parameter, not
    // that the device was called.
    EXPECT_TRUE(effect->SetDeviceTexture(eShaderParam_sDiffuseMap, first, wrap));
    EXPECT_TRUE(mDevice->GetTrace().TakeLines().empty());
    // Another texture with the same sampling: only the texture.
    effect->SetDeviceTexture(eShaderParam_sDiffuseMap, second, wrap);
    EXPECT_THAT(mDevice->GetTrace().TakeLines(), ElementsAre("SetTexture(2, " + secondLabel + ")"));
    // Filtering off: point on all three filters; on again: all three again.
    effect->SetDeviceTexture(eShaderParam_sDiffuseMap, first, point);
    // Only the fields that changed go out; the addresses and the border are the same in both
    // blocks.
    EXPECT_THAT(mDevice->GetTrace().TakeLines(),
                ElementsAre("SetTexture(2, " + firstLabel + ")", "SetSamplerState(2, MinFilter, 1)",
                            "SetSamplerState(2, MipFilter, 1)", "SetSamplerState(2, MagFilter, 1)"));
    effect->SetDeviceTexture(eShaderParam_sDiffuseMap, first, wrap);
    EXPECT_THAT(mDevice->GetTrace().TakeLines(),
                ElementsAre("SetSamplerState(2, MinFilter, 3)", "SetSamplerState(2, MipFilter, 2)",
                            "SetSamplerState(2, MagFilter, 2)"));
    // The vertex stage keeps a cache of its own.
    EXPECT_TRUE(effect->SetDeviceTexture(eShaderParam_sDetailMap, first, Block(0, 2, true, 1)));
    EXPECT_THAT(mDevice->GetTrace().TakeLines(),
                ElementsAre("SetTexture(257, " + firstLabel + ")", "SetSamplerState(257, AddressU, 3)",
                            "SetSamplerState(257, AddressV, 4)", "SetSamplerState(257, BorderColor, 0xFFFFFFFF)",
                            "SetSamplerState(257, MinFilter, 3)", "SetSamplerState(257, MipFilter, 2)",
                            "SetSamplerState(257, MagFilter, 2)"));
    // An id the pass does not use binds nothing.
    EXPECT_FALSE(effect->SetDeviceTexture(eShaderParam_sDiffuseMap + 1, first, wrap));
    EXPECT_TRUE(mDevice->GetTrace().TakeLines().empty());
    effect->EndPass();

    // End unbinds the stages the pass bound and forgets them.
    effect->End();
    // The shaders come off first, then the textures of the pixel stage and the vertex stage.
    EXPECT_THAT(mDevice->GetTrace().TakeLines(), ElementsAre("SetVertexShader(null)", "SetPixelShader(null)",
                                                             "SetTexture(2, null)", "SetTexture(257, null)"));
    effect->BeginPass(0);
    effect->SetDeviceTexture(eShaderParam_sDiffuseMap, first, wrap);
    // Two addresses, the border and three filters make six. The block is the one last set on this
    // stage, so fewer calls would mean that End had kept the old cache.
    EXPECT_EQ(mDevice->GetTrace().Count(eCallState), 6);
    effect->EndPass();
    effect->End();
}

// Each field is chosen on its own: a marked field comes from the effect's block, an unmarked one
// from the texture's.
TEST_F(HlslEffectTextureTest, TheEffectsSamplerStatesOverrideTheTexturesUnderItsMask)
{
    Z6EffectBinaryDataCg::SamplerState forced;
    forced.mParameter = eShaderParam_sDiffuseMap;
    forced.mStateBlock = Block(0, 0, false); // clamp, point
    // AddressV stays unmarked, so the clamp the forced block holds for it must have no effect.
    forced.mStateMask.MarkField(Z6SamplerStateBlock::eSSAddressU);
    forced.mStateMask.MarkField(Z6SamplerStateBlock::eSSFiltered);
    mVariant->mSamplerState.Add(forced);
    Z6HlslEffect_D3D* effect = Make(*mVariant);
    ASSERT_TRUE(effect && effect->IsValid());
    effect->BeginPass(0);
    ClearTrace();
    effect->SetDeviceTexture(eShaderParam_sDiffuseMap, mTextures[0].Get(), Block(1, 1, true));
    const std::vector<std::string> states = Lines(eCallState);
    // The texture asks for wrap and filtering. U is forced to 0, which the device sees as 3, V
    // keeps the texture's 1, and the forced point sampling turns the filter into 1.
    EXPECT_THAT(states, ::testing::Contains("SetSamplerState(2, AddressU, 3)"));
    EXPECT_THAT(states, ::testing::Contains("SetSamplerState(2, AddressV, 1)"));
    EXPECT_THAT(states, ::testing::Contains("SetSamplerState(2, MagFilter, 1)"));
    // The detail map has no entry: the texture's own block holds.
    effect->SetDeviceTexture(eShaderParam_sDetailMap, mTextures[0].Get(), Block(2, 0, true));
    EXPECT_THAT(Lines(eCallState), ::testing::Contains("SetSamplerState(257, AddressU, 4)"));
    effect->EndPass();
    effect->End();
}

// With fog asked for by the variance and no fog colour in the pixel shader,
// the pass turns the fixed-function fog on and the colour goes to its state.
TEST_F(HlslEffectTest, FogFallsBackToTheFixedFunctionStage)
{
    // 0x10000 is the variance bit that asks for fog. The two variants differ only in whether the
    // pixel program has a place for the fog colour.
    auto fogged = MakeVariant(0x10000);
    auto shaded = MakeVariant(0x10000);
    AddLocation(shaded->mPasses[0].mFragmentParameters, eShaderParam_sFogColor, 0);
    Z6HlslEffect_D3D* effect = Make(*fogged);
    Z6HlslEffect_D3D* own = Make(*shaded);
    ASSERT_TRUE(effect && own);
    const Z6HlslEffect_D3D::Pass& pass = effect->GetPasses()[0];
    EXPECT_TRUE(pass.mbFixedFunctionFog);
    // The colour counts as a parameter of the pass although no register holds it.
    EXPECT_TRUE(pass.mParameters.Contains(eShaderParam_sFogColor));
    EXPECT_EQ(pass.mNeededGroups, 1u << eParameterGroupMaterial);
    EXPECT_FALSE(own->GetPasses()[0].mbFixedFunctionFog);

    ClearTrace();
    effect->BeginPass(0);
    // Each channel is scaled by 255 and cut down, in the order alpha, red, green, blue: 63.75
    // gives 3F, 255 gives FF, 127.5 gives 7F and 0 gives 00.
    const float colour[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    effect->SetVector(eShaderParam_sFogColor, colour);
    effect->EndPass();
    // EndPass turns the fog off again, so it does not carry over into what is drawn next.
    EXPECT_THAT(Lines(eCallState), ElementsAre("SetRenderState(FogEnable, 1)", "SetRenderState(FogColor, 0x3FFF7F00)",
                                               "SetRenderState(FogEnable, 0)"));
    ClearTrace();
    own->BeginPass(0);
    EXPECT_TRUE(own->SetVector(eShaderParam_sFogColor, colour));
    own->EndPass();
    // Here the colour has pixel register 0 to go to, so the fog states are left alone.
    EXPECT_TRUE(Lines(eCallState).empty());
}

} // namespace

namespace {

TEST_F(HlslEffectTest, ColoursGoLinearOnlyWhileRenderingIsGammaCorrect)
{
    auto variant = MakeVariant();
    AddLocation(variant->mPasses[0].mFragmentParameters, kMaterialVector, 0);
    Z6HlslEffect_D3D* effect = Make(*variant);
    effect->BeginPass(0);
    const Color half(0.5f, 0.25f, 1.0f, 0.5f);
    // Points at pixel register 0 of the shadow file, where the location above puts the colour, so
    // each write can be read back without an upload.
    const float* written = EffectLayerState::Get().mPixelFile[0];
    // The linear flag is the caller's word that the colour needs no conversion.
    struct Case {
        bool gamma, linear;
        float r;
    };
    // Only the last case converts: 0.5 to the power 2.2 is about 0.218. With gamma-correct
    // rendering off, or a colour that is already linear, 0.5 goes through as it is.
    for (const Case& c : {Case{false, false, 0.5f}, Case{true, true, 0.5f}, Case{true, false, std::pow(0.5f, 2.2f)}}) {
        mTestDevice.State().mGammaCorrect = c.gamma;
        EXPECT_TRUE(effect->SetColor(kMaterialVector, half, c.linear));
        EXPECT_FLOAT_EQ(written[0], c.r);
        EXPECT_EQ(written[3], 0.5f); // alpha as given
    }
    // The loop leaves the flag on, so it is put back before the plain vector is tried.
    mTestDevice.State().mGammaCorrect = false;
    // The last argument fills the fourth component, which a Vector3 does not have.
    EXPECT_TRUE(effect->SetVector3(kMaterialVector, Vector3(1, 2, 3), 4));
    EXPECT_EQ(written[1], 2.0f);
    EXPECT_EQ(written[3], 4.0f);
    EXPECT_FALSE(effect->SetTextureIfAny(eShaderParam_sDiffuseMap, nullptr));
    effect->EndPass();
    effect->End();
}

} // namespace

namespace {

// Two instances whose material blocks hash alike: the block runs for the
// first only, in each pass; the pass's forced states override the instance's.
TEST_F(HlslEffectTest, RenderInstanceAppliesBlocksAndStatesPassByPass)
{
    auto variant = MakeVariant(0, 2);
    for (int i = 0; i < 2; ++i) {
        AddLocation(variant->mPasses[i].mFragmentParameters, kMaterialVector, 1);
        variant->mPasses[i].mNeededInterface = 1u << eParameterGroupMaterial;
        // Starts from an empty mask, so cull mode is the only state the pass forces.
        variant->mPasses[i].mStateMask = Z6RenderStateBlock();
        variant->mPasses[i].mStateMask.MarkField(Z6RenderStateBlock::eRSCullMode);
        variant->mPasses[i].mStateBlock.SetRenderState(Z6RenderStateBlock::eRSCullMode, i == 0 ? 1 : 3);
    }
    Z6HlslEffect_D3D* effect = Make(*variant);
    ASSERT_TRUE(effect && effect->IsValid());
    // Forgets the states cached so far, so the checks on the cache below rest on this test's own
    // calls.
    RenderDevice::InvalidateRenderStateCache();
    WritingBlock first(9, {{kMaterialVector, 1.0f}});
    WritingBlock equal(9, {{kMaterialVector, 1.0f}});
    Z6RenderInst a, b;
    a.mpParams[Z6RenderInst::eParamMaterial] = &first;
    b.mpParams[Z6RenderInst::eParamMaterial] = &equal;
    // ZEnable is outside the pass's mask, so the instance's own value has to get through.
    b.mState.SetRenderState(Z6RenderStateBlock::eRSZEnable, 0);

    ClearTrace();
    const int passes = effect->GetPassCount();
    for (int pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        effect->RenderInstance(a, 0);
        // Pass 0 forces 1 and pass 1 forces 3, though the instance sets no cull mode of its own
        // here.
        EXPECT_EQ(RenderDevice::State().mRenderStateCache.GetRenderState(Z6RenderStateBlock::eRSCullMode),
                  pass == 0 ? 1u : 3u);
        effect->RenderInstance(b, 0);
        EXPECT_EQ(RenderDevice::State().mRenderStateCache.GetRenderState(Z6RenderStateBlock::eRSZEnable), 0u);
        effect->EndPass();
    }
    effect->End();
    // Twice means once in each pass: a new pass empties the cache, and within a pass a comes
    // before b, whose equal hash is then skipped.
    EXPECT_EQ(first.mApplied, 2);
    EXPECT_EQ(equal.mApplied, 0);
    EXPECT_EQ(Lines(eCallConstants), std::vector<std::string>(2, "SetPixelShaderConstantF(1, 1 1 1 1)"));
    // No vertex array binds yet: nothing is drawn.
    EXPECT_EQ(mDevice->GetTrace().Count(eCallDraw), 0);
}

} // namespace
