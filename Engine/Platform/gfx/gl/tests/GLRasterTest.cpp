/*
 * Checks where and how primitives land on the target: pixel coverage, culling, depth, scissor,
 * alpha test, fog, sRGB encoding and blending. A typical test sets render states, clears colour
 * and depth to known values, draws a quad or triangle and reads pixels back. Expected values are
 * worked out by hand from the cleared colour and the drawn one. States stay set on the fixture's
 * device between draws, so the loops clear again before each case and later steps build on earlier
 * ones.
 */
#include <bit>

#include "Platform/gfx/gl/tests/GLTestDevice.h"

using namespace gl_test;

namespace {

// A 4 x 4 checker of distinct colours: texel (x, y) has red 40 * x + 20,
// green 40 * y + 20 and blue 255 on the dark squares, 0 on the light ones.
uint32_t CheckerTexel(uint32_t x, uint32_t y)
{
    // Texel (1, 0) is 0xFF3C14FF: red 60, green 20, and blue 255 because 1 + 0 is odd. No two
    // texels are alike, so a shifted, flipped or swapped image cannot pass.
    return GfxColorARGB(0xFF, 40 * x + 20, 40 * y + 20, (x + y) % 2 ? 0xFF : 0x00);
}

} // namespace

// A 4 x 4 texture on a 4 x 4 viewport must come out texel for pixel, first through the fixed
// stages and then through shaders.
TEST_F(GLDeviceTest, FullScreenQuadMapsTexelsOneToOne)
{
    GfxRef<GfxTexture> texture;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, eFormatA8R8G8B8, ePoolManaged, texture.ReleaseAndGetAddressOf()),
              eResultOk);
    Fill(texture.Get(), 0, CheckerTexel);
    mDevice->SetTexture(0, texture.Get());
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->SetRenderState(eRenderZEnable, 0);
    ASSERT_EQ(mDevice->Clear(0, nullptr, eClearTarget, 0xFF000000, 1.0f, 0), eResultOk);
    // Set after the clear, which would otherwise be cut to this viewport and leave the pixels
    // around it without a known colour.
    ASSERT_EQ(mDevice->SetViewport({4, 8, 4, 4, 0.0f, 1.0f}), eResultOk);
    Draw(ePrimitiveTriangleStrip, FullScreenQuad(4, 4));
    Image image = Read();
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(image, 4 + x, 8 + y), CheckerTexel(x, y)) << x << "," << y;
    // These four pixels touch the viewport from the left, the right, above and below, in that
    // order; a quad one pixel too large would paint one of them.
    EXPECT_EQ(Pixel(image, 3, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(image, 8, 11), 0xFF000000u);
    EXPECT_EQ(Pixel(image, 4, 7), 0xFF000000u);
    EXPECT_EQ(Pixel(image, 7, 12), 0xFF000000u);

    // The same through a shader pair, with linear filtering, which shows any
    // half-pixel error as blended neighbours (within the 1/256 pixel lift of
    // the fill rule).
    mDevice->SetSamplerState(0, eSamplerMinFilter, eFilterLinear);
    mDevice->SetSamplerState(0, eSamplerMagFilter, eFilterLinear);
    GfxRef<GfxShader> vs = Shader(eShaderVertex, kPositionColorVS);
    GfxRef<GfxShader> ps = Shader(eShaderPixel, kSamplePS);
    mDevice->SetVertexShader(vs.Get());
    mDevice->SetPixelShader(ps.Get());
    // Now at the origin, so pixel and texel coordinates are equal in the loop below.
    ASSERT_EQ(mDevice->SetViewport({0, 0, 4, 4, 0.0f, 1.0f}), eResultOk);
    Draw(ePrimitiveTriangleStrip, FullScreenQuad(4, 4));
    image = Read();
    // Neighbouring texels are 40 apart in red or green, so half a pixel of error would move a
    // channel by about 20, far beyond the tolerance of 1. The shifts pick blue, green and red.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            for (uint32_t shift : {0, 8, 16})
                EXPECT_NEAR(int(Pixel(image, x, y) >> shift & 0xFF), int(CheckerTexel(x, y) >> shift & 0xFF), 1)
                    << x << "," << y;
}

// A quad whose edges run through pixel centres (the viewport's edges, not
// shifted by half a pixel) covers the viewport's pixels, its left column and
// bottom row included, as the engine's rule gives them; drawn as a strip and
// as a fan, by the fixed stages and by a shader pair.
TEST_F(GLDeviceTest, APixelAlignedQuadCoversEveryPixelOfItsViewport)
{
    const uint32_t white = 0xFFFFFFFFu;
    const std::vector<Vertex> strip = {
        {-1, 1, 0.5f, white, 0, 0}, {1, 1, 0.5f, white, 1, 0}, {-1, -1, 0.5f, white, 0, 1}, {1, -1, 0.5f, white, 1, 1}};
    // The same corners in fan order, starting at the bottom left and going round. The depth of 1
    // equals the cleared depth, so with depth testing on the fan shows only if equal depths pass.
    const std::vector<Vertex> fan = {
        {-1, -1, 1.0f, white, 0, 1}, {-1, 1, 1.0f, white, 0, 0}, {1, 1, 1.0f, white, 1, 0}, {1, -1, 1.0f, white, 1, 1}};
    GfxRef<GfxShader> vs = Shader(eShaderVertex, kPositionColorVS);
    GfxRef<GfxShader> ps = Shader(eShaderPixel, kColorPS);
    mDevice->SetRenderState(eRenderLighting, 0);
    // With culling off, a missing pixel can only be a matter of coverage, not of winding.
    mDevice->SetRenderState(eRenderCullMode, eCullNone);
    // The second viewport has odd sizes and an offset, and leaves a margin on every side where
    // stray pixels would show.
    const GfxViewport viewports[] = {{0, 0, kWidth, kHeight, 0.0f, 1.0f}, {2, 3, 9, 7, 0.0f, 1.0f}};
    for (bool shaders : {false, true}) {
        // Null shaders hand the draw back to the fixed stages.
        mDevice->SetVertexShader(shaders ? vs.Get() : nullptr);
        mDevice->SetPixelShader(shaders ? ps.Get() : nullptr);
        for (const GfxViewport& viewport : viewports) {
            for (bool asFan : {false, true}) {
                // The clear is cut to the viewport, so it has to be the whole target again here;
                // otherwise white pixels of an earlier case could survive outside the smaller one.
                ASSERT_EQ(mDevice->SetViewport({0, 0, kWidth, kHeight, 0.0f, 1.0f}), eResultOk);
                ASSERT_EQ(mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0), eResultOk);
                ASSERT_EQ(mDevice->SetViewport(viewport), eResultOk);
                ASSERT_EQ(mDevice->SetFVF(kVertexFormat), eResultOk);
                ASSERT_EQ(mDevice->BeginScene(), eResultOk);
                const std::vector<Vertex>& quad = asFan ? fan : strip;
                // Two triangles either way: strip and fan both make them from four vertices.
                EXPECT_EQ(mDevice->DrawPrimitiveUP(asFan ? ePrimitiveTriangleFan : ePrimitiveTriangleStrip, 2,
                                                   quad.data(), sizeof(Vertex)),
                          eResultOk);
                ASSERT_EQ(mDevice->EndScene(), eResultOk);
                const Image image = Read();
                for (uint32_t y = 0; y < kHeight; ++y)
                    for (uint32_t x = 0; x < kWidth; ++x) {
                        // The right and bottom bounds are exclusive: the second viewport covers
                        // columns 2 to 10 and rows 3 to 9.
                        const bool inside = x >= viewport.mX && x < viewport.mX + viewport.mWidth && y >= viewport.mY &&
                                            y < viewport.mY + viewport.mHeight;
                        EXPECT_EQ(Pixel(image, x, y), inside ? white : 0xFF000000u)
                            << x << "," << y << (shaders ? " shaders" : " fixed") << (asFan ? " fan" : " strip");
                    }
            }
        }
    }
}

TEST_F(GLDeviceTest, CullModesCullTheirWindingOnScreen)
{
    // Clockwise on screen (y grows downwards): top left, top right, bottom left.
    std::vector<Vertex> clockwise = {
        {-1, 1, 0.5f, 0xFFFF0000, 0, 0}, {1, 1, 0.5f, 0xFFFF0000, 0, 0}, {-1, -1, 0.5f, 0xFFFF0000, 0, 0}};
    // Swapping the last two corners reverses the winding and keeps the same area.
    std::vector<Vertex> counter = {clockwise[0], clockwise[2], clockwise[1]};
    mDevice->SetRenderState(eRenderLighting, 0);
    struct Case {
        uint32_t mCull;
        bool mClockwiseDrawn, mCounterDrawn;
    } cases[] = {{eCullCounterClockwise, true, false}, {eCullClockwise, false, true}, {eCullNone, true, true}};
    // Each mode is tried with both windings, so a mode that culls the wrong side fails twice and
    // one that culls nothing fails once.
    for (const Case& c : cases) {
        mDevice->SetRenderState(eRenderCullMode, c.mCull);
        for (bool cw : {true, false}) {
            mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
            Draw(ePrimitiveTriangleList, cw ? clockwise : counter);
            // Pixel (2, 2) lies near the top left corner, well inside the triangle in both
            // windings.
            bool drawn = Pixel(Read(), 2, 2) == 0xFFFF0000;
            EXPECT_EQ(drawn, cw ? c.mClockwiseDrawn : c.mCounterDrawn) << "cull " << c.mCull << " clockwise " << cw;
        }
    }
}

TEST_F(GLDeviceTest, DepthRunsFromZeroToOne)
{
    mDevice->SetRenderState(eRenderLighting, 0);
    // Draws must be strictly nearer than the cleared 0.5, so the cases on either side of it show
    // that depth is neither reversed nor rescaled.
    mDevice->SetRenderState(eRenderZFunc, eCompareLess);
    struct Case {
        float mZ;
        bool mDrawn;
    } cases[] = {{0.4f, true}, {0.49f, true}, {0.51f, false}, {0.9f, false}};
    for (const Case& c : cases) {
        // A drawn quad may leave its own depth behind, so each case starts from 0.5 again.
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 0.5f, 0);
        DrawQuad(c.mZ, 0xFF00FF00);
        EXPECT_EQ(Pixel(Read(), 5, 5) == 0xFF00FF00, c.mDrawn) << c.mZ;
    }
    // A depth range squeezes the values: 0.9 lands at 0.45 in 0..0.5.
    ASSERT_EQ(mDevice->SetViewport({0, 0, kWidth, kHeight, 0.0f, 0.5f}), eResultOk);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 0.5f, 0);
    // The same 0.9 was hidden in the full range above; at 0.45 it is in front of 0.5 and shows.
    DrawQuad(0.9f, 0xFF00FF00);
    EXPECT_EQ(Pixel(Read(), 5, 5), 0xFF00FF00u);
}

TEST_F(GLDeviceTest, DepthBiasMovesByDepthRangeUnits)
{
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->SetRenderState(eRenderZFunc, eCompareLess);
    // 16 steps of the 24-bit buffer behind the cleared depth.
    const float z = 0.5f + 16.0f / 16777216.0f;
    // The quad starts 16 steps behind. A bias of -32 steps puts it 16 in front, so it shows; -4
    // leaves it 12 behind, so it stays hidden. The last case moves it by a quarter of the whole
    // range, which shows that the bias is not counted in buffer steps.
    struct Case {
        float mBias;
        bool mDrawn;
    } cases[] = {{0.0f, false}, {-32.0f / 16777216.0f, true}, {-4.0f / 16777216.0f, false}, {-0.25f, true}};
    for (const Case& c : cases) {
        // Render states are 32-bit integers, so the float travels as its bit pattern; a plain
        // conversion would turn these small biases into 0.
        mDevice->SetRenderState(eRenderDepthBias, std::bit_cast<uint32_t>(c.mBias));
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 0.5f, 0);
        DrawQuad(z, 0xFF00FF00);
        EXPECT_EQ(Pixel(Read(), 5, 5) == 0xFF00FF00, c.mDrawn) << c.mBias;
    }
}

TEST_F(GLDeviceTest, ScissorTestKeepsDrawsInsideTheRectangle)
{
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    // Columns 3 to 8 of the single row 5. Being one row high and off centre, it would show a
    // vertical flip or an error of one row.
    ASSERT_EQ(mDevice->SetScissorRect({3, 5, 9, 6}), eResultOk);
    mDevice->SetRenderState(eRenderScissorTestEnable, 1);
    DrawQuad(0.5f, 0xFF0000FF);
    EXPECT_TRUE(Filled(Read(), 3, 5, 9, 6, 0xFF0000FF, 0xFF000000));
    // The left edge lies beyond the right one, so the rectangle is refused.
    EXPECT_EQ(mDevice->SetScissorRect({5, 5, 4, 6}), eResultInvalidCall);
}

TEST_F(GLDeviceTest, AlphaTestComparesTheAlphaByte)
{
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->SetRenderState(eRenderAlphaTestEnable, 1);
    // Takes alpha from the vertex colour, so the value tested is the 0x40 of the quad below.
    mDevice->SetTextureStageState(0, eStageAlphaArg1, eTextureArgDiffuse);
    struct Case {
        uint32_t mFunc, mRef;
        bool mDrawn;
    } cases[] = {{eCompareGreater, 0x3F, true},     {eCompareGreater, 0x40, false}, {eCompareEqual, 0x40, true},
                 {eCompareLess, 0x40, false},       {eCompareNever, 0x00, false},   {eCompareAlways, 0xFF, true},
                 {eCompareGreaterEqual, 0x40, true}};
    // Alpha is the left side of the comparison: 0x40 is greater than 0x3F but not than 0x40.
    // References right beside the value show that bytes are compared exactly.
    for (const Case& c : cases) {
        mDevice->SetRenderState(eRenderAlphaFunc, c.mFunc);
        mDevice->SetRenderState(eRenderAlphaRef, c.mRef);
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
        DrawQuad(0.5f, 0x40FFFFFF);
        // A rejected quad leaves the cleared 0xFF000000, so comparing the whole pixel tells the
        // two outcomes apart.
        EXPECT_EQ(Pixel(Read(), 5, 5) == 0x40FFFFFF, c.mDrawn) << c.mFunc << " " << c.mRef;
    }
}

TEST_F(GLDeviceTest, FogMixesTheFogColourByTheVertexFactor)
{
    GfxRef<GfxShader> vs = Shader(eShaderVertex, kPositionColorVS);
    GfxRef<GfxShader> ps = Shader(eShaderPixel, kColorPS);
    mDevice->SetVertexShader(vs.Get());
    mDevice->SetPixelShader(ps.Get());
    const float fog[4] = {0.75f, 0, 0, 0}; // the shader's fog factor is 1 - 0.75
    mDevice->SetVertexShaderConstantF(0, fog, 1);
    mDevice->SetRenderState(eRenderFogColor, 0xFFFFFFFF);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    // The quad is black, so any brightness in the second reading comes from the fog colour alone.
    DrawQuad(0.5f, 0xFF000000);
    EXPECT_EQ(Pixel(Read(), 5, 5), 0xFF000000u); // fog off
    mDevice->SetRenderState(eRenderFogEnable, 1);
    DrawQuad(0.5f, 0xFF000000);
    // 0.75 * 255 is 191.25, which is stored as 191, or 0xBF.
    EXPECT_EQ(Pixel(Read(), 5, 5), 0xFFBFBFBFu); // 0.75 of white
}

TEST_F(GLDeviceTest, SRGBWritesEncodeOnlyWhenSwitchedOn)
{
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    // Drawn with encoding off first, so the same grey shows both the untouched and the encoded
    // value.
    DrawQuad(0.5f, 0xFF808080);
    EXPECT_EQ(Pixel(Read(), 5, 5), 0xFF808080u);
    mDevice->SetRenderState(eRenderSRGBWriteEnable, 1);
    DrawQuad(0.5f, 0xFF808080);
    // Linear 128/255 encodes to 188.
    EXPECT_EQ(Pixel(Read(), 5, 5), 0xFFBCBCBCu);
}

TEST_F(GLDeviceTest, BlendingFollowsTheBlendStates)
{
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF204060, 1.0f, 0);
    mDevice->SetRenderState(eRenderAlphaBlendEnable, 1);
    // One and one add source and target: 0x20, 0x40 and 0x60 each gain 0x10, while alpha is
    // already full and stays at 0xFF.
    mDevice->SetRenderState(eRenderSrcBlend, eBlendOne);
    mDevice->SetRenderState(eRenderDestBlend, eBlendOne);
    DrawQuad(0.5f, 0xFF101010);
    EXPECT_EQ(Pixel(Read(), 5, 5), 0xFF305070u);
    // The next quad is added to the result of the first, but only red may change: it goes from
    // 0x30 to 0x40, and green and blue keep 0x50 and 0x70.
    mDevice->SetRenderState(eRenderColorWriteEnable, eColorWriteRed | eColorWriteAlpha);
    DrawQuad(0.5f, 0xFF101010);
    EXPECT_EQ(Pixel(Read(), 5, 5), 0xFF405070u);
}
