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

namespace {

// The levels effect's arithmetic on a gradient: each channel stretched
// between black and white and raised to 1 / intensity.
const char* kLevelsPS = R"(#version 330 core
#pragma velmora_shader ps_3_0
layout(std140) uniform PixelConstants { vec4 c[512]; };
#define levelsWhite c[0].x
#define levelsBlack c[1].x
#define levelsIntensity c[2].x
in vec4 vColor;
void main()
{
    float range = max(levelsWhite - levelsBlack, 0.0001);
    vec3 stretched = clamp((vColor.rgb - vec3(levelsBlack)) / range, 0.0, 1.0);
    float gamma = levelsIntensity > 0.0001 ? 1.0 / levelsIntensity : 1.0;
    oC0 = vec4(pow(stretched, vec3(gamma)), vColor.a);
}
)";

} // namespace

// At intensity 1 the program is drawn in a form that reads it as 1.0 (made
// once, for as long as the register holds 1), and draws the program's
// picture: exactly the stretched colour, where the program's power of 1 may
// round a channel differently by one step. At any other intensity the
// program as written draws.
TEST_F(GLDeviceTest, AUniformHoldingItsListedValueIsDrawnAsAConstant)
{
    GfxRef<GfxShader> vs = Shader(eShaderVertex, kPositionColorVS);
    GfxRef<GfxShader> ps = Shader(eShaderPixel, kLevelsPS);
    mDevice->SetVertexShader(vs.Get());
    mDevice->SetPixelShader(ps.Get());
    mDevice->SetRenderState(eRenderFogEnable, 0);
    mDevice->SetRenderState(eRenderAlphaTestEnable, 0);
    auto draw = [&](float intensity, bool forms) {
        const float levels[3][4] = {{0.9f, 0, 0, 0}, {0.04f, 0, 0, 0}, {intensity, 0, 0, 0}};
        mDevice->SetPixelShaderConstantF(0, &levels[0][0], 3);
        mDevice->EnableValueForms(forms);
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
        Draw(ePrimitiveTriangleStrip, GradientQuad(kWidth, kHeight));
        return Read();
    };
    mDevice->ResetStats();
    const Image asWritten = draw(1.0f, false);
    EXPECT_EQ(mDevice->GetStats().mValueFormDraws, 0u);
    const Image form = draw(1.0f, true);
    draw(1.0f, true);
    const GLDeviceStats stats = mDevice->GetStats();
    EXPECT_EQ(stats.mValueFormDraws, 2u);
    EXPECT_EQ(stats.mValueFormCompiles, 1u);
    int differing = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t a = Pixel(asWritten, x, y), b = Pixel(form, x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                const int step = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
                EXPECT_LE(step * step, 1) << x << "," << y;
            }
            differing += a != b;
        }
    EXPECT_LE(differing, int(kWidth * kHeight / 16));
    const Image other = draw(0.5f, true);
    EXPECT_EQ(mDevice->GetStats().mValueFormDraws, 2u) << "intensity 0.5 reads its register";
    EXPECT_EQ(mDevice->GetStats().mValueFormCompiles, 1u);
    EXPECT_NE(Pixel(other, kWidth / 2, kHeight / 2), Pixel(form, kWidth / 2, kHeight / 2));
    mDevice->EnableValueForms(true);
}
