// A render instance of a real vertex array and texture through a GLSL effect
// on the headless OpenGL device: the texture's texels reach the screen
// through the array's indices and texture coordinates.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/gfx/gl/tests/GLTestDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/effects/effect/Z6HlslEffect_D3D.h"
#include "render/instances/Z6RenderInst.h"
#include "render/tests/effects/HlslEffectGLFixture.h"
#include "render/tests/effects/TexturedQuad.h"

namespace {

using effect_test::DiffuseBlock;
using effect_test::TexturedQuad;

// Positions pass through unchanged, so the quad's coordinates are already in clip space. The
// VELMORA_LOC names are not defined in this text and have to be supplied when the shader is built.
const char* kVertexProgram = R"(#version 330 core
#pragma velmora_shader vs_3_0
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec2 vTexCoord;
void main() { gl_Position = vec4(aPosition, 1.0); vTexCoord = aTexCoord; }
)";

// The diffuse map on pixel stage 2.
const char* kPixelProgram = R"(#version 330 core
#pragma velmora_shader ps_3_0
in vec2 vTexCoord;
uniform sampler2D s2;
void main() { oC0 = texture(s2, vTexCoord); }
)";

void SetText(BinaryBuffer& buffer, const char* text)
{
    // The length leaves out the terminating zero, so the buffer holds only the shader's
    // characters.
    buffer.SetData(int(std::strlen(text)), text);
}

class HlslEffectVertexArrayGLTest : public HlslEffectGLTest {
protected:
    void SetUp() override
    {
        HlslEffectGLTest::SetUp();
        // Raised only after the base fixture has set up, and lowered again in TearDown before the
        // base fixture takes things down.
        mTestDevice.State().mDeviceReady = true;
    }
    void TearDown() override
    {
        mTestDevice.State().mDeviceReady = false;
        HlslEffectGLTest::TearDown();
    }
};

TEST_F(HlslEffectVertexArrayGLTest, AnInstanceDrawsItsArrayWithItsTexture)
{
    Z6EffectBinary binary;
    Z6EffectBinaryDataHlsl_D3D variant;
    Z6EffectBinaryDataCg::Pass& pass = *variant.mPasses.AddDefault();
    SetText(pass.mVertexProgram, kVertexProgram);
    SetText(pass.mFragmentProgram, kPixelProgram);
    // One bit per vertex slot; the two set here match the two inputs of the vertex program.
    pass.mVertexDecl.mStreamFlags = (1u << eSlotPosition) | (1u << eSlotTexCoord0);
    // Stage 2 has to agree with the sampler s2 in the pixel program, or the texture would be bound
    // where the shader does not read it.
    pass.mFragmentParameters.Add({eShaderParam_sDiffuseMap, 2});
    pass.mParameters.Add(eShaderParam_sDiffuseMap);
    // The pass asks for the textures block of the instance, which is how the diffuse map gets from
    // block to device.
    pass.mNeededInterface = 1u << Z6RenderInst::eParamTextures;
    std::unique_ptr<Z6HlslEffect_D3D> effect(Z6HlslEffect_D3D::Create(binary, variant, eShaderGlsl));
    ASSERT_TRUE(effect && effect->IsValid());

    TexturedQuad quad;
    ASSERT_TRUE(quad.Make());
    DiffuseBlock block(&quad.mTexture);
    Z6RenderInst instance;
    RenderInstDrawEntry entry;
    quad.Fill(instance, block, entry);

    // Clears to opaque black, so red and blue pixels can only come from the draw.
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(mDevice->BeginScene(), eResultOk);
    effect->BeginPass(0);
    effect->RenderInstance(instance, 0);
    effect->EndPass();
    effect->End();
    ASSERT_EQ(mDevice->EndScene(), eResultOk);
    // Away from the seam between the two texels.
    const Image image = Read();
    // Samples near the left and right edges at three heights. Red left and blue right shows that
    // the texture coordinates arrive the right way round, and the samples near all four corners
    // would reveal a missing triangle of the quad.
    for (uint32_t y : {1u, kHeight / 2, kHeight - 2}) {
        EXPECT_EQ(Pixel(image, 2, y), TexturedQuad::kRed) << y;
        EXPECT_EQ(Pixel(image, kWidth - 3, y), TexturedQuad::kBlue) << y;
    }
}

} // namespace
