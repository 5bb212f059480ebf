/*
 * Exercises the ways a Z6Texture gets its device texture on a recording device: solid colours,
 * gradients, lookup tables, render targets, copies, derived maps and adopted surfaces. A test
 * builds a texture, then checks its texels, its size and format members, the video memory it
 * claims or the console lines it caused. The release tests follow ownership: which textures share
 * a device texture, what ReleaseAll empties and what survives it. The fixture's device has to be
 * installed before a texture is created, which SetUp of the base class sees to.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "containers/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "TextureTestSupport.h"

using namespace texture_test;
using velmora_test::ConsoleLine;

namespace {

class Z6TextureCreateTest : public TextureTest {};

// A callback that counts its calls and keeps the value it was called with.
class CountingCallback : public FunctionBase {
public:
    // The count and the value live in the test's locals, so they can be read without keeping a
    // pointer to the callback; they must outlive it.
    CountingCallback(int& calls, void*& seen) : mCalls(calls), mSeen(seen) {}
    // Identity is the test, so two counting callbacks differ even when they share their counters.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription*) override
    {
        ++mCalls;
        mSeen = value;
    }
    int& mCalls;
    void*& mSeen;
};

TEST_F(Z6TextureCreateTest, ASolidColourScalesBy254IntoTheRealFormatsByteOrder)
{
    Z6Texture texture;
    // Scaled by 254 and truncated, red 0.5 gives 127, green 0.25 gives 63 and blue 1.0 gives 254.
    texture.CreateSolidColor(Vector3(0.5f, 0.25f, 1.0f));
    ASSERT_NE(texture.GetD3DTexture(), nullptr);
    EXPECT_EQ(texture.mWidth, 4u);
    EXPECT_EQ(texture.mNumMipLevels, 1u);
    // 16 texels at 4 bytes; the expected claim is the same if the real format has 3 bytes a texel.
    EXPECT_EQ(texture.GetVramSize(), 64);
    void* data;
    int32_t pitch;
    ASSERT_TRUE(texture.LockRect(0, &data, &pitch));
    // The device may hold the colour in 24 bits, so the texel step follows the real format.
    // Texels() reads 4 bytes a texel and would not do here. Both layouts start with blue, green,
    // red.
    const uint32_t texelBytes = texture.mD3DFormat == eFormatR8G8B8 ? 3 : 4;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t* t = static_cast<uint8_t*>(data) + y * pitch + x * texelBytes;
            EXPECT_EQ(t[0], 254); // blue
            EXPECT_EQ(t[1], 63);  // trunc(63.5)
            EXPECT_EQ(t[2], 127); // red
        }
    texture.UnlockRect(0);
}

TEST_F(Z6TextureCreateTest, AGradientAdvancesAfterEveryRunOfTexels)
{
    const Vector3 black(0, 0, 0), white(1, 1, 1);
    struct Case {
        uint32_t steps;
        std::vector<uint32_t> row;
    };
    // The width of 4 is split into runs. Four steps change colour at each texel by a third: 0x00,
    // 0x55, 0xAA, 0xFF. Three steps give runs of two texels, so the row ends on the middle grey
    // 0x80 and never reaches white. A single step has no second colour to move to and stays black.
    for (const Case& c : {Case{4, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
                          Case{2, {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}},
                          Case{1, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
                          Case{3, {0xFF000000, 0xFF000000, 0xFF808080, 0xFF808080}}}) {
        Z6Texture texture;
        texture.CreateGradient(4, 2, black, white, c.steps);
        // Height is 2 and the gradient runs along x, so both rows hold the same texels.
        std::vector<uint32_t> both = c.row;
        both.insert(both.end(), c.row.begin(), c.row.end());
        EXPECT_EQ(Texels(texture), both) << c.steps << " steps";
        EXPECT_EQ(texture.GetVramSize(), 32);
    }
}

TEST_F(Z6TextureCreateTest, AGradientWithNoOrTooManyStepsReleasesTheTextureItHad)
{
    // Five steps are more than the four texels of the width, so a run would be shorter than one
    // texel.
    for (uint32_t steps : {0u, 5u}) {
        Z6Texture texture;
        texture.mName = "grad";
        texture.CreateGradient(4, 1, Vector3(0, 0, 0), Vector3(1, 1, 1), 2);
        ASSERT_NE(texture.GetD3DTexture(), nullptr);
        // Counted while the first gradient is alive: one less afterwards means that it was
        // released and no new texture took its place.
        const uint32_t live = mDevice->GetLiveResourceCount();
        mCapture.Clear();
        texture.CreateGradient(4, 1, Vector3(0, 0, 0), Vector3(1, 1, 1), steps);
        EXPECT_EQ(texture.GetD3DTexture(), nullptr);
        EXPECT_EQ(mDevice->GetLiveResourceCount(), live - 1);
        EXPECT_EQ(mCapture.Lines(),
                  (std::vector<ConsoleLine>{{2, "Render", "Z6Texture::_ReleaseD3DTexture: Released \"grad\""}}));
    }
}

TEST_F(Z6TextureCreateTest, TheBumpLookupTableHoldsTheClampedAngleFirstThenTheRisingAngle)
{
    Z6Texture texture;
    texture.mName = "lookup";
    // The arguments do not set the size: the table is 256 x 1 whatever is asked for.
    texture.CreateBumpLookup(17, 3);
    EXPECT_EQ(texture.mWidth, 256u);
    EXPECT_EQ(texture.mHeight, 1u);
    const std::vector<uint32_t> texels = Texels(texture);
    ASSERT_EQ(texels.size(), 256u);
    // sin and cos of 0.7853 give 216.79 and 216.81; blue then green.
    EXPECT_EQ(texels[0], 0xFF7FD8D8u);
    // The angle stays at 0.7853 until the rising one passes it. A step is about 0.0053356, so
    // texel 147 would be at 0.7843, still below, and texel 148 is at 0.7897, the first above.
    EXPECT_EQ(texels[147], texels[0]);
    EXPECT_NE(texels[148], texels[0]);
    // The last angle is 255 steps of (pi / 2) / (256 * 1.15): sin 0.978, cos 0.209.
    EXPECT_EQ(texels[255], 0xFF7F99FBu);
    // Unfiltered and clamped, a lookup gets a stored entry unblended, and a coordinate past the
    // end stays on the edge texel.
    EXPECT_EQ(texture.mSamplerState.GetSamplerState(Z6SamplerStateBlock::eSSFiltered), 0u);
    EXPECT_EQ(texture.mSamplerState.GetSamplerState(Z6SamplerStateBlock::eSSAddressU), Z6SamplerStateBlock::eSSClamp);
    EXPECT_EQ(mCapture.Lines(), (std::vector<ConsoleLine>{{2, "Render", "Setup Bumpmap Lookup: \"lookup\""}}));
    EXPECT_EQ(texture.GetVramSize(), 0);
}

TEST_F(Z6TextureCreateTest, TheDiffuseEnvironmentMapIsAGreyDiscRisingToItsCentre)
{
    // 5 x 5 puts texels at x, y in -1, -0.5, 0, 0.5, 1: the border lies on or
    // outside the circle, the centre at its top.
    struct Case {
        int intensity;
        uint8_t outside, diagonal, edgeMiddle, centre;
    };
    // The greys follow 127 + intensity x (1 - 2 r²), with the bracket held at -1 from the circle
    // outward. For intensity 40 the centre is 127 + 40 = 167, the edge middle at r² = 0.25 is 127
    // + 20 = 147, the diagonal at r² = 0.5 is 127, and the outside is 127 - 40 = 87.
    for (const Case& c : {Case{127, 0, 127, 190, 254}, Case{40, 87, 127, 147, 167}}) {
        SCOPED_TRACE(c.intensity);
        std::unique_ptr<Z6Texture> disc = RenderDevice::MakeDiffuseEnvMap(5, c.intensity);
        ASSERT_NE(disc->GetD3DTexture(), nullptr);
        EXPECT_EQ(disc->mD3DFormat, eFormatA8R8G8B8);
        EXPECT_EQ(disc->mNumMipLevels, 1u);
        const std::vector<uint32_t> texels = Texels(*disc);
        ASSERT_EQ(texels.size(), 25u);
        const auto grey = [](uint8_t v) { return uint32_t(v) * 0x010101u; }; // alpha 0
        const uint8_t expected[5][5] = {
            {c.outside, c.outside, c.outside, c.outside, c.outside},
            {c.outside, c.diagonal, c.edgeMiddle, c.diagonal, c.outside},
            {c.outside, c.edgeMiddle, c.centre, c.edgeMiddle, c.outside},
            {c.outside, c.diagonal, c.edgeMiddle, c.diagonal, c.outside},
            {c.outside, c.outside, c.outside, c.outside, c.outside},
        };
        for (uint32_t j = 0; j < 5; ++j)
            for (uint32_t i = 0; i < 5; ++i)
                EXPECT_EQ(texels[j * 5 + i], grey(expected[j][i])) << i << "," << j;
    }
    // Intensities past a byte's half keep every grey inside a byte.
    const std::vector<uint32_t> bright = Texels(*RenderDevice::MakeDiffuseEnvMap(5, 400));
    ASSERT_EQ(bright.size(), 25u);
    // Corner and centre come out as they do for intensity 127.
    EXPECT_EQ(bright[0], 0u);
    EXPECT_EQ(bright[12], 0x00FEFEFEu);
}

TEST_F(Z6TextureCreateTest, RenderTargetsCountTheirKindsBytesPerTexel)
{
    struct Case {
        int code;
        SurfaceFormat format;
        int32_t vram;
    };
    // For 16 texels the claims mean 4, 8 and 2 bytes each. Code 9 gets the same format as code 0
    // but claims nothing, so the claim depends on the code and not on the format.
    for (const Case& c : {Case{0, eFormatA8R8G8B8, 64}, Case{2, eFormatA16B16G16R16F, 128}, Case{4, eFormatR16F, 32},
                          Case{9, eFormatA8R8G8B8, 0}}) {
        Z6Texture texture;
        ASSERT_TRUE(texture.CreateRenderTarget(4, 4, c.code)) << c.code;
        EXPECT_EQ(texture.mD3DFormat, c.format) << c.code;
        EXPECT_EQ(texture.mType, Z6Texture::eTypeRenderTarget);
        EXPECT_EQ(texture.GetVramSize(), c.vram) << c.code;
    }
    // With the allocation made to fail, the call must return false and leave no device texture
    // behind.
    mDevice->FailAllocations(1, eResultInvalidCall);
    Z6Texture failed;
    EXPECT_FALSE(failed.CreateRenderTarget(4, 4, 0));
    EXPECT_EQ(failed.GetD3DTexture(), nullptr);
}

TEST_F(Z6TextureCreateTest, ACopyInAnotherFormatKeepsTheTexelsTypeAndSamplerState)
{
    Z6Texture source;
    source.Create(4, 4, true, true);
    FillPattern(source, 0x50);
    // Both are set by hand after Create, so the copy has to take them from the source rather than
    // from its own creation.
    source.mType = 3;
    source.mSamplerState.mData = 0x77;
    Z6Texture copy;
    copy.CopyFrom(source, eFormatX8R8G8B8);
    EXPECT_EQ(copy.mD3DFormat, eFormatX8R8G8B8);
    EXPECT_EQ(copy.mNumMipLevels, source.mNumMipLevels);
    EXPECT_EQ(copy.mType, 3);
    EXPECT_EQ(copy.mSamplerState.mData, 0x77u);
    EXPECT_EQ(copy.GetVramSize(), source.GetVramSize());
    // X8R8G8B8 stores no alpha, so the copy's top byte is expected to be full.
    std::vector<uint32_t> expected = Texels(source);
    for (uint32_t& texel : expected)
        texel |= 0xFF000000;
    EXPECT_EQ(Texels(copy), expected);
}

// Arrays of textures held by value (a font's pages) assign when they move
// elements: the target lets its own texture go and holds the source's.
TEST_F(Z6TextureCreateTest, AssignmentReleasesTheOldTextureAndCopiesTheSource)
{
    Z6Texture source;
    source.Create(4, 4, true, false);
    FillPattern(source, 0x30);
    source.mName = "page.d3dtx";
    Z6Texture target;
    // Another size than the source's, so a target that kept its old texture would show.
    target.Create(8, 8, true, false);
    target = source;
    EXPECT_EQ(target.mName, String("page.d3dtx"));
    EXPECT_EQ(target.mWidth, 4u);
    // The same device texture, not a copy of its texels: a write through one shows in the other.
    EXPECT_EQ(target.GetD3DTexture(), source.GetD3DTexture());
    EXPECT_EQ(Texels(target), Texels(source));
    // The target holds a reference of its own, so releasing the source must not take the texture
    // from it.
    source.ReleaseAll();
    EXPECT_NE(target.GetD3DTexture(), nullptr);
}

TEST_F(Z6TextureCreateTest, AlphaToHdrRunsOnceUntilReleaseAll)
{
    Z6Texture texture;
    texture.Create(2, 1, true, false);
    void* data;
    int32_t pitch;
    ASSERT_TRUE(texture.LockRect(0, &data, &pitch));
    // In A8R8G8B8 the alpha is the fourth byte of a texel, so offsets 3 and 7 are the alphas of
    // the two texels. Values 7 and 8 sit on either side of the conversion's edge: 7 stays, 8
    // becomes 127.
    static_cast<uint8_t*>(data)[3] = 7;
    static_cast<uint8_t*>(data)[7] = 8;
    texture.UnlockRect(0);
    texture.ConvertAlphaToHdr();
    EXPECT_EQ(Texels(texture)[0] >> 24, 7u);
    EXPECT_EQ(Texels(texture)[1] >> 24, 127u);
    EXPECT_TRUE(texture.mbAlphaHDR);

    ASSERT_TRUE(texture.LockRect(0, &data, &pitch));
    // A new value written after the first conversion shows whether the second call touches the
    // texels; mbAlphaHDR is set, so 200 stays.
    static_cast<uint8_t*>(data)[7] = 200;
    texture.UnlockRect(0);
    texture.ConvertAlphaToHdr();
    EXPECT_EQ(Texels(texture)[1] >> 24, 200u);
    texture.ReleaseAll();
    EXPECT_FALSE(texture.mbAlphaHDR);
}

TEST_F(Z6TextureCreateTest, ADetailMapStretchesTheChannelsFromTheDarkestAndIsKeptByBrightness)
{
    Z6Texture texture;
    // Bytes are blue, green, red, alpha. Doubled, the darkest channel is 40, which lands on 127
    // (0x7F). Green 40 doubles to 80 and gives trunc(151.2) = 0x97; red 200 doubles past 255, is
    // held there and gives 0xFF. The alphas 9 and 10 pass through unchanged.
    MakeRow(texture, "rock", 2, {20, 40, 60, 9, 100, 127, 200, 10});

    Z6Texture* detail = texture.GetDetailMap(0.5f);
    ASSERT_NE(detail, nullptr);
    // m = 40; k = 127.5, r = 127.5: c -> trunc(127.5 + 127.5 (min(2c, 255) - 40) / 215).
    EXPECT_EQ(Texels(*detail), (std::vector<uint32_t>{0x09AE977F, 0x0AFFFEDE}));
    EXPECT_TRUE(texture.mTextureDataFormats.Test(Z6Texture::eDataDetailMap));
    EXPECT_EQ(texture.mDetailMapBrightness, 0.5f);
    // The stored brightness now differs from the 0.5 asked for below, yet the same map comes back
    // and 0.1 is left alone, where the first build had stored 0.5.
    texture.mDetailMapBrightness = 0.1f;
    EXPECT_EQ(texture.GetDetailMap(0.5f), detail);
    EXPECT_EQ(texture.mDetailMapBrightness, 0.1f);
}

TEST_F(Z6TextureCreateTest, ABumpMapTakesWrappedLuminanceDifferences)
{
    // Set before GetBumpMap, since the map is built in the format that the render device's state
    // names.
    mScope->mTestDevice.State().mBumpMapFormat = eFormatX8L8V8U8;
    Z6Texture texture;
    // Grey levels 0, 100, 200 (luminance follows the grey), alpha 40.
    MakeRow(texture, "wall", 3, {0, 0, 0, 40, 100, 100, 100, 40, 200, 200, 200, 40});

    Z6Texture* bump = texture.GetBumpMap();
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(bump->mType, Z6Texture::eTypeBumpMap);
    EXPECT_EQ(bump->mD3DFormat, eFormatX8L8V8U8);
    const std::vector<uint32_t> out = Texels(*bump);
    ASSERT_EQ(out.size(), 3u);
    // du = (H(x-1) - H(x+1)) / 2 with wrapping; dv 0 on a single row.
    auto texel = [](int du, int alpha) { return uint32_t(uint8_t(du)) | uint32_t(alpha) << 16; };
    // Column 0 takes column 2 as its left neighbour, so du = (200 - 100) / 2 = 50. Column 1 gives
    // -100, stored as the byte 0x9C. The source alpha goes into the third byte, the luminance of
    // X8L8V8U8.
    EXPECT_EQ(out[0], texel((200 - 100) / 2, 40));
    EXPECT_EQ(out[1], texel((0 - 200) / 2, 40));
    EXPECT_EQ(out[2], texel((100 - 0) / 2, 40));
    EXPECT_TRUE(texture.mTextureDataFormats.Test(Z6Texture::eDataBumpMap));
    EXPECT_EQ(texture.GetBumpMap(), bump);
}

TEST_F(Z6TextureCreateTest, ReleaseAllCallsTheLoadCallbacksOnceAndEmptiesTheTexture)
{
    Z6Texture texture;
    texture.mName = "t";
    texture.Create(4, 4, false, true);
    int calls = 0;
    void* seen = nullptr;
    texture.GetLoadCallbacks().Add(new CountingCallback(calls, seen));
    // The bump map and the data below are filled in by hand, so that ReleaseAll has something of
    // each kind to drop.
    texture.mpBumpMap = std::make_unique<Z6Texture>();
    texture.mTplTextureData = {1};
    texture.mTplTexutreDataSize = 1;
    mCapture.Clear();
    texture.ReleaseAll();
    // The second call finds nothing left: it must add neither a callback call nor a console line.
    texture.ReleaseAll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &texture);
    EXPECT_EQ(texture.GetD3DTexture(), nullptr);
    EXPECT_EQ(texture.mpBumpMap, nullptr);
    EXPECT_EQ(texture.mTplTexutreDataSize, 0);
    EXPECT_EQ(texture.mTextureDataFormats.mFlags, 0u);
    EXPECT_EQ(texture.mWidth, 0u);
    EXPECT_EQ(mCapture.Lines(),
              (std::vector<ConsoleLine>{{2, "Render", "Z6Texture::_ReleaseD3DTexture: Released \"t\""}}));
}

TEST_F(Z6TextureCreateTest, AnAdoptedTextureIsSharedAndABackBufferViewIsNotOwned)
{
    GfxRef<GfxTexture> outside;
    ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, 0, eFormatA8R8G8B8, ePoolManaged, outside.ReleaseAndGetAddressOf()),
              eResultOk);
    {
        // The inner scope destroys the texture while the test still holds its own reference; the
        // device texture must stay usable afterwards. Adopted memory is not claimed, hence 0
        // bytes.
        Z6Texture texture;
        texture.AdoptD3DTexture(outside.Get());
        EXPECT_EQ(texture.mWidth, 8u);
        EXPECT_EQ(texture.GetVramSize(), 0);
    }
    GfxSurfaceDesc desc;
    EXPECT_EQ(outside->GetLevelDesc(0, desc), eResultOk);

    Z6Texture view;
    // The fixture's device has a 64 x 48 back buffer, which is where the width below comes from.
    ASSERT_TRUE(view.ShareBackBufferSurface());
    EXPECT_EQ(view.mType, Z6Texture::eTypeRenderTarget);
    EXPECT_EQ(view.mWidth, 64u);
    EXPECT_FALSE(view.mbHasTextureData);
    EXPECT_EQ(view.mNumMipLevels, 1u);
}

} // namespace
