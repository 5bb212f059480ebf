/*
 * Drives vertex buffers, index buffers, shader constants and shader creation through the device,
 * and judges the results mostly by reading back drawn pixels. Buffers are locked, filled and
 * unlocked, then bound with a matching declaration and drawn inside a scene. Other checks expect
 * eResultInvalidCall for calls outside the rules, such as ranges past a buffer. The tests share
 * the GLDeviceTest fixture and its mDevice, whose bindings and registers persist from one call to
 * the next within a test.
 */
#include "Platform/gfx/gl/tests/GLTestDevice.h"
#include "support/ConsoleCapture.h"

using namespace gl_test;

namespace {

// Position and colour, read through a declaration.
struct ColorVertex {
    // Three floats fill bytes 0 to 11, so the colour sits at byte 12 and a vertex takes 16 bytes.
    // The offsets in kColorElements and the strides given to SetStreamSource rely on this layout.
    float mX, mY, mZ;
    uint32_t mColor; // 0xAARRGGBB, stored as the bytes B, G, R, A
};

// Each entry gives stream, byte offset, type, method, usage and usage index. The end marker must
// stay last, since the array is passed without a count.
constexpr GfxVertexElement kColorElements[] = {
    {0, 0, eDeclFloat3, 0, eDeclUsagePosition, 0},
    {0, 12, eDeclColor, 0, eDeclUsageColor, 0},
    kGfxVertexElementEnd,
};

} // namespace

TEST_F(GLDeviceTest, IndexedDrawsReadBuffersThroughADeclaration)
{
    GfxRef<GfxVertexDeclaration> declaration;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(kColorElements, declaration.ReleaseAndGetAddressOf()), eResultOk);
    // Two quads: the left half red, the right half green; the draw starts at the second.
    const ColorVertex vertices[] = {
        {-1, 1, 0.5f, 0xFFFF0000}, {0, 1, 0.5f, 0xFFFF0000}, {-1, -1, 0.5f, 0xFFFF0000}, {0, -1, 0.5f, 0xFFFF0000},
        {0, 1, 0.5f, 0xFF00FF00},  {1, 1, 0.5f, 0xFF00FF00}, {0, -1, 0.5f, 0xFF00FF00},  {1, -1, 0.5f, 0xFF00FF00},
    };
    GfxRef<GfxVertexBuffer> vb;
    ASSERT_EQ(mDevice->CreateVertexBuffer(sizeof(vertices), eUsageWriteOnly, ePoolManaged, vb.ReleaseAndGetAddressOf()),
              eResultOk);
    void* bytes = nullptr;
    // Offset 0 and size 0 lock the whole buffer: all 128 bytes (8 vertices of 16) are copied
    // through this pointer.
    ASSERT_EQ(vb->Lock(0, 0, &bytes, 0), eResultOk);
    std::memcpy(bytes, vertices, sizeof(vertices));
    ASSERT_EQ(vb->Unlock(), eResultOk);
    EXPECT_EQ(vb->Lock(0, 0, &bytes, eLockReadOnly), eResultInvalidCall); // write-only
    // These count from the draw's base vertex: with a base of 4, index 3 reads vertex 7. The two
    // triangles share the edge between 1 and 2.
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    GfxRef<GfxIndexBuffer> ib;
    ASSERT_EQ(mDevice->CreateIndexBuffer(sizeof(indices), 0, eFormatIndex16, ePoolManaged, ib.ReleaseAndGetAddressOf()),
              eResultOk);
    ASSERT_EQ(ib->Lock(0, 0, &bytes, 0), eResultOk);
    std::memcpy(bytes, indices, sizeof(indices));
    ASSERT_EQ(ib->Unlock(), eResultOk);

    // The vertices carry no normals; with lighting off their colours reach the target as they are.
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->SetVertexDeclaration(declaration.Get());
    mDevice->SetStreamSource(0, vb.Get(), 0, sizeof(ColorVertex));
    mDevice->SetIndices(ib.Get());
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(mDevice->BeginScene(), eResultOk);
    // Base vertex 4, lowest index 0, 4 vertices, first index 0, 2 triangles: it reads all six
    // indices and vertices 4 to 7, the green quad.
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(ePrimitiveTriangleList, 4, 0, 4, 0, 2), eResultOk);
    // Indices outside the named range, or past the buffer, are refused.
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(ePrimitiveTriangleList, 4, 0, 3, 0, 2), eResultInvalidCall);
    // Two triangles from index 3 on need indices 3 to 8, but the buffer ends at 5.
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(ePrimitiveTriangleList, 4, 0, 4, 3, 2), eResultInvalidCall);
    // With a base of 5, index 3 asks for vertex 8, one past the last.
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(ePrimitiveTriangleList, 5, 0, 4, 0, 2), eResultInvalidCall);
    ASSERT_EQ(mDevice->EndScene(), eResultOk);
    // Edges through pixel centres: the top and left rows are drawn, the bottom and right ones not.
    EXPECT_TRUE(Filled(Read(), 8, 0, 16, 16, 0xFF00FF00, 0xFF000000));
    // Draws only happen inside a scene.
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(ePrimitiveTriangleList, 0, 0, 4, 0, 2), eResultInvalidCall);
}

TEST_F(GLDeviceTest, DiscardLocksHandOutFreshContentsEveryFrame)
{
    GfxRef<GfxVertexDeclaration> declaration;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(kColorElements, declaration.ReleaseAndGetAddressOf()), eResultOk);
    GfxRef<GfxVertexBuffer> vb;
    // Room for exactly one quad, so every band has to reuse the same buffer.
    ASSERT_EQ(mDevice->CreateVertexBuffer(4 * sizeof(ColorVertex), eUsageDynamic | eUsageWriteOnly, ePoolDefault,
                                          vb.ReleaseAndGetAddressOf()),
              eResultOk);
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->SetVertexDeclaration(declaration.Get());
    mDevice->SetStreamSource(0, vb.Get(), 0, sizeof(ColorVertex));
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(mDevice->BeginScene(), eResultOk);
    // Each frame refills the whole buffer and draws one band.
    for (uint32_t band = 0; band < 4; ++band) {
        void* bytes = nullptr;
        // The draws of earlier bands may not have run yet when the buffer is refilled. Discarding
        // must leave them their old contents, or several bands would show the same quad.
        ASSERT_EQ(vb->Lock(0, 0, &bytes, eLockDiscard), eResultOk);
        // Each band is half a unit of clip space high, which is four rows: band 1 runs from 0.5 to
        // 0.0 and fills rows 4 to 7.
        float top = 1.0f - 0.5f * float(band), bottom = top - 0.5f;
        // Red tells the bands apart: 0x00, 0x40, 0x80 and 0xC0.
        uint32_t color = GfxColorARGB(0xFF, 0x40 * band, 0, 0xFF);
        ColorVertex quad[] = {
            {-1, top, 0.5f, color}, {1, top, 0.5f, color}, {-1, bottom, 0.5f, color}, {1, bottom, 0.5f, color}};
        std::memcpy(bytes, quad, sizeof(quad));
        ASSERT_EQ(vb->Unlock(), eResultOk);
        EXPECT_EQ(mDevice->DrawPrimitive(ePrimitiveTriangleStrip, 0, 2), eResultOk);
    }
    ASSERT_EQ(mDevice->EndScene(), eResultOk);
    // Read only after all four draws, so a band spoilt by a later refill is seen. The rows sampled
    // are 1, 5, 9 and 13.
    Image image = Read();
    for (uint32_t band = 0; band < 4; ++band)
        EXPECT_EQ(Pixel(image, 5, band * 4 + 1), GfxColorARGB(0xFF, 0x40 * band, 0, 0xFF)) << band;
    // Discard is for dynamic buffers only; a draw past the buffer is refused.
    GfxRef<GfxVertexBuffer> fixed;
    mDevice->CreateVertexBuffer(64, 0, ePoolManaged, fixed.ReleaseAndGetAddressOf());
    void* bytes = nullptr;
    EXPECT_EQ(fixed->Lock(0, 0, &bytes, eLockDiscard), eResultInvalidCall);
    // The scene is open, so the refusal below comes from the range: a strip of two triangles
    // starting at vertex 1 needs vertices 1 to 4, and the bound buffer ends at 3.
    mDevice->BeginScene();
    EXPECT_EQ(mDevice->DrawPrimitive(ePrimitiveTriangleStrip, 1, 2), eResultInvalidCall);
    mDevice->EndScene();
}

TEST_F(GLDeviceTest, ConstantRegistersBelongToTheDevice)
{
    GfxRef<GfxShader> vs = Shader(eShaderVertex, kPositionColorVS);
    GfxRef<GfxShader> constant = Shader(eShaderPixel, kConstantPS);
    GfxRef<GfxShader> color = Shader(eShaderPixel, kColorPS);
    mDevice->SetVertexShader(vs.Get());
    mDevice->SetPixelShader(constant.Get());
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    // Register 2 supplies the colour that the constant shader draws.
    mDevice->SetPixelShaderConstantF(2, red, 1);
    DrawQuad();
    EXPECT_EQ(Pixel(Read(), 3, 3), 0xFFFF0000u);
    // Registers keep their values across shader changes; only what changed is sent again.
    mDevice->SetPixelShader(color.Get());
    DrawQuad(0.5f, 0xFF00FF00);
    EXPECT_EQ(Pixel(Read(), 3, 3), 0xFF00FF00u);
    // Both shader pairs have been drawn by now, so the counts below cover only the switch back and
    // the change to blue.
    mDevice->ResetStats();
    mDevice->SetPixelShader(constant.Get());
    DrawQuad();
    EXPECT_EQ(Pixel(Read(), 3, 3), 0xFFFF0000u);
    mDevice->SetPixelShaderConstantF(2, blue, 1);
    DrawQuad();
    EXPECT_EQ(Pixel(Read(), 3, 3), 0xFF0000FFu);
    // One register of four floats is 16 bytes: blue was sent, while red was not sent again when
    // the constant shader came back.
    EXPECT_EQ(mDevice->GetStats().mUniformBytes, 16u);
    EXPECT_EQ(mDevice->GetStats().mProgramLinks, 0u); // both pairs were linked before
    // Two registers from 511 on would reach 512, one past the last.
    EXPECT_EQ(mDevice->SetPixelShaderConstantF(511, red, 2), eResultInvalidCall);
}

TEST_F(GLDeviceTest, ShadersAreCheckedWhenCreated)
{
    // Capturing starts before the first creation, so a message from any of the refusals would be
    // counted.
    velmora_test::ConsoleCapture console;
    GfxRef<GfxShader> shader;
    // Not GLSL, the wrong kind, above the caps' model, or not compiling.
    const uint32_t bytecode[] = {0xFFFE0300, 0x0000FFFF};
    EXPECT_EQ(
        mDevice->CreateVertexShader({eShaderBytecode, bytecode, sizeof(bytecode)}, shader.ReleaseAndGetAddressOf()),
        eResultInvalidCall);
    // The text is a valid pixel shader, refused because it is offered as a vertex shader.
    EXPECT_EQ(mDevice->CreateVertexShader(Glsl(kColorPS), shader.ReleaseAndGetAddressOf()), eResultInvalidCall);
    EXPECT_EQ(mDevice->CreatePixelShader(Glsl("#pragma velmora_shader ps_4_0\nvoid main() {}\n"),
                                         shader.ReleaseAndGetAddressOf()),
              eResultInvalidCall);
    EXPECT_EQ(mDevice->CreatePixelShader(Glsl("#pragma velmora_shader ps_3_0\nvoid main() { oC0 = nothing; }\n"),
                                         shader.ReleaseAndGetAddressOf()),
              eResultInvalidCall);
    EXPECT_FALSE(shader);
    // Only the program that does not compile says so, with the compiler's words.
    auto lines = console.Lines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].channel, "Render");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // What follows the prefix is the driver's own wording and may differ.
    EXPECT_EQ(lines[0].text.rfind("A pixel shader does not compile: ", 0), 0u) << lines[0].text;
    // A vertex shader bound as a pixel shader is refused.
    GfxRef<GfxShader> vs = Shader(eShaderVertex, kPositionColorVS);
    EXPECT_EQ(mDevice->SetPixelShader(vs.Get()), eResultInvalidCall);
}

TEST_F(GLDeviceTest, ResourcesOutliveTheirDeviceHarmlessly)
{
    GfxRef<GfxTexture> texture;
    GfxRef<GfxVertexBuffer> vb;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, eFormatA8R8G8B8, ePoolManaged, texture.ReleaseAndGetAddressOf()),
              eResultOk);
    ASSERT_EQ(mDevice->CreateVertexBuffer(64, 0, ePoolManaged, vb.ReleaseAndGetAddressOf()), eResultOk);
    // Bound while the device goes away, so the test covers a resource in use as well as the
    // unbound vertex buffer.
    mDevice->SetTexture(0, texture.Get());
    // Drops the fixture's device while the test still holds both resources. They stay valid
    // objects, but report no device and refuse locks.
    mDevice.Reset();
    EXPECT_EQ(texture->GetDevice(), nullptr);
    GfxLockedRect locked;
    EXPECT_EQ(texture->LockRect(0, locked, nullptr, 0), eResultInvalidCall);
    void* bytes = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &bytes, 0), eResultInvalidCall);
}
