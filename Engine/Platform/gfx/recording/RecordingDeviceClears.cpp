/*
 * Checks and stores the viewport and scissor, and carries out clears by writing into the surfaces'
 * memory. Clear turns the viewport and each rectangle into an area, clips it to each bound surface
 * and passes it to FillRect, with colour and depth-stencil in separate calls. A refused call
 * changes nothing but is still traced with its result, if tracing is on.
 */
#include "Platform/gfx/recording/RecordingDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/recording/RecordingDeviceText.h"
#include "Platform/gfx/recording/RecordingResources.h"
#include "Platform/image/FormatHelpers.h"

using namespace recording_device;

// ---- viewport, scissor, clears ----

GfxResult RecordingDevice::SetViewport(const GfxViewport& viewport)
{
    GfxResult result = ViewportFits(viewport) ? eResultOk : eResultInvalidCall;
    // The old viewport stays in force when the new one is refused, while the trace shows the
    // values that were asked for.
    if (GfxSucceeded(result))
        mViewport = viewport;
    if (Tracing())
        mTrace.Add(eCallViewport, RecordedCallText("SetViewport")
                                      .Arg(viewport.mX)
                                      .Arg(viewport.mY)
                                      .Arg(viewport.mWidth)
                                      .Arg(viewport.mHeight)
                                      .Float(viewport.mMinZ)
                                      .Float(viewport.mMaxZ)
                                      .Finish(result));
    return result;
}

GfxResult RecordingDevice::SetScissorRect(const GfxRect& rect)
{
    GfxResult result = ScissorValid(rect) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        mScissor = rect;
    if (Tracing())
        mTrace.Add(eCallViewport, RecordedCallText("SetScissorRect").Arg(RectText(rect)).Finish(result));
    return result;
}

// Writes either colour or depth-stencil, not both in one call, as the colour branch returns early.
// The rectangle must already lie inside the surface, since only empty ones are caught here. Colour
// formats that aren't 32-bit are left as they are.
void RecordingDevice::FillRect(RecordingSurface* surface, const GfxRect& rect, uint32_t flags, uint32_t color, float z,
                               uint32_t stencil)
{
    // The software clears are most of this device's frame: the choice of what
    // to write is made once per clear, and each row is one tight loop.
    if (rect.mLeft >= rect.mRight || rect.mTop >= rect.mBottom)
        return;
    const uint32_t bytes = surface->Layout().mBlockBytes;
    const size_t width = size_t(rect.mRight - rect.mLeft);
    auto rowAt = [&](int32_t y) {
        // Rows are stepped by the pitch, which can be larger than the width in bytes when the
        // adapter sets a pitch alignment.
        return surface->GetBits() + size_t(y) * surface->GetPitch() + size_t(rect.mLeft) * bytes;
    };
    if (flags & eClearTarget) {
        if (!IsColorFormat32(surface->Desc().mFormat))
            return;
        for (int32_t y = rect.mTop; y < rect.mBottom; ++y) {
            uint8_t* row = rowAt(y);
            for (size_t x = 0; x < width; ++x)
                std::memcpy(row + x * bytes, &color, 4);
        }
        return;
    }
    if (bytes == 4) {
        // Depth sits in the upper 24 bits and stencil in the low 8. The mask keeps the part that
        // isn't cleared: 0xFF for depth alone, 0xFFFFFF00 for stencil alone, 0 for both.
        const uint32_t kept =
            (flags & eClearZBuffer ? 0xFFu : 0xFFFFFFFFu) & (flags & eClearStencil ? ~0xFFu : 0xFFFFFFFFu);
        // The scaled depth is truncated: z 0.5 gives 8388607.5, so 0x7FFFFF, and with stencil 1
        // the word is 0x7FFFFF01.
        const uint32_t written = (flags & eClearZBuffer ? uint32_t(z * float(0xFFFFFF)) << 8 : 0u) |
                                 (flags & eClearStencil ? stencil & 0xFFu : 0u);
        for (int32_t y = rect.mTop; y < rect.mBottom; ++y) {
            uint8_t* row = rowAt(y);
            for (size_t x = 0; x < width; ++x) {
                uint32_t value;
                std::memcpy(&value, row + x * 4, 4);
                value = (value & kept) | written;
                std::memcpy(row + x * 4, &value, 4);
            }
        }
    } else if (bytes == 2 && (flags & eClearZBuffer)) {
        // Here depth fills all 16 bits, so z 0.5 becomes 32767. There is no stencil part, and a
        // stencil-only clear writes nothing.
        const auto value = uint16_t(z * float(0xFFFF));
        for (int32_t y = rect.mTop; y < rect.mBottom; ++y) {
            uint8_t* row = rowAt(y);
            for (size_t x = 0; x < width; ++x)
                std::memcpy(row + x * 2, &value, 2);
        }
    }
}

GfxResult RecordingDevice::Clear(uint32_t rectCount, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                                 uint32_t stencil)
{
    // May be null. It is used only for depth or stencil flags after ClearAllowed has passed, so
    // that check has to refuse those flags when no depth buffer is bound.
    auto* depth = static_cast<RecordingSurface*>(mDepthStencil.Get());
    GfxResult result = ClearAllowed(rectCount, rects, flags, z) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result)) {
        // With no rectangles the loop still runs once, passing null so that the area comes from
        // the viewport.
        uint32_t count = rectCount > 0 ? rectCount : 1;
        for (uint32_t i = 0; i < count; ++i) {
            GfxRect area;
            if (!GfxClearArea(mViewport, rectCount > 0 ? &rects[i] : nullptr, area))
                continue;
            if (flags & eClearTarget) {
                for (const auto& target : mRenderTargets) {
                    auto* surface = static_cast<RecordingSurface*>(target.Get());
                    if (!surface)
                        continue;
                    // Clipped on a copy because targets may differ in size. An area from 300 to
                    // 800 on a target 256 wide ends up with left 300 and right 256, which FillRect
                    // drops as empty.
                    GfxRect clipped = area;
                    clipped.mRight = std::min(clipped.mRight, int32_t(surface->Desc().mWidth));
                    clipped.mBottom = std::min(clipped.mBottom, int32_t(surface->Desc().mHeight));
                    FillRect(surface, clipped, eClearTarget, color, z, stencil);
                }
            }
            if (flags & (eClearZBuffer | eClearStencil)) {
                GfxRect clipped = area;
                clipped.mRight = std::min(clipped.mRight, int32_t(depth->Desc().mWidth));
                clipped.mBottom = std::min(clipped.mBottom, int32_t(depth->Desc().mHeight));
                // The target bit is masked out, as FillRect would otherwise take its colour branch
                // and leave the depth buffer untouched.
                FillRect(depth, clipped, flags & (eClearZBuffer | eClearStencil), color, z, stencil);
            }
        }
    }
    if (Tracing()) {
        RecordedCallText text("Clear");
        text.Arg(rectCount);
        // Refused calls get here too, so a count with null rectangles is written as "null" instead
        // of being read.
        if (rectCount == 0 || rects == nullptr)
            text.Arg("null");
        else
            for (uint32_t i = 0; i < rectCount; ++i)
                text.Arg(RectText(rects[i]));
        mTrace.Add(eCallClear, text.Arg(ClearFlagsText(flags)).Hex(color).Float(z).Arg(stencil).Finish(result));
    }
    return result;
}
