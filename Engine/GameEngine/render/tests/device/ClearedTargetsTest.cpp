#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Platform/gfx/GfxRenderState.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/gfx/recording/RecordingResources.h"
#include "render/device/ClearedTargets.h"

namespace {

// One device with two colour targets beside its back buffer and a second
// depth buffer beside its automatic one, all 16 x 8 but one target of 8 x 4.
struct MarkedWorld {
    MarkedWorld()
    {
        mDevice = RecordingDevice::Create(16, 8);
        mDevice->GetBackBuffer(mColor[0].ReleaseAndGetAddressOf());
        for (int i = 1; i < 3; ++i) {
            const uint32_t side = i == 1 ? 16 : 8;
            mDevice->CreateTexture(side, side / 2, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault,
                                   mTextures[i].ReleaseAndGetAddressOf());
            mTextures[i]->GetSurfaceLevel(0, mColor[i].ReleaseAndGetAddressOf());
        }
        mDevice->GetDepthStencilSurface(mDepth[0].ReleaseAndGetAddressOf());
        mDevice->CreateDepthStencilSurface(16, 8, eFormatD24S8, 0, 0, false, mDepth[1].ReleaseAndGetAddressOf());
    }

    // Every byte of every target but depth buffer `skip`'s.
    std::vector<uint8_t> Pixels(int skip = -1) const
    {
        std::vector<uint8_t> all;
        std::vector<GfxSurface*> surfaces;
        for (const GfxRef<GfxSurface>& surface : mColor)
            surfaces.push_back(surface.Get());
        for (int i = 0; i < 2; ++i)
            surfaces.push_back(i == skip ? nullptr : mDepth[i].Get());
        for (GfxSurface* surface : surfaces)
            if (surface) {
                auto* recorded = static_cast<RecordingSurface*>(surface);
                const uint8_t* bits = recorded->GetBits();
                all.insert(all.end(), bits, bits + size_t(recorded->GetPitch()) * recorded->Desc().mHeight);
            }
        return all;
    }

    GfxRef<RecordingDevice> mDevice;
    GfxRef<GfxTexture> mTextures[3];
    GfxRef<GfxSurface> mColor[3];
    GfxRef<GfxSurface> mDepth[2];
    // Clears the device made for explicit clears and for everything else.
    int mClears[2] = {};
};

// What a draw writes, in place of rasterising: its colour over the
// viewport, mixed with the depth buffer's bytes where it tests depth or
// stencil (so a test of stale depth shows), and its depth and stencil there
// when the states let it.
void DrawInto(GfxDevice& device, uint32_t value)
{
    uint32_t zEnable = 0, zWrite = 0, stencil = 0;
    device.GetRenderState(eRenderZEnable, zEnable);
    device.GetRenderState(eRenderZWriteEnable, zWrite);
    device.GetRenderState(eRenderStencilEnable, stencil);
    GfxViewport viewport;
    device.GetViewport(viewport);
    GfxSurface* target = nullptr;
    GfxSurface* depth = nullptr;
    device.GetRenderTarget(0, &target);
    device.GetDepthStencilSurface(&depth);
    auto* color = static_cast<RecordingSurface*>(target);
    auto* zs = static_cast<RecordingSurface*>(depth);
    const uint32_t written = uint32_t(float(value & 0xFF) / 255.0f * float(0xFFFFFF)) << 8 | (value >> 8 & 0xFF);
    const uint32_t kept = (zEnable && zWrite ? 0xFFu : 0xFFFFFFFFu) & (stencil ? ~0xFFu : 0xFFFFFFFFu);
    for (uint32_t y = viewport.mY; y < viewport.mY + viewport.mHeight; ++y)
        for (uint32_t x = viewport.mX; x < viewport.mX + viewport.mWidth; ++x) {
            uint32_t pixel = value;
            if (zs && x < zs->Desc().mWidth && y < zs->Desc().mHeight) {
                uint8_t* at = zs->GetBits() + y * zs->GetPitch() + x * 4;
                uint32_t bytes = 0;
                std::memcpy(&bytes, at, 4);
                if (zEnable || stencil)
                    pixel ^= bytes;
                bytes = (bytes & kept) | (written & ~kept);
                std::memcpy(at, &bytes, 4);
            }
            std::memcpy(color->GetBits() + y * color->GetPitch() + x * 4, &pixel, 4);
        }
    target->Release();
    if (depth)
        depth->Release();
}

} // namespace

// Thousands of random binds, viewports, clears, held clears, draws, new
// targets and presents, done once on a device as asked and once through the
// marks: every target holds the same bytes after every step (a depth buffer
// with a held clear once it is done or needless), and the marks leave out
// many clears. A present may discard the first depth buffer: both devices
// then hold the same garbage there, which only a clear or a draw may show.
TEST(ClearedTargetsTest, LeftOutClearsChangeNoPixel)
{
    MarkedWorld plain;
    MarkedWorld marked;
    ClearedTargets marks;
    std::mt19937 random(89);
    auto pick = [&random](uint32_t n) { return uint32_t(random() % n); };
    const uint32_t colors[] = {0x00000000u, 0xFF000000u, 0x80402010u};
    const float depths[] = {1.0f, 0.0f};
    int discardedHolds = 0;
    for (int step = 0; step < 4000; ++step) {
        const uint32_t op = pick(9);
        for (MarkedWorld* world : {&plain, &marked}) {
            GfxDevice& device = *world->mDevice;
            const size_t before = world->mDevice->GetTrace().GetLines(eCallClear).size();
            // The same choices for both worlds.
            std::mt19937 choices{uint32_t(step)};
            auto choose = [&choices](uint32_t n) { return uint32_t(choices() % n); };
            const bool tracked = world == &marked;
            switch (op) {
            case 0: {
                const uint32_t target = choose(3);
                device.SetRenderTarget(0, world->mColor[target].Get());
                if (choose(2) == 0) {
                    const uint32_t depth = choose(5);
                    device.SetDepthStencilSurface(depth < 2 ? world->mDepth[depth].Get() : nullptr);
                }
                break;
            }
            case 1: {
                GfxSurfaceDesc desc;
                GfxViewport viewport;
                device.GetViewport(viewport);
                GfxSurface* current = nullptr;
                device.GetRenderTarget(0, &current);
                current->GetDesc(desc);
                current->Release();
                const bool whole = choose(2) == 0;
                viewport.mX = whole ? 0 : 1;
                viewport.mY = 0;
                viewport.mWidth = desc.mWidth - viewport.mX;
                viewport.mHeight = desc.mHeight - (whole ? 0 : 1);
                device.SetViewport(viewport);
                break;
            }
            case 2:
            case 3: {
                const uint32_t flags = 1 + choose(7);
                const uint32_t color = colors[choose(3)];
                const float z = depths[choose(2)];
                const uint32_t stencil = choose(2);
                const GfxRect rect{0, 0, 4, 4};
                const bool area = choose(4) == 0;
                if (tracked)
                    marks.Clear(device, area ? 1 : 0, area ? &rect : nullptr, flags, color, z, stencil);
                else
                    device.Clear(area ? 1 : 0, area ? &rect : nullptr, flags, color, z, stencil);
                break;
            }
            case 4:
            case 5: {
                device.SetRenderState(eRenderZEnable, choose(2));
                device.SetRenderState(eRenderZWriteEnable, choose(2));
                device.SetRenderState(eRenderStencilEnable, choose(3) == 0);
                device.SetRenderState(eRenderAlphaBlendEnable, choose(3) == 0);
                device.SetRenderState(eRenderCullMode, choose(4) == 0 ? eCullClockwise : eCullNone);
                const uint32_t value = 0x01010101u * (1 + choose(200));
                // A held clear, then the quad over the viewport that may make it needless.
                const bool hold = op == 5;
                const uint32_t color = colors[choose(3)];
                if (hold && tracked)
                    marks.HoldColorClear(device, color);
                if (hold && !tracked) {
                    GfxViewport saved;
                    device.GetViewport(saved);
                    GfxSurface* current = nullptr;
                    device.GetRenderTarget(0, &current);
                    GfxSurfaceDesc desc;
                    current->GetDesc(desc);
                    current->Release();
                    device.SetViewport(GfxViewport{0, 0, desc.mWidth, desc.mHeight, 0.0f, 1.0f});
                    device.Clear(0, nullptr, eClearTarget, color, 0.0f, 0);
                    device.SetViewport(saved);
                }
                if (tracked)
                    marks.BeforeDraw(device);
                DrawInto(device, value);
                if (hold && tracked)
                    marks.EndCoveringDraw(device);
                break;
            }
            case 6: {
                // The frame's depth-stencil clear, held until the depth buffer is used.
                const uint32_t flags = (1 + choose(3)) << 1;
                const float z = depths[choose(2)];
                const uint32_t stencil = choose(2);
                if (tracked)
                    marks.HoldDepthStencilClear(device, flags, z, stencil);
                else
                    device.Clear(0, nullptr, flags, 0, z, stencil);
                break;
            }
            case 7:
                // A new target: the marks go, a held clear stays.
                if (tracked)
                    marks.ForgetMarks();
                break;
            default:
                // A present or a copy into the back buffer: it holds something else.
                device.SetViewport(GfxViewport{0, 0, 16, 8, 0.0f, 1.0f});
                if (tracked)
                    marks.Forget(world->mColor[0].Get());
                if (choose(2) == 0) {
                    // The present discards the first depth buffer.
                    if (tracked) {
                        discardedHolds += marks.HeldDepthStencil() == world->mDepth[0].Get();
                        marks.Forget(world->mDepth[0].Get());
                    }
                    auto* depth = static_cast<RecordingSurface*>(world->mDepth[0].Get());
                    std::mt19937 garbage{uint32_t(step)};
                    for (size_t i = 0; i < size_t(depth->GetPitch()) * depth->Desc().mHeight; ++i)
                        depth->GetBits()[i] = uint8_t(garbage());
                }
                {
                    GfxSurface* current = nullptr;
                    device.GetRenderTarget(0, &current);
                    device.SetRenderTarget(0, world->mColor[0].Get());
                    device.Clear(0, nullptr, eClearTarget, 0x11223344u + uint32_t(step), 0.0f, 0);
                    device.SetRenderTarget(0, current);
                    current->Release();
                }
                break;
            }
            const int made = int(world->mDevice->GetTrace().GetLines(eCallClear).size() - before);
            (tracked ? marked : plain).mClears[op == 2 || op == 3 || op == 6 ? 0 : 1] += made;
            world->mDevice->GetTrace().Clear();
        }
        // A held clear's depth buffer holds what it held before until the clear is done.
        const int held = marks.HeldDepthStencil() == marked.mDepth[0].Get()   ? 0
                         : marks.HeldDepthStencil() == marked.mDepth[1].Get() ? 1
                                                                              : -1;
        ASSERT_EQ(plain.Pixels(held), marked.Pixels(held)) << "step " << step << " op " << op;
    }
    EXPECT_GT(discardedHolds, 0);
    // Clears asked for, and those held for a draw.
    EXPECT_LT(marked.mClears[0], plain.mClears[0]);
    EXPECT_LT(marked.mClears[1], plain.mClears[1]);
}

// The frame's three clears of the automatic depth buffer with nothing drawn
// into it between them: only the first reaches the device. A draw that
// writes depth, a draw into a colour target, a present and a new target
// each make the next clear happen again.
TEST(ClearedTargetsTest, AClearOfWhatHoldsItsValuesIsLeftOut)
{
    MarkedWorld world;
    GfxDevice& device = *world.mDevice;
    RecordingTrace& trace = world.mDevice->GetTrace();
    ClearedTargets marks;
    auto clears = [&trace] {
        const size_t n = trace.GetLines(eCallClear).size();
        trace.Clear();
        return n;
    };
    const uint32_t all = eClearTarget | eClearZBuffer | eClearStencil;
    const uint32_t depth = eClearZBuffer | eClearStencil;

    marks.Clear(device, 0, nullptr, all, 0xFF000000u, 1.0f, 0);
    marks.Clear(device, 0, nullptr, depth, 0, 1.0f, 0);
    marks.Clear(device, 0, nullptr, all, 0xFF000000u, 1.0f, 0);
    EXPECT_EQ(clears(), 1u);

    // Another value is a clear; only the part that differs is done.
    marks.Clear(device, 0, nullptr, all, 0xFF000000u, 0.5f, 0);
    ASSERT_EQ(trace.GetLines(eCallClear).size(), 1u);
    EXPECT_NE(trace.GetLines(eCallClear)[0].find(", ZBuffer, "), std::string::npos) << trace.GetLines(eCallClear)[0];
    clears();

    // A draw without depth writes leaves the depth buffer's mark.
    device.SetRenderState(eRenderZEnable, 1);
    device.SetRenderState(eRenderZWriteEnable, 0);
    marks.BeforeDraw(device);
    marks.Clear(device, 0, nullptr, depth, 0, 0.5f, 0);
    EXPECT_EQ(clears(), 0u);
    marks.Clear(device, 0, nullptr, eClearTarget, 0xFF000000u, 1.0f, 0);
    EXPECT_EQ(clears(), 1u);

    device.SetRenderState(eRenderZWriteEnable, 1);
    marks.BeforeDraw(device);
    marks.Clear(device, 0, nullptr, depth, 0, 0.5f, 0);
    EXPECT_EQ(clears(), 1u);

    // A part of the viewport cleared to another value: the next whole clear is done.
    const GfxRect corner{0, 0, 2, 2};
    marks.Clear(device, 1, &corner, eClearTarget, 0x00FF0000u, 1.0f, 0);
    marks.Clear(device, 0, nullptr, eClearTarget, 0x00FF0000u, 1.0f, 0);
    EXPECT_EQ(clears(), 2u);
    marks.Clear(device, 1, &corner, eClearTarget, 0x00FF0000u, 1.0f, 0);
    EXPECT_EQ(clears(), 0u);

    marks.Forget(world.mColor[0].Get());
    marks.Clear(device, 0, nullptr, eClearTarget, 0x00FF0000u, 1.0f, 0);
    EXPECT_EQ(clears(), 1u);
    marks.ForgetAll();
    marks.Clear(device, 0, nullptr, all, 0x00FF0000u, 0.5f, 0);
    EXPECT_EQ(clears(), 1u);

    // Each target keeps its own mark.
    device.SetRenderTarget(0, world.mColor[1].Get());
    marks.Clear(device, 0, nullptr, eClearTarget, 0x00FF0000u, 1.0f, 0);
    device.SetRenderTarget(0, world.mColor[0].Get());
    marks.Clear(device, 0, nullptr, eClearTarget, 0x00FF0000u, 1.0f, 0);
    EXPECT_EQ(clears(), 1u);
}

// A held clear is left out only for an opaque draw over the whole target.
TEST(ClearedTargetsTest, AHeldClearIsDoneUnlessTheDrawCoversTheTarget)
{
    struct Case {
        const char* name;
        GfxRenderState state;
        uint32_t value;
        bool wholeViewport;
        bool done;
    };
    const Case cases[] = {
        {"opaque", eRenderAlphaBlendEnable, 0, true, false},
        {"blended", eRenderAlphaBlendEnable, 1, true, true},
        {"alpha tested", eRenderAlphaTestEnable, 1, true, true},
        {"depth tested", eRenderZEnable, 1, true, true},
        {"stencil tested", eRenderStencilEnable, 1, true, true},
        {"culled", eRenderCullMode, eCullClockwise, true, true},
        {"masked", eRenderColorWriteEnable, 7, true, true},
        {"scissored", eRenderScissorTestEnable, 1, true, true},
        {"part of the target", eRenderAlphaBlendEnable, 0, false, true},
    };
    for (const Case& c : cases) {
        MarkedWorld world;
        GfxDevice& device = *world.mDevice;
        ClearedTargets marks;
        device.SetRenderState(eRenderZEnable, 0);
        device.SetRenderState(eRenderCullMode, eCullNone);
        device.SetRenderState(c.state, c.value);
        device.SetRenderTarget(0, world.mColor[1].Get());
        marks.HoldColorClear(device, 0x80402010u);
        if (!c.wholeViewport)
            device.SetViewport(GfxViewport{0, 0, 8, 8, 0.0f, 1.0f});
        world.mDevice->GetTrace().Clear();
        marks.BeforeDraw(device);
        EXPECT_EQ(world.mDevice->GetTrace().GetLines(eCallClear).size(), c.done ? 1u : 0u) << c.name;
        marks.EndCoveringDraw(device);
        EXPECT_EQ(world.mDevice->GetTrace().GetLines(eCallClear).size(), c.done ? 1u : 0u) << c.name;
    }

    // No draw came: the clear is done at the end, into the target it was for.
    MarkedWorld world;
    GfxDevice& device = *world.mDevice;
    ClearedTargets marks;
    device.SetRenderTarget(0, world.mColor[2].Get());
    marks.HoldColorClear(device, 0x80402010u);
    device.SetRenderTarget(0, world.mColor[1].Get());
    world.mDevice->GetTrace().Clear();
    marks.EndCoveringDraw(device);
    EXPECT_EQ(world.mDevice->GetTrace().GetLines(eCallClear).size(), 1u);
    auto* cleared = static_cast<RecordingSurface*>(world.mColor[2].Get());
    EXPECT_EQ(cleared->GetBits()[0], 0x10);
    EXPECT_EQ(cleared->GetBits()[3], 0x80);
    GfxSurface* bound = nullptr;
    device.GetRenderTarget(0, &bound);
    EXPECT_EQ(bound, world.mColor[1].Get());
    bound->Release();
}

// The frame's depth-stencil clear is held until something uses the depth
// buffer it is for; a present that discards the buffer makes it needless.
TEST(ClearedTargetsTest, AHeldDepthClearWaitsForAUseOfItsBuffer)
{
    struct Case {
        const char* name;
        std::function<void(MarkedWorld&, ClearedTargets&)> act;
        size_t clears;
        bool stillHeld;
    };
    auto drawWith = [](GfxRenderState state) {
        return [state](MarkedWorld& world, ClearedTargets& marks) {
            world.mDevice->SetRenderState(eRenderZEnable, 0);
            world.mDevice->SetRenderState(state, 1);
            marks.BeforeDraw(*world.mDevice);
        };
    };
    const GfxRect corner{0, 0, 4, 4};
    const Case cases[] = {
        {"a draw without depth or stencil", drawWith(eRenderAlphaBlendEnable), 0, true},
        {"a depth-tested draw", drawWith(eRenderZEnable), 1, false},
        {"a stencilled draw", drawWith(eRenderStencilEnable), 1, false},
        {"a depth-tested draw with another depth buffer",
         [drawWith](MarkedWorld& world, ClearedTargets& marks) {
             world.mDevice->SetDepthStencilSurface(world.mDepth[1].Get());
             drawWith(eRenderZEnable)(world, marks);
         },
         0, true},
        {"a discarding present", [](MarkedWorld& world, ClearedTargets& marks) { marks.Forget(world.mDepth[0].Get()); },
         0, false},
        {"a new target", [](MarkedWorld&, ClearedTargets& marks) { marks.ForgetMarks(); }, 0, true},
        {"a reset", [](MarkedWorld&, ClearedTargets& marks) { marks.ForgetAll(); }, 0, false},
        {"a clear of the whole buffer",
         [](MarkedWorld& world, ClearedTargets& marks) {
             marks.Clear(*world.mDevice, 0, nullptr, eClearZBuffer | eClearStencil, 0, 0.5f, 1);
         },
         1, false},
        {"a clear of a corner",
         [&corner](MarkedWorld& world, ClearedTargets& marks) {
             marks.Clear(*world.mDevice, 1, &corner, eClearZBuffer | eClearStencil, 0, 0.5f, 1);
         },
         2, false},
        {"a clear of its stencil alone",
         [](MarkedWorld& world, ClearedTargets& marks) {
             marks.Clear(*world.mDevice, 0, nullptr, eClearStencil, 0, 1.0f, 1);
         },
         2, false},
        {"the same clear again",
         [](MarkedWorld& world, ClearedTargets& marks) {
             marks.HoldDepthStencilClear(*world.mDevice, eClearZBuffer | eClearStencil, 1.0f, 0);
         },
         0, true},
    };
    for (const Case& c : cases) {
        MarkedWorld world;
        ClearedTargets marks;
        marks.HoldDepthStencilClear(*world.mDevice, eClearZBuffer | eClearStencil, 1.0f, 0);
        ASSERT_EQ(marks.HeldDepthStencil(), world.mDepth[0].Get());
        EXPECT_TRUE(world.mDevice->GetTrace().GetLines(eCallClear).empty()) << c.name;
        c.act(world, marks);
        EXPECT_EQ(world.mDevice->GetTrace().GetLines(eCallClear).size(), c.clears) << c.name;
        EXPECT_EQ(marks.HeldDepthStencil() != nullptr, c.stillHeld) << c.name;
    }

    // Done for a draw into a target smaller than the buffer: the back buffer
    // stands in so that the whole buffer is cleared, and the bindings, the
    // viewport and the scissor rectangle are put back.
    MarkedWorld world;
    GfxDevice& device = *world.mDevice;
    ClearedTargets marks;
    marks.HoldDepthStencilClear(device, eClearZBuffer | eClearStencil, 1.0f, 0);
    device.SetRenderTarget(0, world.mColor[2].Get());
    const GfxViewport viewport{1, 1, 6, 2, 0.0f, 1.0f};
    const GfxRect scissor{2, 1, 5, 3};
    device.SetViewport(viewport);
    device.SetScissorRect(scissor);
    device.SetRenderState(eRenderZEnable, 1);
    marks.BeforeDraw(device);
    auto* depth = static_cast<RecordingSurface*>(world.mDepth[0].Get());
    for (size_t i = 0; i < size_t(depth->GetPitch()) * depth->Desc().mHeight; i += 4) {
        uint32_t bytes = 0;
        std::memcpy(&bytes, depth->GetBits() + i, 4);
        ASSERT_EQ(bytes, 0xFFFFFF00u) << "byte " << i;
    }
    GfxSurface* bound = nullptr;
    device.GetRenderTarget(0, &bound);
    EXPECT_EQ(bound, world.mColor[2].Get());
    bound->Release();
    GfxViewport nowViewport;
    GfxRect nowScissor;
    device.GetViewport(nowViewport);
    device.GetScissorRect(nowScissor);
    EXPECT_EQ(nowViewport, viewport);
    EXPECT_EQ(nowScissor, scissor);
}
