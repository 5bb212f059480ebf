// The effect object on the OpenGL device, with GLSL programs in place of the
// original bytecode: constants by group, declarations and streams reach real draws.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Platform/gfx/gl/tests/GLTestDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/effects/effect/Z6HlslEffect_D3D.h"
#include "render/effects/vertices/EffectVertexSource.h"
#include "render/instances/RenderInstParameterBlock.h"
#include "render/tests/effects/HlslEffectGLFixture.h"

namespace {

// Passes positions through as clip coordinates, so corners at -1 and 1 cover the whole target and
// the vertex stage needs no constants.
const char* kVertexProgram = R"(#version 330 core
#pragma velmora_shader vs_3_0
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
void main() { gl_Position = vec4(aPosition, 1.0); }
)";

// The material colour from pixel register 5.
const char* kPixelProgram = R"(#version 330 core
#pragma velmora_shader ps_3_0
layout(std140) uniform PixelConstants { vec4 c[512]; };
void main() { oC0 = c[5]; }
)";

// The length leaves out the terminator, and strlen stops at the first NUL, so a text with a NUL
// inside has to go to SetData directly.
void SetText(BinaryBuffer& buffer, const char* text)
{
    buffer.SetData(int(std::strlen(text)), text);
}

class Positions : public EffectVertexSource {
public:
    explicit Positions(GfxVertexBuffer* buffer) : mpBuffer(buffer) {}
    EffectVertexComponent GetEffectComponent(int slot) const override
    {
        // Slot 0 holds the positions, 12 bytes a vertex for three floats; any other slot gets an
        // empty component.
        return slot == 0 ? EffectVertexComponent{mpBuffer, 12, {0, 3, eVTypeFloat}} : EffectVertexComponent{};
    }
    bool IsIndexed() const override { return false; }
    GfxIndexBuffer* GetDeviceIndexBuffer() const override { return nullptr; }
    // Not owned: the caller keeps the buffer alive while the source is in use.
    GfxVertexBuffer* mpBuffer;
};

// Writes one colour to one parameter id, whatever block came before it. The colour is copied, so
// the caller's array may go away.
class ColourBlock : public RenderInstParameterBlock {
public:
    ColourBlock(int id, const float* colour) : mId(id) { std::memcpy(mColour, colour, sizeof(mColour)); }
    void Apply(Z6Effect& effect, const Z6EffectParameters&, const RenderInstParameterBlock*) const override
    {
        effect.SetVector(mId, mColour);
    }
    int mId;
    float mColour[4];
};

// The colour travels from the block through the effect's pixel constants into register 5, and from
// there to every pixel of the target.
TEST_F(HlslEffectGLTest, AnEffectDrawsItsMaterialColour)
{
    int material = -1;
    // Takes the first Float4 id of the material group; the second half of the condition ends the
    // search there.
    for (int id = 0; id < kShaderParameterCount && material < 0; ++id)
        if (GetParameterGroup(eParameterGroupMaterial).Contains(id) && GetShaderParameterType(id) == eShaderFloat4)
            material = id;
    ASSERT_GE(material, 0);
    Z6EffectBinary binary;
    Z6EffectBinaryDataHlsl_D3D variant;
    Z6EffectBinaryDataCg::Pass& pass = *variant.mPasses.AddDefault();
    SetText(pass.mVertexProgram, kVertexProgram);
    SetText(pass.mFragmentProgram, kPixelProgram);
    pass.mVertexDecl.mStreamFlags = 0x1;
    // Register 5 has to match c[5] in the pixel program.
    pass.mFragmentParameters.Add({material, 5});
    pass.mNeededInterface = 1u << eParameterGroupMaterial;
    std::unique_ptr<Z6HlslEffect_D3D> effect(Z6HlslEffect_D3D::Create(binary, variant, eShaderGlsl));
    ASSERT_TRUE(effect->IsValid());

    // Four corners in strip order, top left, top right, bottom left, bottom right, make the two
    // triangles of the draw below.
    const float quad[] = {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, 1, -1, 0.5f};
    GfxRef<GfxVertexBuffer> buffer;
    ASSERT_EQ(mDevice->CreateVertexBuffer(sizeof(quad), 0, ePoolManaged, buffer.ReleaseAndGetAddressOf()), eResultOk);
    void* bytes = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &bytes, 0), eResultOk);
    std::memcpy(bytes, quad, sizeof(quad));
    ASSERT_EQ(buffer->Unlock(), eResultOk);
    Positions positions(buffer.Get());

    const float green[4] = {0, 1, 0, 1};
    ColourBlock block(material, green);
    // The index is the parameter group: the block sits in slot 2 for the material group, and the
    // rest of the array is null.
    const RenderInstParameterBlock* blocks[8] = {nullptr, nullptr, &block};
    // Clears to opaque black, so green read back can only come from the draw.
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(mDevice->BeginScene(), eResultOk);
    ASSERT_EQ(effect->GetPassCount(), 1);
    effect->BeginPass(0);
    EXPECT_TRUE(effect->ApplyParameterBlocks(blocks, pass.mParameters, pass.mNeededInterface));
    effect->BindVertexSource(positions);
    RenderDevice::DrawPrimitive(ePrimitiveTriangleStrip, 0, 2);
    effect->EndPass();
    effect->End();
    ASSERT_EQ(mDevice->EndScene(), eResultOk);
    EXPECT_TRUE(Filled(Read(), 0, 0, kWidth, kHeight, 0xFF00FF00, 0));
    positions.ClearEffectData();
}

} // namespace

// A program whose text a NUL cuts short: what is left before it compiles,
// but holds no main and links to nothing, so the effect must not call
// itself valid.
TEST_F(HlslEffectGLTest, AProgramHoldingANulByteMakesNoValidEffect)
{
    const std::string head = "#version 330 core\n#pragma velmora_shader ps_3_0\nvec4 Tint() { return vec4(1.0); }\n";
    const std::string tail = "void main() { oC0 = Tint(); }\n";
    Z6EffectBinary binary;
    Z6EffectBinaryDataHlsl_D3D variant;
    Z6EffectBinaryDataCg::Pass& pass = *variant.mPasses.AddDefault();
    SetText(pass.mVertexProgram, kVertexProgram);
    // Rebuilds the effect from the one variant with only the pixel program replaced. Taking the
    // size from the string carries a NUL byte and the text after it into the buffer.
    const auto made = [&](const std::string& text) {
        pass.mFragmentProgram.SetData(int(text.size()), text.data());
        return std::unique_ptr<Z6HlslEffect_D3D>(Z6HlslEffect_D3D::Create(binary, variant, eShaderGlsl));
    };
    const auto damaged = made(head + '\0' + tail);
    // Either outcome will do: no effect, or one that reports itself not valid.
    EXPECT_FALSE(damaged && damaged->IsValid());
    // The same program without the NUL is a valid effect.
    const auto whole = made(head + tail);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->IsValid());
}
