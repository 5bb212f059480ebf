/*
 * Fills textures through LockRect and checks that sampling them on the GL device gives the values
 * the CPU codecs or the written texels call for. Sample is the common path: it draws a quad with
 * the texture on stage 0 into a small float target, reads that target back and returns one texel
 * as a Color, which Near compares within a tolerance. The target and shaders are made by a test's
 * first Sample and kept until it ends, so mTarget is null before that. Sample leaves its target,
 * shaders and texture bound, and it does not touch sampler states, so a test sets those itself.
 */
#include <cmath>

#include "Platform/gfx/gl/tests/GLTestDevice.h"
#include "Platform/image/texels/BlockCompression.h"
#include "Platform/image/texels/TexelCodec.h"

using namespace gl_test;

namespace {

class GLTextureTest : public GLDeviceTest {
protected:
    // Samples texel (1, 1) of `texture` with point filtering into a float
    // target, so signed and wide values arrive as they are.
    Color Sample(GfxTexture* texture, uint32_t x = 1, uint32_t y = 1)
    {
        // Made once per test, on the first call; later calls only bind again.
        if (!mTarget) {
            EXPECT_EQ(mDevice->CreateTexture(4, 4, 1, eUsageRenderTarget, eFormatA32B32G32R32F, ePoolDefault,
                                             mTarget.ReleaseAndGetAddressOf()),
                      eResultOk);
            mTarget->GetSurfaceLevel(0, mTargetSurface.ReleaseAndGetAddressOf());
            mVS = Shader(eShaderVertex, kPositionColorVS);
            mPS = Shader(eShaderPixel, kSamplePS);
        }
        mDevice->SetRenderTarget(0, mTargetSurface.Get());
        mDevice->SetVertexShader(mVS.Get());
        mDevice->SetPixelShader(mPS.Get());
        mDevice->SetTexture(0, texture);
        // With the depth test off, stored depth values cannot reject the quad at z 0.5.
        mDevice->SetRenderState(eRenderZEnable, 0);
        // The quad is sized for this 4 x 4 target, not for the fixture's 16 x 16: its shift is 1/4
        // in clip space, half of a pixel that is 2/4 wide.
        Draw(ePrimitiveTriangleStrip, FullScreenQuad(4, 4));
        Image image;
        EXPECT_TRUE(mDevice->ReadSurface(mTargetSurface.Get(), image));
        Color c;
        // A texel is four 32-bit floats, so 16 bytes; texel (1, 1) starts at mPitch + 16. The copy
        // relies on Color having that same layout.
        std::memcpy(&c, image.GetLevel(0).mpData + y * image.GetLevel(0).mPitch + x * 16, sizeof(c));
        return c;
    }

    GfxRef<GfxTexture> mTarget;
    GfxRef<GfxSurface> mTargetSurface;
    GfxRef<GfxShader> mVS, mPS;
};

::testing::AssertionResult Near(const Color& actual, const Color& expected, float tolerance)
{
    const float a[4] = {actual.r, actual.g, actual.b, actual.a};
    const float e[4] = {expected.r, expected.g, expected.b, expected.a};
    // Written as a negated <= so that a NaN in either colour fails; a plain > would let it pass.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - e[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "(" << a[0] << " " << a[1] << " " << a[2] << " " << a[3] << ") instead of (" << e[0] << " "
                   << e[1] << " " << e[2] << " " << e[3] << ")";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(GLTextureTest, EveryFormatSamplesToWhatItsTexelsHold)
{
    const SurfaceFormat formats[] = {
        eFormatA8R8G8B8,      eFormatX8R8G8B8,     eFormatA8B8G8R8,
        eFormatX8B8G8R8,      eFormatR8G8B8,       eFormatR5G6B5,
        eFormatX1R5G5B5,      eFormatA1R5G5B5,     eFormatA4R4G4B4,
        eFormatR3G3B2,        eFormatA8,           eFormatA8R3G3B2,
        eFormatX4R4G4B4,      eFormatL8,           eFormatA8L8,
        eFormatA4L4,          eFormatA2B10G10R10,  eFormatA2R10G10B10,
        eFormatG16R16,        eFormatA16B16G16R16, eFormatL16,
        eFormatV8U8,          eFormatL6V5U5,       eFormatX8L8V8U8,
        eFormatQ8W8V8U8,      eFormatV16U16,       eFormatA2W10V10U10,
        eFormatQ16W16V16U16,  eFormatR16F,         eFormatG16R16F,
        eFormatA16B16G16R16F, eFormatR32F,         eFormatG32R32F,
        eFormatA32B32G32R32F,
    };
    // The four channels differ, so a swapped pair shows up as a mismatch.
    const Color source = {0.8f, 0.4f, 0.2f, 0.6f};
    for (SurfaceFormat format : formats) {
        GfxRef<GfxTexture> texture;
        ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, format, ePoolManaged, texture.ReleaseAndGetAddressOf()), eResultOk)
            << format;
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), eResultOk);
        Color row[4] = {source, source, source, source};
        for (uint32_t y = 0; y < 4; ++y)
            TexelCodec::EncodeRow(format, row, 4, static_cast<uint8_t*>(locked.mpBits) + y * locked.mPitch);
        Color expected;
        // The expectation comes from the stored bytes, not from `source`, so the loss in encoding
        // does not count: five bits turn 0.8 into about 25/31 = 0.806, already outside the
        // tolerance. It must be read before UnlockRect, while mpBits is still valid. One texel is
        // enough, as all 16 are alike.
        TexelCodec::DecodeRow(format, static_cast<uint8_t*>(locked.mpBits), 1, &expected);
        ASSERT_EQ(texture->UnlockRect(0), eResultOk);
        // Half-float storage of the signed formats keeps 11 bits.
        EXPECT_TRUE(Near(Sample(texture.Get()), expected, 0.002f)) << "format " << format;
    }
}

TEST_F(GLTextureTest, BlockCompressedTexturesEqualTheirCpuDecode)
{
    for (SurfaceFormat format : {eFormatDXT1, eFormatDXT2, eFormatDXT3, eFormatDXT4, eFormatDXT5}) {
        // A gradient with an alpha ramp, so every block mode is exercised.
        uint8_t rgba[64];
        for (uint32_t i = 0; i < 16; ++i) {
            rgba[i * 4 + 0] = uint8_t(i * 16);
            rgba[i * 4 + 1] = uint8_t(255 - i * 12);
            rgba[i * 4 + 2] = uint8_t(40 + (i % 4) * 50);
            // DXT1 gets only alpha 0 or 255, with the first three texels transparent; the others
            // ramp from 0 to 15 * 17 = 255.
            rgba[i * 4 + 3] = format == eFormatDXT1 ? (i < 3 ? 0 : 255) : uint8_t(i * 17);
        }
        uint8_t block[16];
        BlockCompression::EncodeBlock(format, rgba, 0xFFFF, block);
        uint8_t decoded[64];
        BlockCompression::DecodeBlock(format, block, decoded);

        GfxRef<GfxTexture> texture;
        ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, format, ePoolManaged, texture.ReleaseAndGetAddressOf()),
                  eResultOk);
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), eResultOk);
        // A 4 x 4 texture is a single block, so one copy without regard to the pitch fills it.
        // BlockBytes sets the length because `block` has room for 16 bytes and not every format
        // uses them all.
        std::memcpy(locked.mpBits, block, BlockCompression::BlockBytes(format));
        ASSERT_EQ(texture->UnlockRect(0), eResultOk);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const uint8_t* e = &decoded[(y * 4 + x) * 4];
                Color expected = {e[0] / 255.0f, e[1] / 255.0f, e[2] / 255.0f, e[3] / 255.0f};
                // Interpolated colours may round the other way: one step.
                EXPECT_TRUE(Near(Sample(texture.Get(), x, y), expected, 1.01f / 255.0f))
                    << "format " << format << " texel " << x << "," << y;
            }
    }
}

TEST_F(GLTextureTest, SRGBReadsDecodeOnlyWhenTheSamplerAsks)
{
    GfxRef<GfxTexture> texture;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, eFormatA8R8G8B8, ePoolManaged, texture.ReleaseAndGetAddressOf()),
              eResultOk);
    // The same byte in all four channels keeps channel order out of the result.
    Fill(texture.Get(), 0, [](uint32_t, uint32_t) { return 0x80808080u; });
    // Sampled before the state is set, so this also pins the default: no decoding.
    EXPECT_TRUE(Near(Sample(texture.Get()), {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f}, 1e-4f));
    mDevice->SetSamplerState(0, eSamplerSRGBTexture, 1);
    // sRGB 128 is linear 0.2158; alpha stays linear.
    EXPECT_TRUE(Near(Sample(texture.Get()), {0.2158f, 0.2158f, 0.2158f, 128 / 255.0f}, 0.002f));
}

TEST_F(GLTextureTest, LevelsLockAndSampleOnTheirOwn)
{
    GfxRef<GfxTexture> texture;
    // A level count of 0 asks for the whole chain: 8, 4, 2 and 1 texels wide, hence the 4 levels
    // below.
    ASSERT_EQ(mDevice->CreateTexture(8, 8, 0, 0, eFormatA8R8G8B8, ePoolManaged, texture.ReleaseAndGetAddressOf()),
              eResultOk);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    // Red names the level: 0, 60, 120 and 180.
    for (uint32_t level = 0; level < 4; ++level)
        Fill(texture.Get(), level, [&](uint32_t, uint32_t) { return GfxColorARGB(0xFF, level * 60, 0, 0); });
    // One lock at a time; a rectangle off the block grid or the level is refused.
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(1, locked, nullptr, 0), eResultOk);
    EXPECT_EQ(texture->LockRect(1, locked, nullptr, 0), eResultInvalidCall);
    ASSERT_EQ(texture->UnlockRect(1), eResultOk);
    // Level 1 is 4 x 4, so a right edge of 5 is one too far. The level was unlocked first, so the
    // refusal can only come from the rectangle.
    GfxRect outside = {0, 0, 5, 4};
    EXPECT_EQ(texture->LockRect(1, locked, &outside, 0), eResultInvalidCall);
    // The most detailed level sampled follows SetLOD.
    EXPECT_TRUE(Near(Sample(texture.Get()), {0, 0, 0, 1}, 1e-4f));
    // SetLOD returns the previous setting, 0 here. Level 2 then shows as red 2 * 60 = 120.
    EXPECT_EQ(texture->SetLOD(2), 0u);
    EXPECT_TRUE(Near(Sample(texture.Get()), {120 / 255.0f, 0, 0, 1}, 1e-4f));
    // Render targets have no CPU copy to lock.
    EXPECT_EQ(mTarget->LockRect(0, locked, nullptr, 0), eResultInvalidCall);
}
