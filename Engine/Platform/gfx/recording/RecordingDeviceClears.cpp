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

void RecordingDevice::FillRect(RecordingSurface* surface, const GfxRect& rect, uint32_t flags, uint32_t color, float z,
                               uint32_t stencil)
{
    SurfaceFormat format = surface->Desc().mFormat;
    uint32_t bytes = surface->Layout().mBlockBytes;
    for (int32_t y = rect.mTop; y < rect.mBottom; ++y) {
        uint8_t* row = surface->GetBits() + size_t(y) * surface->GetPitch();
        for (int32_t x = rect.mLeft; x < rect.mRight; ++x) {
            uint8_t* texel = row + size_t(x) * bytes;
            if (flags & eClearTarget) {
                if (IsColorFormat32(format))
                    std::memcpy(texel, &color, 4);
                continue;
            }
            if (bytes == 4) {
                uint32_t value;
                std::memcpy(&value, texel, 4);
                if (flags & eClearZBuffer)
                    value = (value & 0xFF) | uint32_t(z * float(0xFFFFFF)) << 8;
                if (flags & eClearStencil)
                    value = (value & ~0xFFu) | (stencil & 0xFF);
                std::memcpy(texel, &value, 4);
            } else if (bytes == 2 && (flags & eClearZBuffer)) {
                auto value = uint16_t(z * float(0xFFFF));
                std::memcpy(texel, &value, 2);
            }
        }
    }
}

GfxResult RecordingDevice::Clear(uint32_t rectCount, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                                 uint32_t stencil)
{
    auto* depth = static_cast<RecordingSurface*>(mDepthStencil.Get());
    GfxResult result = ClearAllowed(rectCount, rects, flags, z) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result)) {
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
                FillRect(depth, clipped, flags & (eClearZBuffer | eClearStencil), color, z, stencil);
            }
        }
    }
    if (Tracing()) {
        RecordedCallText text("Clear");
        text.Arg(rectCount);
        if (rectCount == 0 || rects == nullptr)
            text.Arg("null");
        else
            for (uint32_t i = 0; i < rectCount; ++i)
                text.Arg(RectText(rects[i]));
        mTrace.Add(eCallClear, text.Arg(ClearFlagsText(flags)).Hex(color).Float(z).Arg(stencil).Finish(result));
    }
    return result;
}
