/*
 * Judges each draw call against the state bound on the device, turns the verdict into a result
 * code, and counts the accepted draws that have at least one primitive. Nothing is rasterised: the
 * effects are the draw counter, the trace entry and, for user-memory draws, the loss of stream 0.
 * The trace line is written last so that it carries the final result, refused calls included.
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

// ---- draws ----

GfxResult RecordingDevice::DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    GfxResult result = DrawAllowed(type, startVertex, primitiveCount) ? eResultOk : eResultInvalidCall;
    // A draw of zero primitives can succeed and still be traced, but it leaves the counter alone,
    // so mDrawCount means draws that had something to draw.
    if (GfxSucceeded(result) && primitiveCount > 0)
        ++mDrawCount;
    if (Tracing())
        mTrace.Add(eCallDraw, RecordedCallText("DrawPrimitive")
                                  .Arg(GfxPrimitiveTypeName(type))
                                  .Arg(startVertex)
                                  .Arg(primitiveCount)
                                  .Finish(result));
    return result;
}

GfxResult RecordingDevice::DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                                uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    GfxResult result = DrawIndexedAllowed(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount)
                           ? eResultOk
                           : eResultInvalidCall;
    if (GfxSucceeded(result) && primitiveCount > 0)
        ++mDrawCount;
    if (Tracing())
        mTrace.Add(eCallDraw, RecordedCallText("DrawIndexedPrimitive")
                                  .Arg(GfxPrimitiveTypeName(type))
                                  .Arg(baseVertex)
                                  .Arg(minIndex)
                                  .Arg(vertexCount)
                                  .Arg(startIndex)
                                  .Arg(primitiveCount)
                                  .Finish(result));
    return result;
}

GfxResult RecordingDevice::DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                           uint32_t stride)
{
    GfxResult result = DrawUserAllowed(type, vertices, stride) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result) && primitiveCount > 0)
        ++mDrawCount;
    // A draw from user memory takes over stream 0, so the binding is dropped here even when the
    // draw was refused. A caller that goes back to DrawPrimitive has to call SetStreamSource for
    // stream 0 again.
    mStreams[0] = Stream();
    if (Tracing())
        mTrace.Add(eCallDraw, RecordedCallText("DrawPrimitiveUP")
                                  .Arg(GfxPrimitiveTypeName(type))
                                  .Arg(primitiveCount)
                                  .Arg(stride)
                                  .Finish(result));
    return result;
}
