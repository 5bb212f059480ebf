// A render instance of a real vertex array and texture through the effect
// object on the recording device: what reaches the device, call by call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/effects/vertices/Z6VertexArrayEffectData_D3D.h"
#include "render/instances/Z6RenderInst.h"
#include "render/tests/effects/HlslEffectTestSupport.h"
#include "render/tests/effects/TexturedQuad.h"

namespace {

using effect_test::DiffuseBlock;
using effect_test::HlslEffectTest;
using effect_test::TexturedQuad;
using ::testing::ElementsAre;

class HlslEffectVertexArrayTest : public HlslEffectTest {
protected:
    void SetUp() override
    {
        HlslEffectTest::SetUp();
        mVariant = MakeVariant();
        Z6EffectBinaryDataCg::Pass& pass = mVariant->mPasses[0];
        pass.mVertexDecl.mStreamFlags = (1u << eSlotPosition) | (1u << eSlotTexCoord0);
        pass.mNeededInterface = 1u << Z6RenderInst::eParamTextures;
        effect_test::AddLocation(pass.mFragmentParameters, eShaderParam_sDiffuseMap, 2);
        pass.mParameters.Add(eShaderParam_sDiffuseMap);
    }

    // The trace without the render states of the instance's block (the
    // state-block tests cover those).
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        for (std::string& line : mDevice->GetTrace().TakeLines())
            if (line.rfind("SetRenderState(", 0) != 0)
                calls.push_back(std::move(line));
        return calls;
    }

    std::unique_ptr<Z6EffectBinaryDataHlsl_D3D> mVariant;
};

TEST_F(HlslEffectVertexArrayTest, AnInstanceBindsItsArrayAndTextureAndDraws)
{
    TexturedQuad quad;
    ASSERT_TRUE(quad.Make());
    Z6HlslEffect_D3D* effect = Make(*mVariant);
    ASSERT_TRUE(effect && effect->IsValid());
    DiffuseBlock block(&quad.mTexture);
    Z6RenderInst instance;
    RenderInstDrawEntry entry;
    quad.Fill(instance, block, entry);
    const auto label = [](auto* resource) { return RecordingDevice::LabelOf(resource); };

    ASSERT_EQ(mDevice->BeginScene(), eResultOk);
    ASSERT_EQ(effect->GetPassCount(), 1);
    effect->BeginPass(0);
    ClearTrace();
    effect->RenderInstance(instance, 0);
    auto* data = static_cast<Z6VertexArrayEffectData_D3D*>(
        quad.mArray.FindEffectData(0x3, Z6VertexArrayEffectData_D3D::GetKindTag()));
    ASSERT_NE(data, nullptr);
    const std::string declaration = label(data->GetDeclaration());
    // The block binds the texture first; the declaration lists (stream, offset,
    // type, usage, index): FLOAT3 positions on stream 0, FLOAT2 texture
    // coordinates on stream 1.
    EXPECT_THAT(TakeCalls(),
                ElementsAre("SetTexture(2, " + label(quad.mTexture.GetD3DTexture()) + ")",
                            "SetSamplerState(2, AddressU, 3)", "SetSamplerState(2, AddressV, 3)",
                            "SetSamplerState(2, BorderColor, 0x00000000)", "SetSamplerState(2, MinFilter, 1)",
                            "SetSamplerState(2, MipFilter, 1)", "SetSamplerState(2, MagFilter, 1)",
                            declaration + " = CreateVertexDeclaration(0 0 2 0 0, 1 0 1 4 0)",
                            "SetVertexDeclaration(" + declaration + ")",
                            "SetStreamSource(0, " + label(quad.mPositions.GetDeviceBuffer()) + ", 0, 12)",
                            "SetStreamSource(1, " + label(quad.mTexCoords.GetDeviceBuffer()) + ", 0, 8)",
                            "SetIndices(" + label(quad.mIndices.GetDeviceBuffer()) + ")",
                            "DrawIndexedPrimitive(TriangleList, 0, 0, 4, 0, 2)"));
    // The same instance again: only the draw.
    effect->RenderInstance(instance, 0);
    EXPECT_THAT(TakeCalls(), ElementsAre("DrawIndexedPrimitive(TriangleList, 0, 0, 4, 0, 2)"));
    effect->EndPass();
    effect->End();
    ASSERT_EQ(mDevice->EndScene(), eResultOk);
}

// The array's records go with its device objects and with a change of its
// buffers; the next draw builds and binds them afresh, and two arrays of one
// layout share one declaration.
TEST_F(HlslEffectVertexArrayTest, ArraysRebindAfterTheirRecordsAreDropped)
{
    TexturedQuad quad, other;
    ASSERT_TRUE(quad.Make());
    ASSERT_TRUE(other.Make());
    Z6HlslEffect_D3D* effect = Make(*mVariant);
    ASSERT_TRUE(effect && effect->IsValid());
    DiffuseBlock block(&quad.mTexture);
    Z6RenderInst instance, second;
    RenderInstDrawEntry entry, secondEntry;
    quad.Fill(instance, block, entry);
    other.Fill(second, block, secondEntry);
    const auto bindings = [&] { return mDevice->GetTrace().GetLines(eCallBinding).size(); };

    ASSERT_EQ(mDevice->BeginScene(), eResultOk);
    effect->BeginPass(0);
    effect->RenderInstance(instance, 0);
    ClearTrace();
    quad.mArray.ReleaseDeviceObjects();
    EXPECT_EQ(quad.mArray.GetEffectDataCount(), 0);
    effect->RenderInstance(instance, 0);
    EXPECT_EQ(bindings(), 4u); // declaration, two streams, indices
    ClearTrace();
    quad.mArray.SetIndexBuffer(&quad.mIndices);
    effect->RenderInstance(instance, 0);
    EXPECT_EQ(bindings(), 4u);
    ClearTrace();
    effect->RenderInstance(second, 0);
    EXPECT_EQ(bindings(), 4u);
    EXPECT_EQ(mDevice->GetTrace().Count(eCallCreate), 0); // the declaration is shared
    effect->EndPass();
    effect->End();
    ASSERT_EQ(mDevice->EndScene(), eResultOk);
}

} // namespace
