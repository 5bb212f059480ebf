/*
 * Checks the GL device on whole images: multisample resolves, resets, presents read back from the
 * front buffer, copies between targets, occlusion counts, a scene compared with a stored picture,
 * and the pass timer. The drawing tests set states, clear, draw and then read pixels back, through
 * Read for a target or GetFrontBufferData for what was presented. Reset imposes an order on them:
 * it is refused while a default-pool resource or the back buffer is held, and it returns render
 * states to their defaults. Tests therefore drop those references before a reset and switch
 * lighting off again after it.
 */
#include <SDL.h>

#include "Platform/gfx/gl/GLPassTimer.h"
#include "Platform/gfx/gl/tests/GLTestDevice.h"

using namespace gl_test;

namespace {

// Parameters for Reset: a 32-bit colour back buffer with a depth buffer, presented without waiting
// for the display. A `multiSample` of 0 means one sample per pixel; otherwise it is the sample
// count.
GfxPresentParams Params(uint32_t width, uint32_t height, uint32_t multiSample = 0)
{
    GfxPresentParams params;
    params.mBackBufferWidth = width;
    params.mBackBufferHeight = height;
    params.mBackBufferFormat = eFormatA8R8G8B8;
    params.mMultiSampleType = multiSample;
    params.mbEnableAutoDepthStencil = true;
    params.mAutoDepthStencilFormat = eFormatD24S8;
    params.mPresentationInterval = ePresentIntervalImmediate;
    return params;
}

// A triangle whose long edge crosses pixels diagonally.
std::vector<Vertex> Diagonal(uint32_t color)
{
    // The corners are top left, top right and bottom left in clip space, so the triangle covers
    // the upper left half of the target and leaves the lower right half at the clear colour.
    return {{-1, 1, 0.5f, color, 0, 0}, {1, 1, 0.5f, color, 0, 0}, {-1, -1, 0.5f, color, 0, 0}};
}

// A system-memory surface of the display's size (`mode`), which
// GetFrontBufferData fills; null when there is none.
GfxRef<GfxSurface> DisplayCapture(GfxDevice& device, SDL_DisplayMode& mode)
{
    // `mode` is filled only when SDL answers, so callers check the returned surface before they
    // use the mode's size.
    GfxRef<GfxSurface> capture;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        device.CreateOffscreenPlainSurface(uint32_t(mode.w), uint32_t(mode.h), eFormatA8R8G8B8, ePoolSystemMem,
                                           capture.ReleaseAndGetAddressOf());
    return capture;
}

// Reference images are read from the source tree, not from the build's output.
std::string ReferencePath(const char* name)
{
    return std::string(VELMORA_SOURCE_DIR) + "/Engine/Platform/gfx/gl/tests/images/" + name;
}

} // namespace

TEST_F(GLDeviceTest, MultisampledBackBufferResolvesIntoARenderTarget)
{
    GfxCaps caps;
    mDevice->GetDeviceCaps(caps);
    GfxPresentParams params = Params(kWidth, kHeight, 4);
    ASSERT_EQ(mDevice->Reset(params), eResultOk) << "4 samples on " << mDevice->GetRendererName();
    GfxRef<GfxSurface> back = BackBuffer();
    GfxSurfaceDesc desc;
    back->GetDesc(desc);
    EXPECT_EQ(desc.mMultiSampleType, 4u);

    // The reset above turned lighting back on; with it off, the triangle takes its vertex colour
    // unchanged.
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    Draw(ePrimitiveTriangleList, Diagonal(0xFFFFFFFF));
    GfxRef<GfxTexture> target;
    ASSERT_EQ(mDevice->CreateTexture(kWidth, kHeight, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault,
                                     target.ReleaseAndGetAddressOf()),
              eResultOk);
    GfxRef<GfxSurface> surface;
    target->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf());
    // The target has one sample per pixel and the back buffer's size, so this copy is the resolve.
    ASSERT_EQ(mDevice->StretchRect(back.Get(), nullptr, surface.Get(), nullptr, eFilterNone), eResultOk);
    // A multisampled image resolves only 1:1.
    GfxRect half = {0, 0, 8, 8};
    EXPECT_EQ(mDevice->StretchRect(back.Get(), nullptr, surface.Get(), &half, eFilterLinear), eResultInvalidCall);
    Image image = Read(surface.Get());
    uint32_t partial = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            // White on black makes one channel enough. A pixel with two of its four samples
            // covered resolves to about half, near 0x80, while full and empty pixels give 0xFF and
            // 0.
            uint32_t red = (Pixel(image, x, y) >> 16) & 0xFF;
            partial += red != 0 && red != 0xFF;
        }
    // Pixels along the edge are partly covered.
    EXPECT_GE(partial, kWidth - 2);
    EXPECT_EQ(Pixel(image, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(image, 14, 14), 0xFF000000u);

    // Without multisampling every pixel is all or nothing.
    target.Reset();
    // The surface and the back buffer have to go as well as the texture, or the reset below would
    // be refused.
    surface.Reset();
    back.Reset();
    params = Params(kWidth, kHeight);
    ASSERT_EQ(mDevice->Reset(params), eResultOk);
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
    Draw(ePrimitiveTriangleList, Diagonal(0xFFFFFFFF));
    image = Read();
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint32_t value = Pixel(image, x, y);
            EXPECT_TRUE(value == 0xFFFFFFFF || value == 0xFF000000) << x << "," << y;
        }
}

TEST_F(GLDeviceTest, ResetKeepsManagedTexturesAndRebuildsTheBackBuffer)
{
    GfxRef<GfxTexture> managed;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, eFormatA8R8G8B8, ePoolManaged, managed.ReleaseAndGetAddressOf()),
              eResultOk);
    // Filled once and not again: the pixels read after each later reset show that the managed
    // contents survived it.
    Fill(managed.Get(), 0, [](uint32_t, uint32_t) { return 0xFF3366CCu; });

    // A default-pool resource still held blocks the reset, and so does the back buffer.
    GfxRef<GfxTexture> target;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault,
                                     target.ReleaseAndGetAddressOf()),
              eResultOk);
    GfxPresentParams params = Params(24, 12);
    EXPECT_EQ(mDevice->Reset(params), eResultInvalidCall);
    target.Reset();
    {
        // The inner scope drops the back buffer's reference before the resets in the loop.
        GfxRef<GfxSurface> back = BackBuffer();
        EXPECT_EQ(mDevice->Reset(params), eResultInvalidCall);
    }

    // Into fullscreen and back again. The width alternates between 24 and 20, so each pass needs a
    // back buffer of another size than the pass before.
    for (bool windowed : {true, false, true}) {
        params = Params(windowed ? 24 : 20, 12);
        params.mbWindowed = windowed;
        ASSERT_EQ(mDevice->Reset(params), eResultOk) << windowed;
        GfxSurfaceDesc desc;
        // The temporary reference ends with this statement and so does not block the next pass's
        // reset.
        BackBuffer()->GetDesc(desc);
        EXPECT_EQ(desc.mWidth, params.mBackBufferWidth);
        EXPECT_EQ(desc.mHeight, 12u);
        bool fullscreen = (SDL_GetWindowFlags(mDevice->GetWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
        EXPECT_EQ(fullscreen, !windowed);

        // Every state is back to its default, the viewport covers the new back buffer.
        GfxViewport viewport;
        mDevice->GetViewport(viewport);
        EXPECT_EQ(viewport, (GfxViewport{0, 0, params.mBackBufferWidth, 12, 0.0f, 1.0f}));
        // Starts at the opposite of the expected default, so a call that writes nothing fails.
        // From the second pass on, the check also shows that the 0 set by the previous pass is
        // gone.
        uint32_t lighting = 0;
        mDevice->GetRenderState(eRenderLighting, lighting);
        EXPECT_EQ(lighting, 1u);

        mDevice->SetRenderState(eRenderLighting, 0);
        mDevice->SetTexture(0, managed.Get());
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0, 1.0f, 0);
        Draw(ePrimitiveTriangleStrip, FullScreenQuad(params.mBackBufferWidth, 12));
        Image image = Read();
        EXPECT_EQ(image.GetWidth(), params.mBackBufferWidth);
        // The last pixel of the last row: the quad reached the far corner of the new size.
        EXPECT_EQ(Pixel(image, params.mBackBufferWidth - 1, 11), 0xFF3366CCu);
    }
}

// As on every device: the renderer finds a failed reset through the loss path.
TEST_F(GLDeviceTest, AFailedResetLeavesTheDeviceLostUntilAResetTakes)
{
    GfxRef<GfxTexture> target;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault,
                                     target.ReleaseAndGetAddressOf()),
              eResultOk);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), eResultOk);
    GfxPresentParams params = Params(24, 12);
    // Refused because `target` is a default-pool resource that is still held.
    ASSERT_EQ(mDevice->Reset(params), eResultInvalidCall);
    // The two calls report the same loss differently: this one says that a reset may be tried,
    // Present that the device is lost.
    EXPECT_EQ(mDevice->TestCooperativeLevel(), eResultDeviceNotReset);
    EXPECT_EQ(mDevice->Present(nullptr), eResultDeviceLost);

    target.Reset();
    // The same parameters as before; only the held target stood in the way.
    ASSERT_EQ(mDevice->Reset(params), eResultOk);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), eResultOk);
    EXPECT_EQ(mDevice->Present(nullptr), eResultOk);
    GfxSurfaceDesc desc;
    BackBuffer()->GetDesc(desc);
    EXPECT_EQ(desc.mWidth, 24u);
}

TEST_F(GLDeviceTest, TheFrontBufferHoldsThePresentedBackBuffer)
{
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF102030, 1.0f, 0);
    Draw(ePrimitiveTriangleList, Diagonal(0xFFE0C0A0));
    // Read before the present, as the picture that the front buffer is compared with.
    Image back = Read();
    ASSERT_EQ(mDevice->Present(nullptr), eResultOk);
    // Drawing after the present does not touch what was presented.
    mDevice->Clear(0, nullptr, eClearTarget, 0xFF00FF00, 1.0f, 0);

    SDL_DisplayMode mode;
    GfxRef<GfxSurface> capture = DisplayCapture(*mDevice, mode);
    ASSERT_TRUE(capture);
    ASSERT_EQ(mDevice->GetFrontBufferData(capture.Get()), eResultOk);
    GfxLockedRect locked;
    ASSERT_EQ(capture->LockRect(locked, nullptr, eLockReadOnly), eResultOk);
    // A view straight into the locked memory, valid only until UnlockRect. Rows are stepped by the
    // lock's pitch, which need not be the width times four.
    ConstSurfaceView view = {eFormatA8R8G8B8, uint32_t(mode.w), uint32_t(mode.h),
                             static_cast<const uint8_t*>(locked.mpBits), size_t(locked.mPitch)};
    // The frame lies unscaled in the top left corner of the display-sized capture, so both images
    // share their coordinates.
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(velmora_test::PixelAt(view, x, y), Pixel(back, x, y)) << x << "," << y;
    // Right of the frame the capture is zero, which can be checked only where the display is wider
    // than the frame.
    if (mode.w > int(kWidth)) {
        EXPECT_EQ(velmora_test::PixelAt(view, kWidth, 0), 0u);
    }
    capture->UnlockRect();

    // Only a system-memory A8R8G8B8 surface of the display's size takes it.
    GfxRef<GfxSurface> small;
    mDevice->CreateOffscreenPlainSurface(4, 4, eFormatA8R8G8B8, ePoolSystemMem, small.ReleaseAndGetAddressOf());
    EXPECT_EQ(mDevice->GetFrontBufferData(small.Get()), eResultInvalidCall);
}

TEST_F(GLDeviceTest, StretchRectCopiesAndScalesBetweenTargets)
{
    mDevice->SetRenderState(eRenderLighting, 0);
    GfxRect left = {0, 0, 8, 16};
    mDevice->Clear(0, nullptr, eClearTarget, 0xFF0000FF, 1.0f, 0);
    // Only the rectangle is cleared, which leaves red on the left and blue on the right.
    mDevice->Clear(1, &left, eClearTarget, 0xFFFF0000, 1.0f, 0);
    GfxRef<GfxTexture> target;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault,
                                     target.ReleaseAndGetAddressOf()),
              eResultOk);
    GfxRef<GfxSurface> surface;
    target->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf());
    GfxRef<GfxSurface> back = BackBuffer();
    ASSERT_EQ(mDevice->StretchRect(back.Get(), nullptr, surface.Get(), nullptr, eFilterPoint), eResultOk);
    // Point filtering mixes no colours at the border, so the small target holds two red columns
    // and two blue ones.
    EXPECT_TRUE(Filled(Read(surface.Get()), 0, 0, 2, 4, 0xFFFF0000, 0xFF0000FF));
    // A copy into the back buffer's own region, 1:1 from a corner.
    GfxRect corner = {0, 0, 4, 4};
    GfxRect to = {12, 12, 16, 16};
    ASSERT_EQ(mDevice->StretchRect(surface.Get(), &corner, back.Get(), &to, eFilterNone), eResultOk);
    Image image = Read();
    // Source columns 0 and 1 are red and land on 12 and 13; column 2 is blue and lands on 14.
    // Column 11 lies outside the destination and keeps the blue it had.
    EXPECT_EQ(Pixel(image, 12, 12), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 13, 15), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 14, 12), 0xFF0000FFu);
    EXPECT_EQ(Pixel(image, 11, 12), 0xFF0000FFu);
    // Formats must match; depth buffers never copy.
    GfxRef<GfxTexture> floats;
    mDevice->CreateTexture(4, 4, 1, eUsageRenderTarget, eFormatA16B16G16R16F, ePoolDefault,
                           floats.ReleaseAndGetAddressOf());
    GfxRef<GfxSurface> floatSurface;
    floats->GetSurfaceLevel(0, floatSurface.ReleaseAndGetAddressOf());
    // Both surfaces are render targets, so it is the difference in format that gets this copy
    // refused.
    EXPECT_EQ(mDevice->StretchRect(back.Get(), nullptr, floatSurface.Get(), nullptr, eFilterNone), eResultInvalidCall);
}

TEST_F(GLDeviceTest, OcclusionQueriesCountPassingSamples)
{
    GfxRef<GfxQuery> query;
    ASSERT_EQ(mDevice->CreateQuery(eQueryOcclusion, query.ReleaseAndGetAddressOf()), eResultOk);
    mDevice->SetRenderState(eRenderLighting, 0);
    mDevice->SetRenderState(eRenderZFunc, eCompareLess);
    // The scissor limits the quad to 5 x 3 pixels, which at one sample each gives the 15 expected
    // below.
    ASSERT_EQ(mDevice->SetScissorRect({0, 0, 5, 3}), eResultOk);
    mDevice->SetRenderState(eRenderScissorTestEnable, 1);
    struct Case {
        float mZ;
        uint32_t mSamples;
    } cases[] = {{0.25f, 15}, {0.75f, 0}};
    // Depth is cleared to 0.5 and the test is "less": the quad at 0.25 passes everywhere in the
    // scissor, the one at 0.75 nowhere. The same query object is issued again for the second case.
    for (const Case& c : cases) {
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 0.5f, 0);
        ASSERT_EQ(query->Issue(eIssueBegin), eResultOk);
        DrawQuad(c.mZ);
        ASSERT_EQ(query->Issue(eIssueEnd), eResultOk);
        // Neither expected count, so a GetData that reports success without writing is caught.
        uint32_t samples = 12345;
        GfxResult result;
        // eResultFalse means that the result is not ready yet. The flush flag sends the pending
        // commands on, so that the wait can end.
        while ((result = query->GetData(&samples, sizeof(samples), eGetDataFlush)) == eResultFalse) {
        }
        ASSERT_EQ(result, eResultOk);
        EXPECT_EQ(samples, c.mSamples) << c.mZ;
    }
    uint32_t small = 0;
    // Two bytes cannot hold the 32-bit count, so the call is refused.
    EXPECT_EQ(query->GetData(&small, 2, 0), eResultInvalidCall);
}

TEST_F(GLDeviceTest, ASmallSceneMatchesItsReferenceImage)
{
    GfxPresentParams params = Params(64, 48);
    ASSERT_EQ(mDevice->Reset(params), eResultOk);
    mDevice->SetRenderState(eRenderLighting, 0);
    // The two triangles wind in opposite directions, so culling either side would lose one of
    // them.
    mDevice->SetRenderState(eRenderCullMode, eCullNone);
    mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF202040, 1.0f, 0);
    // A colour-interpolated triangle, and a translucent one half in front of it.
    std::vector<Vertex> triangles = {
        {-0.9f, 0.9f, 0.5f, 0xFFFF0000, 0, 0},  {0.9f, 0.6f, 0.5f, 0xFF00FF00, 0, 0},
        {-0.3f, -0.9f, 0.5f, 0xFF0000FF, 0, 0}, {-0.2f, 0.2f, 0.3f, 0x80FFFF00, 0, 0},
        {0.9f, -0.9f, 0.3f, 0x80FFFF00, 0, 0},  {0.9f, 0.2f, 0.3f, 0x80FFFF00, 0, 0},
    };
    // Alpha 0x80 weighs the yellow at about 0.502 and what lies under it at 0.498: over the
    // background's red of 0x20, that is 128 + 16, or about 144. The first triangle's alpha of 0xFF
    // replaces what it covers.
    mDevice->SetRenderState(eRenderAlphaBlendEnable, 1);
    mDevice->SetRenderState(eRenderSrcBlend, eBlendSrcAlpha);
    mDevice->SetRenderState(eRenderDestBlend, eBlendInvSrcAlpha);
    // The blend factors come from the stage's alpha, which therefore has to be the vertex
    // colour's.
    mDevice->SetTextureStageState(0, eStageAlphaArg1, eTextureArgDiffuse);
    // Triangles blend in list order, so the opaque one is already there when the translucent one
    // is drawn over it.
    Draw(ePrimitiveTriangleList, triangles);
    Image image = Read();
    EXPECT_TRUE(velmora_test::MatchesReferencePng(image.GetLevel(0), ReferencePath("small-scene.png")));
}

// Sections keep the order they first ran in, the first target they worked
// on and the clears and draws of their first frame; every frame they ran in
// counts, and their times are read by Collect at the latest.
TEST_F(GLDeviceTest, ThePassTimerCutsFramesIntoNamedSections)
{
    // There is no timer until one is enabled.
    EXPECT_EQ(mDevice->GetPassTimer(), nullptr);
    GLPassTimer* timer = mDevice->EnablePassTimer(true);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(mDevice->GetPassTimer(), timer);
    mDevice->SetRenderState(eRenderLighting, 0);
    for (int frame = 0; frame < 3; ++frame) {
        // A mark opens a section that takes the clears and draws up to the next mark.
        timer->Mark("clears");
        mDevice->Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF102030, 1.0f, 0);
        mDevice->Clear(0, nullptr, eClearTarget, 0xFF102030, 1.0f, 0);
        timer->Mark("draw", 1);
        Draw(ePrimitiveTriangleList, Diagonal(0xFFE0C0A0));
        // Run in one frame of three: the section must keep its place between "draw" and "Present"
        // with a frame count of 1.
        if (frame == 0) {
            timer->Mark("first frame only");
            Draw(ePrimitiveTriangleList, Diagonal(0xFFE0C0A0));
        }
        // Present adds a section under its own name, the fourth in the list, without a mark from
        // the test.
        ASSERT_EQ(mDevice->Present(nullptr), eResultOk);
    }
    timer->Collect();

    const auto& sections = timer->GetSections();
    ASSERT_EQ(sections.size(), 4u);
    const char* names[] = {"clears", "draw", "first frame only", "Present"};
    // Three frames with two clears each still give 2, not 6, because only a section's first frame
    // is counted here; `frames` is what grows.
    const uint32_t clears[] = {2, 0, 0, 0};
    const uint32_t draws[] = {0, 1, 1, 0};
    const uint64_t frames[] = {3, 3, 1, 3};
    for (size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(sections[i].mpName, names[i]);
        EXPECT_EQ(sections[i].mClears, clears[i]);
        EXPECT_EQ(sections[i].mDraws, draws[i]);
        EXPECT_EQ(sections[i].mFrames, frames[i]);
    }
    // The second argument of the mark that opened "draw".
    EXPECT_EQ(sections[1].mDetail, 1);
    EXPECT_EQ(sections[0].mTarget.mWidth, kWidth);
    EXPECT_EQ(sections[0].mTarget.mHeight, kHeight);
    EXPECT_TRUE(sections[0].mbDepth);
    EXPECT_EQ(sections[3].mTarget.mWidth, 0u); // present works on no target of the engine's
    EXPECT_EQ(timer->GetFrames(), 3u);

    // The sections stay listed after this, so the reference taken above is still good for checking
    // that their times and frame counts are back to zero.
    timer->ResetTimes();
    EXPECT_EQ(timer->GetFrames(), 0u);
    EXPECT_EQ(sections[0].mNanoseconds, 0u);
    EXPECT_EQ(sections[0].mFrames, 0u);
    mDevice->EnablePassTimer(false);
    EXPECT_EQ(mDevice->GetPassTimer(), nullptr);
}

// Every present shows its own frame, however many come in a row.
TEST_F(GLDeviceTest, EachPresentShowsItsOwnFrame)
{
    SDL_DisplayMode mode;
    GfxRef<GfxSurface> capture = DisplayCapture(*mDevice, mode);
    ASSERT_TRUE(capture);
    // Each colour differs from the one before, so a capture that still shows the previous frame
    // fails.
    const uint32_t colours[] = {0xFFFF0000, 0xFF0000FF, 0xFF00FF00};
    for (uint32_t colour : colours) {
        mDevice->Clear(0, nullptr, eClearTarget, colour, 1.0f, 0);
        // Confirms the back buffer first, so that a wrong colour further down points at the
        // present or the capture.
        EXPECT_EQ(Pixel(Read(), 3, 3), colour);
        ASSERT_EQ(mDevice->Present(nullptr), eResultOk);
        ASSERT_EQ(mDevice->GetFrontBufferData(capture.Get()), eResultOk);
        GfxLockedRect locked;
        ASSERT_EQ(capture->LockRect(locked, nullptr, eLockReadOnly), eResultOk);
        ConstSurfaceView view = {eFormatA8R8G8B8, uint32_t(mode.w), uint32_t(mode.h),
                                 static_cast<const uint8_t*>(locked.mpBits), size_t(locked.mPitch)};
        EXPECT_EQ(velmora_test::PixelAt(view, 3, 3), colour);
        // The opposite corner as well: the whole frame was replaced, not just a part of it.
        EXPECT_EQ(velmora_test::PixelAt(view, kWidth - 1, kHeight - 1), colour);
        // The one capture surface serves all three frames, so it is unlocked before the next frame
        // is read into it.
        capture->UnlockRect();
    }
}
