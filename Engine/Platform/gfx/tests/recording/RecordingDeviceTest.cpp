/*
 * Exercises an in-memory graphics device that carries out calls on real bytes, answers invalid
 * ones with a result code and writes a line of text for the calls it traces. The tests get their
 * device from MakeDevice, drive it through the Gfx interfaces, and then compare result codes,
 * stored bytes, state values or trace lines. Failures such as a lost device or exhausted memory
 * are scripted on the device before the calls that run into them. Trace lines pile up from the
 * device's creation on, so a test that compares the whole trace clears it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/gfx/GfxIndexBuffer.h"
#include "Platform/gfx/GfxQuery.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxShader.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/GfxVertexBuffer.h"
#include "Platform/gfx/GfxVertexDeclaration.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/gfx/recording/RecordingResources.h"
#include "Platform/gfx/recording/RecordingSystem.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A device on an adapter the test describes first.
GfxRef<RecordingDevice> MakeDevice(const RecordingAdapter& adapter, uint32_t width = 8, uint32_t height = 4)
{
    // The default 8 by 4 back buffer is small enough to check texel by texel, and its D24S8 depth
    // buffer gives the depth and stencil clears something to write.
    GfxPresentParams params;
    params.mBackBufferWidth = width;
    params.mBackBufferHeight = height;
    params.mBackBufferFormat = eFormatA8R8G8B8;
    params.mbEnableAutoDepthStencil = true;
    params.mAutoDepthStencilFormat = eFormatD24S8;
    RecordingDevice* device = nullptr;
    RecordingDevice::Create(adapter, eCreateMixedVertexProcessing, params, &device);
    // Adopt takes over the reference that Create handed out, so the device goes away with the last
    // GfxRef to it.
    return GfxRef<RecordingDevice>::Adopt(device);
}

// Reads four bytes, so the surface must have a 32-bit format and allow locks. With a pitch of 32,
// texel (2, 1) starts at byte 1 * 32 + 2 * 4 = 40.
uint32_t ReadTexel(GfxSurface* surface, int x, int y)
{
    GfxLockedRect locked;
    EXPECT_EQ(surface->LockRect(locked, nullptr, eLockReadOnly), eResultOk);
    uint32_t value = 0;
    std::memcpy(&value, static_cast<uint8_t*>(locked.mpBits) + y * locked.mPitch + x * 4, 4);
    // The lock has to be closed before the next call, because a surface that is still locked would
    // refuse it.
    surface->UnlockRect();
    return value;
}

TEST(RecordingDeviceTest, LocksHandOutRealBytesAndPitches)
{
    RecordingAdapter adapter;
    // A row of five one-byte texels now takes 64 bytes, so code that mistakes the width for the
    // pitch reads the wrong row.
    adapter.mPitchAlignment = 64;
    GfxRef<RecordingDevice> device = MakeDevice(adapter);

    GfxRef<GfxTexture> texture;
    // Zero levels asks for the full chain: 5x3, 2x1 and 1x1, halving with rounding down and
    // stopping at one.
    ASSERT_EQ(device->CreateTexture(5, 3, 0, 0, eFormatL8, ePoolManaged, texture.ReleaseAndGetAddressOf()), eResultOk);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    GfxSurfaceDesc desc;
    texture->GetLevelDesc(1, desc);
    EXPECT_EQ(desc.mWidth, 2u);
    EXPECT_EQ(desc.mHeight, 1u);

    GfxLockedRect whole;
    ASSERT_EQ(texture->LockRect(0, whole, nullptr, 0), eResultOk);
    EXPECT_EQ(whole.mPitch, 64);
    EXPECT_EQ(texture->LockRect(0, whole, nullptr, 0), eResultInvalidCall); // one lock at a time
    // Each texel holds its own position as 10 * y + x, so a value read back later tells where it
    // came from.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            static_cast<uint8_t*>(whole.mpBits)[y * whole.mPitch + x] = uint8_t(10 * y + x);
    texture->UnlockRect(0);

    // A rectangle lock starts at its first texel, rows still a pitch apart.
    GfxRect rect = {1, 1, 4, 3};
    GfxLockedRect part;
    ASSERT_EQ(texture->LockRect(0, part, &rect, eLockReadOnly), eResultOk);
    // The rectangle runs from column 1, row 1 up to but not including column 4, row 3. Its first
    // byte is therefore texel (1, 1), which holds 11, and one pitch plus two bytes further lies
    // texel (3, 2), which holds 23.
    EXPECT_EQ(static_cast<uint8_t*>(part.mpBits)[0], 11);
    EXPECT_EQ(static_cast<uint8_t*>(part.mpBits)[part.mPitch + 2], 23);
    texture->UnlockRect(0);
    // The right edge, 6, lies past the width of 5; the rectangle is refused rather than clipped.
    GfxRect outside = {4, 0, 6, 1};
    EXPECT_EQ(texture->LockRect(0, part, &outside, 0), eResultInvalidCall);

    // Block-compressed rows are rows of blocks; rectangles stay on the grid.
    GfxRef<GfxTexture> dxt;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, eFormatDXT1, ePoolManaged, dxt.ReleaseAndGetAddressOf()), eResultOk);
    // The first rectangle is exactly the lower right 4x4 block. The second starts at column 2, in
    // the middle of a block, which has no byte address of its own.
    GfxRect block = {4, 4, 8, 8}, offGrid = {2, 0, 8, 4};
    ASSERT_EQ(dxt->LockRect(0, part, &block, 0), eResultOk);
    dxt->UnlockRect(0);
    EXPECT_EQ(dxt->LockRect(0, part, &offGrid, 0), eResultInvalidCall);
    // Creations that must fail get a plain pointer, since a refusal leaves no reference to
    // release.
    GfxTexture* notMultipleOf4 = nullptr;
    EXPECT_EQ(device->CreateTexture(6, 8, 1, 0, eFormatDXT1, ePoolManaged, &notMultipleOf4), eResultInvalidCall);

    // Render targets are not locked.
    GfxRef<GfxTexture> target;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault,
                                    target.ReleaseAndGetAddressOf()),
              eResultOk);
    EXPECT_EQ(target->LockRect(0, whole, nullptr, 0), eResultInvalidCall);
    GfxTexture* managedTarget = nullptr;
    // The same texture succeeded in the default pool just above, so the managed pool alone causes
    // this refusal.
    EXPECT_EQ(device->CreateTexture(4, 4, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolManaged, &managedTarget),
              eResultInvalidCall);
}

// Uses two write-only buffers, of which one is dynamic, to separate the rules that come from the
// usage flags from those that come from the locked range.
TEST(RecordingDeviceTest, BufferLocksKeepTheirRules)
{
    GfxRef<RecordingDevice> device = MakeDevice(RecordingAdapter());
    GfxRef<GfxVertexBuffer> dynamic, writeOnly;
    ASSERT_EQ(
        device->CreateVertexBuffer(64, eUsageDynamic | eUsageWriteOnly, ePoolDefault, dynamic.ReleaseAndGetAddressOf()),
        eResultOk);
    ASSERT_EQ(device->CreateVertexBuffer(64, eUsageWriteOnly, ePoolManaged, writeOnly.ReleaseAndGetAddressOf()),
              eResultOk);
    GfxVertexBuffer* dynamicManaged = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(64, eUsageDynamic, ePoolManaged, &dynamicManaged), eResultInvalidCall);

    void* bytes = nullptr;
    // Offset 16 and size 8: the sevens written here are what the discard below has to wipe out.
    ASSERT_EQ(dynamic->Lock(16, 8, &bytes, 0), eResultOk);
    std::memset(bytes, 7, 8);
    dynamic->Unlock();
    // A discard hands out memory whose old contents are gone.
    ASSERT_EQ(dynamic->Lock(0, 0, &bytes, eLockDiscard), eResultOk);
    // Offset and size 0 lock the whole buffer, so byte 16 is the first of the sevens. Reading the
    // 0xCD fill there shows that a caller cannot count on old data after a discard.
    EXPECT_EQ(static_cast<uint8_t*>(bytes)[16], 0xCD);
    dynamic->Unlock();

    // Discarding needs a dynamic buffer, reading contradicts the write-only usage, and 60 + 8 = 68
    // runs past the 64 bytes.
    EXPECT_EQ(writeOnly->Lock(0, 0, &bytes, eLockDiscard), eResultInvalidCall);
    EXPECT_EQ(writeOnly->Lock(0, 0, &bytes, eLockReadOnly), eResultInvalidCall);
    EXPECT_EQ(writeOnly->Lock(60, 8, &bytes, 0), eResultInvalidCall);
    // The pointer still held the dynamic buffer's address before these calls, so null shows that a
    // refused lock clears it.
    EXPECT_EQ(bytes, nullptr);
    // None of the three locks succeeded, so there is nothing to unlock.
    EXPECT_EQ(writeOnly->Unlock(), eResultInvalidCall);
}

// Checks that a refused call is traced with its result but changes no device state.
TEST(RecordingDeviceTest, TracesStatesConstantsAndRefusedCalls)
{
    GfxRef<RecordingDevice> device = MakeDevice(RecordingAdapter());
    RecordingTrace& trace = device->GetTrace();
    // Drops what setting up the device may have traced, as the comparison below expects exactly
    // the lines of this test.
    trace.Clear();

    const float constants[8] = {1, 0, 0, 1, 0.5f, 0.25f, 0, 2};
    device->SetRenderState(eRenderZFunc, eCompareAlways);
    // 9 is one past eCompareAlways, which the trace prints as 8.
    device->SetRenderState(eRenderZFunc, 9);
    device->SetRenderState(eRenderFogColor, 0x00FF7F00);
    device->SetSamplerState(3, eSamplerAddressU, eAddressClamp);
    // Vertex samplers have their own index range, and this one is traced as 257. The index is
    // valid; it is the filter value that is refused for minification.
    device->SetSamplerState(kGfxVertexSampler0, eSamplerMinFilter, eFilterNone);
    device->SetSamplerState(16, eSamplerAddressU, eAddressClamp);
    device->SetVertexShaderConstantF(4, constants, 2);
    // Two registers from 511 on would also need register 512, which is past the end. The refused
    // line gives the count instead of the values.
    device->SetPixelShaderConstantF(511, constants, 2);
    EXPECT_THAT(trace.GetLines(), ElementsAre("SetRenderState(ZFunc, 8)", "SetRenderState(ZFunc, 9) -> InvalidCall",
                                              "SetRenderState(FogColor, 0x00FF7F00)", "SetSamplerState(3, AddressU, 3)",
                                              "SetSamplerState(257, MinFilter, 0) -> InvalidCall",
                                              "SetSamplerState(16, AddressU, 3) -> InvalidCall",
                                              "SetVertexShaderConstantF(4, 1 0 0 1, 0.5 0.25 0 2)",
                                              "SetPixelShaderConstantF(511, 2) -> InvalidCall"));
    // Three render states and three sampler states, with the refused ones counted too.
    EXPECT_EQ(trace.Count(eCallState), 6);
    EXPECT_EQ(trace.Count(eCallConstants), 2);
    // A refused value leaves the state as it was.
    EXPECT_EQ(device->GetRenderStateValue(eRenderZFunc), uint32_t(eCompareAlways));
    EXPECT_EQ(device->GetSamplerStateValue(3, eSamplerAddressU), uint32_t(eAddressClamp));
    // Register 5 takes the second group of four floats, 0.5 0.25 0 2, because the upload began at
    // register 4.
    EXPECT_EQ(device->GetVertexConstant(5)[1], 0.25f);
    // Register 511 exists but stayed at zero: an upload that does not fit is refused as a whole,
    // not cut short.
    EXPECT_EQ(device->GetPixelConstant(511)[0], 0.0f);

    // Switched off, the trace keeps nothing; the device still does the work.
    trace.Clear();
    trace.SetEnabled(false);
    device->SetRenderState(eRenderZWriteEnable, 0);
    EXPECT_THAT(trace.GetLines(), IsEmpty());
    EXPECT_EQ(device->GetRenderStateValue(eRenderZWriteEnable), 0u);
}

// Lets a chosen run of allocations fail, so that callers can be tested against running out of
// memory halfway through.
TEST(RecordingDeviceTest, AllocationsFailWhereTheTestSays)
{
    GfxRef<RecordingDevice> device = MakeDevice(RecordingAdapter());
    // The count starts with this call: the second allocation is the first to fail, and two fail in
    // a row. Below, the texture succeeds, the index buffer and the depth surface fail, and the
    // vertex buffer succeeds again.
    device->FailAllocations(2, eResultOutOfVideoMemory, 2);
    std::vector<GfxRef<GfxTexture>> textures(2);
    GfxRef<GfxIndexBuffer> indices;
    GfxRef<GfxSurface> depth;
    GfxRef<GfxVertexBuffer> vertices;
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, eFormatA8R8G8B8, ePoolManaged, textures[0].ReleaseAndGetAddressOf()),
              eResultOk);
    // Declarations, shaders and queries are not allocations.
    GfxRef<GfxQuery> query;
    EXPECT_EQ(device->CreateQuery(eQueryOcclusion, query.ReleaseAndGetAddressOf()), eResultOk);
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, eFormatIndex16, ePoolManaged, indices.ReleaseAndGetAddressOf()),
              eResultOutOfVideoMemory);
    // A failed creation leaves the caller's pointer null, so there is nothing to clean up.
    EXPECT_EQ(indices.Get(), nullptr);
    EXPECT_EQ(device->CreateDepthStencilSurface(4, 4, eFormatD24S8, 0, 0, false, depth.ReleaseAndGetAddressOf()),
              eResultOutOfVideoMemory);
    EXPECT_EQ(device->CreateVertexBuffer(12, 0, ePoolManaged, vertices.ReleaseAndGetAddressOf()), eResultOk);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, eFormatA8R8G8B8, ePoolManaged, textures[1].ReleaseAndGetAddressOf()),
              eResultOk);
    // The failed creation is traced with its arguments and result. Only the start of the line is
    // compared, which leaves room for more text after it.
    EXPECT_THAT(device->GetTrace().GetLines(eCallCreate)[2],
                testing::StartsWith("CreateIndexBuffer(12, 0, Index16, Managed) -> OutOfVideoMemory"));
}

// Walks through the whole cycle: a present loses the device, polling reports when a reset may be
// tried, and the reset succeeds once the caller has let go of its default-pool resources.
TEST(RecordingDeviceTest, ALostDeviceIsResetOnceItsDefaultPoolIsReleased)
{
    GfxRef<RecordingDevice> device = MakeDevice(RecordingAdapter());
    // The first present succeeds and the second reports the loss. After that, two polls answer
    // DeviceLost before the third answers DeviceNotReset.
    device->LoseDeviceAtPresent(2);
    device->SetLostPolls(2);
    GfxRef<GfxTexture> managed;
    GfxRef<GfxVertexBuffer> dynamic;
    GfxRef<GfxTexture> target;
    device->CreateTexture(4, 4, 1, 0, eFormatA8R8G8B8, ePoolManaged, managed.ReleaseAndGetAddressOf());
    device->CreateVertexBuffer(64, eUsageDynamic, ePoolDefault, dynamic.ReleaseAndGetAddressOf());
    device->CreateTexture(4, 4, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault, target.ReleaseAndGetAddressOf());
    device->SetRenderState(eRenderCullMode, eCullNone);
    // Gives the device a reference of its own to the target, which must not count against the
    // reset later on.
    device->SetTexture(0, target.Get());
    device->GetTrace().Clear();

    GfxPresentParams params;
    device->GetPresentParameters(params);
    EXPECT_EQ(device->Present(nullptr), eResultOk);
    EXPECT_EQ(device->Present(nullptr), eResultDeviceLost);
    EXPECT_TRUE(device->IsLost());
    EXPECT_EQ(device->TestCooperativeLevel(), eResultDeviceLost);
    // Resetting while the device is still lost fails, and it does not use up one of the two
    // scripted polls.
    EXPECT_EQ(device->Reset(params), eResultDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), eResultDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), eResultDeviceNotReset);
    // Presenting keeps answering DeviceLost even when polling already says DeviceNotReset; only a
    // successful reset ends that.
    EXPECT_EQ(device->Present(nullptr), eResultDeviceLost);
    // The caller still holds default-pool resources.
    EXPECT_EQ(device->Reset(params), eResultInvalidCall);
    // A refused reset leaves the device waiting for another one, so the caller can release more
    // and try again.
    EXPECT_EQ(device->TestCooperativeLevel(), eResultDeviceNotReset);
    dynamic.Reset();
    // The device's own binding of the target does not block the reset; the caller's reference does.
    EXPECT_EQ(device->GetLiveDefaultPoolCount(), 1u);
    target.Reset();
    // The target is still bound to sampler 0 at this point, yet it is no longer counted, because
    // the caller's reference is gone.
    EXPECT_EQ(device->GetLiveDefaultPoolCount(), 0u);
    // A new width makes it visible below that the reset took the new parameters, in the trace and
    // in the viewport.
    params.mBackBufferWidth = 16;
    EXPECT_EQ(device->Reset(params), eResultOk);
    EXPECT_EQ(device->Present(nullptr), eResultOk);
    EXPECT_THAT(device->GetTrace().GetLines(),
                ElementsAre("Present()", "Present() -> DeviceLost", "TestCooperativeLevel() -> DeviceLost",
                            "Reset(8, 4, 21, windowed) -> DeviceLost", "TestCooperativeLevel() -> DeviceLost",
                            "TestCooperativeLevel() -> DeviceNotReset", "Present() -> DeviceLost",
                            "Reset(8, 4, 21, windowed) -> InvalidCall", "TestCooperativeLevel() -> DeviceNotReset",
                            "Reset(16, 4, 21, windowed)", "Present()"));

    // Reset returned every state to its default; managed resources survived.
    EXPECT_EQ(device->GetRenderStateValue(eRenderCullMode), uint32_t(eCullCounterClockwise));
    // The reset dropped the binding along with the device's reference to the target.
    EXPECT_EQ(device->GetBoundTexture(0), nullptr);
    GfxLockedRect locked;
    // A successful lock shows that the managed texture still has its memory and needs no new
    // creation.
    EXPECT_EQ(managed->LockRect(0, locked, nullptr, 0), eResultOk);
    managed->UnlockRect(0);
    GfxViewport viewport;
    device->GetViewport(viewport);
    EXPECT_EQ(viewport.mWidth, 16u);
    // Of the three resets, the two that were refused are not counted.
    EXPECT_EQ(device->GetResetCount(), 1u);
}

// The device is not lost here. The surfaces it hands out count like default-pool resources as long
// as the caller holds them.
TEST(RecordingDeviceTest, ResetWaitsForTheCallersReferencesToTheBackBuffers)
{
    GfxRef<RecordingDevice> device = MakeDevice(RecordingAdapter());
    GfxPresentParams params;
    device->GetPresentParameters(params);
    GfxRef<GfxSurface> backBuffer, depth;
    device->GetBackBuffer(backBuffer.ReleaseAndGetAddressOf());
    device->GetDepthStencilSurface(depth.ReleaseAndGetAddressOf());
    EXPECT_EQ(device->Reset(params), eResultInvalidCall);
    // The refused reset moved a working device into the not-reset state, so it must be reset
    // successfully before it can be used again.
    EXPECT_EQ(device->TestCooperativeLevel(), eResultDeviceNotReset);
    backBuffer.Reset();
    // The depth surface alone is still enough to block the reset.
    EXPECT_EQ(device->Reset(params), eResultInvalidCall);
    depth.Reset();
    EXPECT_EQ(device->Reset(params), eResultOk);
    EXPECT_EQ(device->TestCooperativeLevel(), eResultOk);
}

TEST(RecordingDeviceTest, ClearsFillTheTargetsInsideTheViewport)
{
    RecordingAdapter adapter;
    // The display has the size of the back buffer, so the 8 by 4 surface below can take the front
    // buffer's data.
    adapter.mDisplayMode = {8, 4, 60, eFormatX8R8G8B8};
    GfxRef<RecordingDevice> device = MakeDevice(adapter);
    // Runs before the viewport is narrowed, so the whole target starts out as 0x11223344.
    ASSERT_EQ(device->Clear(0, nullptr, eClearTarget | eClearZBuffer | eClearStencil, 0x11223344, 1.0f, 5), eResultOk);
    // Covers columns 2 to 5 and rows 1 to 2. The rectangle below covers columns 0 to 2 and reaches
    // past the bottom, so the two share just column 2 in rows 1 and 2.
    device->SetViewport({2, 1, 4, 2, 0.0f, 1.0f});
    GfxRect rects[] = {{0, 0, 3, 8}};
    ASSERT_EQ(device->Clear(1, rects, eClearTarget, 0x00FF7F00, 0.0f, 0), eResultOk);
    // 6 + 4 = 10 is past the target's width of 8. The refused viewport leaves the earlier one in
    // place.
    EXPECT_EQ(device->SetViewport({6, 0, 4, 4, 0.0f, 1.0f}), eResultInvalidCall);
    // A clear depth has to lie between 0 and 1.
    EXPECT_EQ(device->Clear(0, nullptr, eClearZBuffer, 0, 2.0f, 0), eResultInvalidCall);

    GfxRef<GfxSurface> backBuffer, depth;
    device->GetBackBuffer(backBuffer.ReleaseAndGetAddressOf());
    device->GetDepthStencilSurface(depth.ReleaseAndGetAddressOf());
    // Only what lies inside both the rectangle and the viewport changed.
    GfxRef<GfxSurface> front;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(8, 4, eFormatA8R8G8B8, ePoolSystemMem, front.ReleaseAndGetAddressOf()),
        eResultOk);
    // The front buffer shows what was last presented, so the cleared back buffer must be presented
    // before it can be read this way.
    device->Present(nullptr);
    ASSERT_EQ(device->GetFrontBufferData(front.Get()), eResultOk);
    EXPECT_EQ(ReadTexel(front.Get(), 2, 1), 0x00FF7F00u);
    EXPECT_EQ(ReadTexel(front.Get(), 2, 2), 0x00FF7F00u);
    // The unchanged texels sit just outside on three sides: (3, 1) is right of the rectangle, (1,
    // 1) left of the viewport and (2, 3) below it.
    EXPECT_EQ(ReadTexel(front.Get(), 3, 1), 0x11223344u);
    EXPECT_EQ(ReadTexel(front.Get(), 1, 1), 0x11223344u);
    EXPECT_EQ(ReadTexel(front.Get(), 2, 3), 0x11223344u);

    // Depth buffers are not locked.
    GfxSurfaceDesc desc;
    depth->GetDesc(desc);
    EXPECT_EQ(desc.mFormat, eFormatD24S8);
    GfxLockedRect locked;
    EXPECT_EQ(depth->LockRect(locked, nullptr, 0), eResultInvalidCall);

    // A copy into a render target, scaled by nearest texel.
    GfxRef<GfxTexture> target;
    device->CreateTexture(4, 2, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault, target.ReleaseAndGetAddressOf());
    GfxRef<GfxSurface> level;
    target->GetSurfaceLevel(0, level.ReleaseAndGetAddressOf());
    ASSERT_EQ(device->StretchRect(backBuffer.Get(), nullptr, level.Get(), nullptr, eFilterPoint), eResultOk);
    // The destination is a plain system-memory surface, not a render target, so the copy is
    // refused.
    ASSERT_EQ(device->StretchRect(level.Get(), nullptr, front.Get(), nullptr, eFilterPoint), eResultInvalidCall);
    ASSERT_EQ(device->SetRenderTarget(0, level.Get()), eResultOk);
    GfxViewport viewport;
    device->GetViewport(viewport);
    // Setting target 0 replaced the narrowed viewport with one that covers the whole new 4 by 2
    // target.
    EXPECT_EQ(viewport, (GfxViewport{0, 0, 4, 2, 0.0f, 1.0f}));
    // Target 0 cannot be unbound, and a plain surface cannot serve as a target in any slot.
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), eResultInvalidCall);
    EXPECT_EQ(device->SetRenderTarget(1, front.Get()), eResultInvalidCall);
}

// Depth and stencil clears write only their own bits of a D24S8 texel, and
// only inside the viewport.
TEST(RecordingDeviceTest, DepthAndStencilClearsWriteOnlyTheirOwnBits)
{
    struct Case {
        uint32_t flags;
        // Depth fills the upper 24 bits and stencil the lower 8. Depth 1.0 becomes 0xFFFFFF, so a
        // depth clear over stencil 0x5A gives 0xFFFFFF5A, and a stencil clear over depth 0 gives
        // 0x0000003C.
        uint32_t expected;
    };
    // Before each clear every texel holds depth 0 and stencil 0x5A.
    const Case cases[] = {
        {eClearZBuffer, 0xFFFFFF5Au},
        {eClearStencil, 0x0000003Cu},
        {eClearZBuffer | eClearStencil, 0xFFFFFF3Cu},
    };
    for (const Case& c : cases) {
        RecordingAdapter adapter;
        // A fresh device for each case starts with the full viewport, which the first clear needs
        // to reach all texels.
        GfxRef<RecordingDevice> device = MakeDevice(adapter);
        ASSERT_EQ(device->Clear(0, nullptr, eClearZBuffer | eClearStencil, 0, 0.0f, 0x5A), eResultOk);
        device->SetViewport({2, 1, 4, 2, 0.0f, 1.0f});
        ASSERT_EQ(device->Clear(0, nullptr, c.flags, 0, 1.0f, 0x3C), eResultOk);
        GfxRef<GfxSurface> depth;
        device->GetDepthStencilSurface(depth.ReleaseAndGetAddressOf());
        // Depth surfaces refuse LockRect, so the test reads the bytes through the recording class
        // itself.
        auto* surface = static_cast<RecordingSurface*>(depth.Get());
        auto texel = [&](int x, int y) {
            uint32_t value = 0;
            std::memcpy(&value, surface->GetBits() + size_t(y) * surface->GetPitch() + size_t(x) * 4, 4);
            return value;
        };
        // (2, 1) and (5, 2) are opposite corners of the viewport; the three texels after them lie
        // just left of it, right of it and below it.
        EXPECT_EQ(texel(2, 1), c.expected) << c.flags;
        EXPECT_EQ(texel(5, 2), c.expected) << c.flags;
        EXPECT_EQ(texel(1, 1), 0x5Au) << c.flags;
        EXPECT_EQ(texel(6, 2), 0x5Au) << c.flags;
        EXPECT_EQ(texel(2, 3), 0x5Au) << c.flags;
    }
}

// Builds up the vertex input piece by piece and draws after each step, so each refusal has one
// missing or wrong part to blame.
TEST(RecordingDeviceTest, DrawsCheckTheirVertexInputAndIndices)
{
    GfxRef<RecordingDevice> device = MakeDevice(RecordingAdapter());
    // Positions of 12 bytes come from stream 0 and texture coordinates of 8 bytes from stream 1,
    // so a draw needs both streams bound.
    const GfxVertexElement elements[] = {{0, 0, eDeclFloat3, 0, eDeclUsagePosition, 0},
                                         {1, 0, eDeclFloat2, 0, eDeclUsageTexCoord, 0},
                                         kGfxVertexElementEnd};
    GfxRef<GfxVertexDeclaration> declaration;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, declaration.ReleaseAndGetAddressOf()), eResultOk);
    GfxVertexElement readBack[4];
    uint32_t count = 0;
    // Without an array the call just reports the size, and the end marker is included: 2 + 1 = 3.
    // With an array, the count passed in is the room available.
    ASSERT_EQ(declaration->GetDeclaration(nullptr, count), eResultOk);
    EXPECT_EQ(count, 3u);
    count = 4;
    ASSERT_EQ(declaration->GetDeclaration(readBack, count), eResultOk);
    EXPECT_EQ(readBack[1], elements[1]);
    EXPECT_EQ(readBack[2], kGfxVertexElementEnd);
    // Position with usage index 0 appears twice; that it comes from another stream makes no
    // difference.
    const GfxVertexElement duplicate[] = {
        elements[0], {1, 0, eDeclFloat3, 0, eDeclUsagePosition, 0}, kGfxVertexElementEnd};
    GfxVertexDeclaration* refused = nullptr;
    EXPECT_EQ(device->CreateVertexDeclaration(duplicate, &refused), eResultInvalidCall);

    GfxRef<GfxVertexBuffer> positions, uvs;
    GfxRef<GfxIndexBuffer> indices;
    // Both vertex buffers hold exactly four vertices, so any draw that reaches vertex 4 is out of
    // range.
    device->CreateVertexBuffer(4 * 12, 0, ePoolManaged, positions.ReleaseAndGetAddressOf());
    device->CreateVertexBuffer(4 * 8, 0, ePoolManaged, uvs.ReleaseAndGetAddressOf());
    device->CreateIndexBuffer(6 * 2, 0, eFormatIndex16, ePoolManaged, indices.ReleaseAndGetAddressOf());
    void* bytes = nullptr;
    indices->Lock(0, 0, &bytes, 0);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(bytes, quad, sizeof(quad));
    indices->Unlock();

    EXPECT_EQ(device->DrawPrimitive(ePrimitiveTriangleStrip, 0, 2), eResultInvalidCall); // no scene, no input
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitive(ePrimitiveTriangleStrip, 0, 2), eResultInvalidCall); // no declaration
    device->SetVertexDeclaration(declaration.Get());
    device->SetStreamSource(0, positions.Get(), 0, 12);
    EXPECT_EQ(device->DrawPrimitive(ePrimitiveTriangleStrip, 0, 2), eResultInvalidCall); // stream 1 unbound
    device->SetStreamSource(1, uvs.Get(), 0, 8);
    // A strip of two triangles reads 2 + 2 = 4 vertices, 0 to 3, which just fits. Starting at
    // vertex 1 it would read vertex 4.
    EXPECT_EQ(device->DrawPrimitive(ePrimitiveTriangleStrip, 0, 2), eResultOk);
    EXPECT_EQ(device->DrawPrimitive(ePrimitiveTriangleStrip, 1, 2), eResultInvalidCall); // past the buffers
    // No index buffer is bound yet; the same call succeeds after SetIndices.
    EXPECT_EQ(device->DrawIndexedPrimitive(ePrimitiveTriangleList, 0, 0, 4, 0, 2), eResultInvalidCall);
    device->SetIndices(indices.Get());
    EXPECT_EQ(device->DrawIndexedPrimitive(ePrimitiveTriangleList, 0, 0, 4, 0, 2), eResultOk);
    // Index 0 lies outside 1..3.
    EXPECT_EQ(device->DrawIndexedPrimitive(ePrimitiveTriangleList, 0, 1, 3, 0, 2), eResultInvalidCall);
    // Starting at index 3, the triangle uses 2, 1 and 3, which all lie within 1 to 3.
    EXPECT_EQ(device->DrawIndexedPrimitive(ePrimitiveTriangleList, 0, 1, 3, 3, 1), eResultOk);
    // Two triangles from index 3 need indices 3 to 8, but the buffer holds six.
    EXPECT_EQ(device->DrawIndexedPrimitive(ePrimitiveTriangleList, 0, 0, 4, 3, 2), eResultInvalidCall);
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitiveType(7), 0, 0, 4, 0, 1), eResultInvalidCall);

    const float vertices[3][6] = {};
    // The format needs 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 in all.
    // That is why a stride of 24 passes and 20 is refused.
    EXPECT_EQ(device->SetFVF(eVertexFormatPosition | eVertexFormatDiffuse | eVertexFormatTex1), eResultOk);
    EXPECT_EQ(device->DrawPrimitiveUP(ePrimitiveTriangleList, 1, vertices, 24), eResultOk);
    EXPECT_EQ(device->DrawPrimitiveUP(ePrimitiveTriangleList, 1, vertices, 20), eResultInvalidCall);
    device->EndScene();
    // Only accepted draws count: one strip, two indexed lists and one from user memory.
    EXPECT_EQ(device->GetDrawCount(), 4u);
    // The trace, in contrast, keeps refused draws as well: six of them and accepted ones come
    // before this line, at index 6.
    EXPECT_THAT(device->GetTrace().GetLines(eCallDraw)[6], "DrawIndexedPrimitive(TriangleList, 0, 0, 4, 0, 2)");
}

TEST(RecordingDeviceTest, ShadersFollowTheLanguagesAndModelsOfTheCaps)
{
    RecordingAdapter adapter;
    adapter.mCaps.mPixelShaderVersion = MakeShaderVersion(2, 0);
    // The languages are a bit mask, and with just this bit set, bytecode is refused below.
    adapter.mCaps.mShaderLanguages = 1u << eShaderGlsl;
    GfxRef<RecordingDevice> device = MakeDevice(adapter);
    // The size leaves out the terminating zero. The code keeps a pointer to the text, which is
    // fine for the string literals used here.
    auto glsl = [](const char* text) { return GfxShaderCode{eShaderGlsl, text, uint32_t(std::strlen(text))}; };
    GfxRef<GfxShader> vs, ps;
    GfxShader* refused = nullptr;
    EXPECT_EQ(device->CreatePixelShader(glsl("#pragma velmora_shader ps_3_0\n"), &refused), eResultInvalidCall);
    EXPECT_EQ(device->CreatePixelShader(glsl("#pragma velmora_shader vs_2_0\n"), &refused), eResultInvalidCall);
    EXPECT_EQ(device->CreatePixelShader(glsl("void main() {}\n"), &refused), eResultInvalidCall);
    const uint32_t token = 0xFFFF0200;
    EXPECT_EQ(device->CreatePixelShader(GfxShaderCode{eShaderBytecode, &token, 4}, &refused), eResultInvalidCall);
    EXPECT_EQ(refused, nullptr);
    ASSERT_EQ(device->CreatePixelShader(glsl("#pragma velmora_shader ps_2_0\n"), ps.ReleaseAndGetAddressOf()),
              eResultOk);
    // Only the pixel shader limit was lowered, so a 3.0 vertex shader is still accepted.
    ASSERT_EQ(device->CreateVertexShader(glsl("#pragma velmora_shader vs_3_0\n"), vs.ReleaseAndGetAddressOf()),
              eResultOk);
    EXPECT_EQ(ps->GetVersion(), MakeShaderVersion(2, 0));
    EXPECT_EQ(device->SetVertexShader(ps.Get()), eResultInvalidCall);
    EXPECT_EQ(device->SetVertexShader(vs.Get()), eResultOk);
    EXPECT_EQ(device->SetPixelShader(ps.Get()), eResultOk);
    EXPECT_EQ(device->GetBoundPixelShader(), ps.Get());
    // The first shader gets number 3 despite four refusals before it, so refused creations use up
    // no number.
    EXPECT_THAT(device->GetTrace().GetLines(eCallBinding),
                ElementsAre("SetVertexShader(PixelShader#3) -> InvalidCall", "SetVertexShader(VertexShader#4)",
                            "SetPixelShader(PixelShader#3)"));
}

TEST(RecordingDeviceTest, OcclusionQueriesAnswerAfterTheScriptedPolls)
{
    GfxRef<RecordingDevice> device = MakeDevice(RecordingAdapter());
    // Sets the sample count to report and the number of polls that find the result still pending.
    device->SetOcclusionResult(1234, 2);
    GfxRef<GfxQuery> query;
    ASSERT_EQ(device->CreateQuery(eQueryOcclusion, query.ReleaseAndGetAddressOf()), eResultOk);
    uint32_t samples = 0;
    EXPECT_EQ(query->GetData(&samples, 4, eGetDataFlush), eResultInvalidCall); // never ended
    query->Issue(eIssueBegin);
    query->Issue(eIssueEnd);
    // A poll without a buffer counts too. It and the next one use up the two pending answers, and
    // the third delivers the count.
    EXPECT_EQ(query->GetData(nullptr, 0, 0), eResultFalse);
    EXPECT_EQ(query->GetData(&samples, 4, eGetDataFlush), eResultFalse);
    EXPECT_EQ(query->GetData(&samples, 4, eGetDataFlush), eResultOk);
    EXPECT_EQ(samples, 1234u);
}

// A texture level has no count of its own: AddRef and Release on either object change the
// texture's.
TEST(RecordingDeviceTest, ResourcesOutliveTheirDeviceAndLevelsShareTheTexturesCount)
{
    GfxRef<RecordingDevice> device = MakeDevice(RecordingAdapter());
    GfxRef<GfxTexture> texture;
    device->CreateTexture(4, 4, 2, 0, eFormatA8R8G8B8, ePoolManaged, texture.ReleaseAndGetAddressOf());
    GfxSurface* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &level), eResultOk);
    // One reference is the texture's own, one came from GetSurfaceLevel and this adds the third.
    EXPECT_EQ(texture->AddRef(), 3u);
    EXPECT_EQ(level->Release(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    // The level pointer stays valid after its Release because the texture owns its levels and is
    // still alive. The label joins the texture's number and the level.
    EXPECT_EQ(RecordingDevice::LabelOf(level), "Texture#3.1");
    // The level is not counted separately, nor are the surfaces the device made for itself.
    EXPECT_EQ(device->GetLiveResourceCount(), 1u);

    // This is GfxRef's Reset, which drops the last reference to the device, not a device reset.
    // The texture lives on with a null device and refuses locks.
    device.Reset();
    EXPECT_EQ(texture->GetDevice(), nullptr);
    GfxLockedRect locked;
    EXPECT_EQ(texture->LockRect(0, locked, nullptr, 0), eResultInvalidCall);
}

} // namespace
