/*
 * Binds render targets and the depth surface, and moves pixels between surfaces in ordinary
 * memory. StretchRect really copies texels, so later reads see its outcome, and GetFrontBufferData
 * returns the image that the last successful Present saved. Calls are checked before anything is
 * changed and traced afterwards with their result.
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

// ---- targets ----

GfxResult RecordingDevice::SetRenderTarget(uint32_t index, GfxSurface* surface)
{
    GfxResult result = RenderTargetAllowed(index, surface) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result)) {
        mRenderTargets[index] = GfxRef<GfxSurface>::Share(surface);
        // Only target 0 decides the viewport. Any viewport set earlier has to be set again after
        // this call.
        if (index == 0)
            FitViewportToTarget();
    }
    if (Tracing())
        mTrace.Add(eCallTarget, RecordedCallText("SetRenderTarget").Arg(index).Arg(LabelOf(surface)).Finish(result));
    return result;
}

GfxResult RecordingDevice::SetDepthStencilSurface(GfxSurface* surface)
{
    GfxResult result = eResultOk;
    if (!DepthStencilAllowed(surface))
        result = eResultInvalidCall;
    else
        mDepthStencil = GfxRef<GfxSurface>::Share(surface);
    if (Tracing())
        mTrace.Add(eCallTarget, RecordedCallText("SetDepthStencilSurface").Arg(LabelOf(surface)).Finish(result));
    return result;
}

GfxResult RecordingDevice::StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target,
                                       const GfxRect* targetRect, uint32_t filter)
{
    auto* from = Mine<RecordingSurface>(source);
    auto* to = Mine<RecordingSurface>(target);
    // Filled by CopyAllowed with the rectangles to use. The copy below works from these, while the
    // trace shows the caller's own, or null.
    GfxRect src, dst;
    GfxResult result =
        CopyAllowed(source, sourceRect, target, targetRect, filter, src, dst) ? eResultOk : eResultInvalidCall;
    int32_t srcW = src.mRight - src.mLeft, srcH = src.mBottom - src.mTop;
    int32_t dstW = dst.mRight - dst.mLeft, dstH = dst.mBottom - dst.mTop;
    // The casts from and to are used only once CopyAllowed has accepted both surfaces. A format
    // with no block size succeeds without copying anything.
    if (GfxSucceeded(result) && from->Layout().mBlockBytes > 0) {
        const GfxFormatLayout& layout = from->Layout();
        uint32_t bytes = layout.mBlockBytes;
        // Equal sizes are copied as whole rows of blocks, which also handles compressed formats.
        // Texel positions are divided by the block size: with 4 by 4 blocks of 8 bytes, left 4 and
        // top 8 start at block row 2, 8 bytes in.
        if (srcW == dstW && srcH == dstH) {
            uint32_t rows = layout.RowCount(uint32_t(srcH));
            uint32_t rowBytes = layout.RowBytes(uint32_t(srcW));
            for (uint32_t row = 0; row < rows; ++row)
                std::memcpy(to->GetBits() + size_t(dst.mTop / int32_t(layout.mBlockHeight) + row) * to->GetPitch() +
                                size_t(dst.mLeft / int32_t(layout.mBlockWidth)) * bytes,
                            from->GetBits() + size_t(src.mTop / int32_t(layout.mBlockHeight) + row) * from->GetPitch() +
                                size_t(src.mLeft / int32_t(layout.mBlockWidth)) * bytes,
                            rowBytes);
        } else {
            // Nearest texel: the recording device does not filter.
            for (int32_t y = 0; y < dstH; ++y) {
                // Scales the row and rounds down, so it stays below srcH. Going from 2 rows to 4
                // reads source rows 0, 0, 1, 1. The product is 64-bit because two large sizes
                // could overflow 32 bits.
                int32_t sy = src.mTop + int32_t(int64_t(y) * srcH / dstH);
                for (int32_t x = 0; x < dstW; ++x) {
                    int32_t sx = src.mLeft + int32_t(int64_t(x) * srcW / dstW);
                    std::memcpy(to->GetBits() + size_t(dst.mTop + y) * to->GetPitch() + size_t(dst.mLeft + x) * bytes,
                                from->GetBits() + size_t(sy) * from->GetPitch() + size_t(sx) * bytes, bytes);
                }
            }
        }
    }
    if (Tracing())
        mTrace.Add(eCallTarget, RecordedCallText("StretchRect")
                                    .Arg(LabelOf(source))
                                    .Arg(sourceRect ? RectText(*sourceRect) : "null")
                                    .Arg(LabelOf(target))
                                    .Arg(targetRect ? RectText(*targetRect) : "null")
                                    .Arg(filter)
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::GetFrontBufferData(GfxSurface* target)
{
    auto* to = Mine<RecordingSurface>(target);
    // The target is measured against the display mode, not against the presented image, so the two
    // may differ in size.
    GfxResult result = FrontBufferTargetFits(target, mAdapter.mDisplayMode) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result)) {
        for (uint32_t y = 0; y < to->Desc().mHeight; ++y) {
            uint8_t* row = to->GetBits() + size_t(y) * to->GetPitch();
            // Clearing first leaves zeros wherever the image does not reach. A 640 by 480 image in
            // a 1024 by 768 target fills 2560 bytes of each of the first 480 rows; the other 1536
            // bytes and all lower rows stay zero.
            std::memset(row, 0, size_t(to->Desc().mWidth) * 4);
            // Both limits are needed: rows past the saved image have no data to read, and the
            // width is cut to the narrower of the two.
            if (y < mFrontHeight)
                std::memcpy(row, &mFrontImage[size_t(y) * mFrontWidth * 4],
                            size_t(std::min(mFrontWidth, to->Desc().mWidth)) * 4);
        }
    }
    if (Tracing())
        mTrace.Add(eCallTarget, RecordedCallText("GetFrontBufferData").Arg(LabelOf(target)).Finish(result));
    return result;
}
