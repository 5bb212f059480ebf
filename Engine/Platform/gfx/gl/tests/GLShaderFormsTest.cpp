// Pixel programs drawn in forms without the device's alpha-test and fog
// tails where their draws have those states off: every state a draw can
// have draws what the program with both tails draws, bit for bit.
#include "Platform/gfx/gl/tests/GLTestDevice.h"

using namespace gl_test;

namespace {

// Colour and alpha differing in every pixel, so that an alpha test keeps
// some and drops others, and fog mixes distinct colours.
std::vector<Vertex> GradientQuad(uint32_t width, uint32_t height)
{
    std::vector<Vertex> quad = FullScreenQuad(width, height);
    const uint32_t colours[4] = {0x00FF2010u, 0x5520C040u, 0xAA4010F0u, 0xFFF0F0F0u};
    for (size_t i = 0; i < quad.size(); ++i)
        quad[i].mColor = colours[i];
    return quad;
}

struct States {
    uint32_t mAlphaTest, mAlphaFunc, mAlphaRef, mFog;
    unsigned mTails; // the tails of the form drawn
};

constexpr States kStates[] = {
    {0, eCompareGreater, 0x80, 0, 0},
    {1, eCompareGreater, 0x80, 0, GLShaderSource::kTailAlphaTest},
    {1, eCompareLessEqual, 0x30, 1, GLShaderSource::kAllTails},
    {0, eCompareGreater, 0x80, 1, GLShaderSource::kTailFog},
    // Always passing: nothing to discard.
    {1, eCompareAlways, 0x80, 1, GLShaderSource::kTailFog},
    {1, eCompareNever, 0x00, 0, GLShaderSource::kTailAlphaTest},
};

} // namespace

TEST_F(GLDeviceTest, AProgramFollowsTheAlphaTestAndFogStatesAcrossItsForms)
{
    GfxRef<GfxShader> vs = Shader(eShaderVertex, kPositionColorVS);
    GfxRef<GfxShader> ps = Shader(eShaderPixel, kColorPS);
    const float fog[4] = {0.375f, 0, 0, 0};
    mDevice->SetVertexShaderConstantF(0, fog, 1);
    mDevice->SetRenderState(eRenderFogColor, 0xFF3060A0u);
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->SetTextureStageState(0, eStageAlphaArg1, eTextureArgDiffuse);
    // The effect's programs, then the fixed-function stages.
    for (bool shaders : {true, false}) {
        mDevice->SetVertexShader(shaders ? vs.Get() : nullptr);
        mDevice->SetPixelShader(shaders ? ps.Get() : nullptr);
        uint64_t compiled = 0;
        for (const States& s : kStates) {
            mDevice->SetRenderState(eRenderAlphaTestEnable, s.mAlphaTest);
            mDevice->SetRenderState(eRenderAlphaFunc, s.mAlphaFunc);
            mDevice->SetRenderState(eRenderAlphaRef, s.mAlphaRef);
            mDevice->SetRenderState(eRenderFogEnable, s.mFog);
            Image pictures[2];
            for (bool forms : {true, false}) {
                mDevice->EnableTailForms(forms);
                mDevice->ResetStats();
                mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
                Draw(ePrimitiveTriangleStrip, GradientQuad(kWidth, kHeight));
                const GLDeviceStats& stats = mDevice->GetStats();
                EXPECT_EQ(stats.mDrawsByTails[forms ? s.mTails : GLShaderSource::kAllTails], 1u);
                if (forms)
                    compiled += stats.mTailFormCompiles;
                else
                    EXPECT_EQ(stats.mTailFormCompiles, 0u);
                pictures[forms ? 0 : 1] = Read();
            }
            int differing = 0;
            for (uint32_t y = 0; y < kHeight; ++y)
                for (uint32_t x = 0; x < kWidth; ++x)
                    differing += Pixel(pictures[0], x, y) != Pixel(pictures[1], x, y);
            EXPECT_EQ(differing, 0) << (shaders ? "shaders" : "fixed stages") << ", alpha test " << s.mAlphaTest
                                    << " func " << s.mAlphaFunc << ", fog " << s.mFog;
        }
        mDevice->EnableTailForms(true);
        // Each form without a tail compiled once: no tails, alpha test only, fog only.
        EXPECT_EQ(compiled, 3u) << (shaders ? "shaders" : "fixed stages");
    }
    // The pictures differ between the states: the forms were not all alike.
    mDevice->SetRenderState(eRenderAlphaTestEnable, 1);
    mDevice->SetRenderState(eRenderAlphaFunc, eCompareGreater);
    mDevice->SetRenderState(eRenderAlphaRef, 0x80);
    mDevice->SetRenderState(eRenderFogEnable, 0);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    Draw(ePrimitiveTriangleStrip, GradientQuad(kWidth, kHeight));
    const Image tested = Read();
    EXPECT_EQ(Pixel(tested, 0, 0), 0xFF000000u);                    // alpha 0: discarded
    EXPECT_NE(Pixel(tested, kWidth - 1, kHeight - 1), 0xFF000000u); // alpha near 255: drawn
    mDevice->SetRenderState(eRenderAlphaTestEnable, 0);
    mDevice->SetRenderState(eRenderFogEnable, 1);
    Draw(ePrimitiveTriangleStrip, GradientQuad(kWidth, kHeight));
    EXPECT_NE(Pixel(Read(), 0, 0) & 0xFFFFFF, 0xFF2010u); // fogged
}

TEST_F(GLDeviceTest, ProgramsMadeForADrawAreCountedWithTheirTimeOnce)
{
    GfxRef<GfxShader> vs = Shader(eShaderVertex, kPositionColorVS);
    GfxRef<GfxShader> ps = Shader(eShaderPixel, kColorPS);
    mDevice->SetVertexShader(vs.Get());
    mDevice->SetPixelShader(ps.Get());
    mDevice->SetRenderState(eRenderFogEnable, 0);
    mDevice->ResetStats();
    // Without the alpha test: a form without the tail, made once.
    mDevice->SetRenderState(eRenderAlphaTestEnable, 0);
    Draw(ePrimitiveTriangleStrip, GradientQuad(kWidth, kHeight));
    Draw(ePrimitiveTriangleStrip, GradientQuad(kWidth, kHeight));
    GLDeviceStats stats = mDevice->GetStats();
    EXPECT_EQ(stats.mDraws, 2u);
    EXPECT_EQ(stats.mProgramsMade, 1u);
    EXPECT_EQ(stats.mFormsMade, 1u);
    EXPECT_GT(stats.mProgramMakeNanoseconds, 0u);
    EXPECT_EQ(stats.mFormMakeNanoseconds, stats.mProgramMakeNanoseconds);
    // Forms switched off: the program as written, made once, not a form.
    mDevice->EnableTailForms(false);
    Draw(ePrimitiveTriangleStrip, GradientQuad(kWidth, kHeight));
    Draw(ePrimitiveTriangleStrip, GradientQuad(kWidth, kHeight));
    mDevice->EnableTailForms(true);
    Draw(ePrimitiveTriangleStrip, GradientQuad(kWidth, kHeight));
    stats = mDevice->GetStats();
    EXPECT_EQ(stats.mDraws, 5u);
    EXPECT_EQ(stats.mProgramsMade, 2u);
    EXPECT_EQ(stats.mFormsMade, 1u);
    EXPECT_GT(stats.mProgramMakeNanoseconds, stats.mFormMakeNanoseconds);
}
