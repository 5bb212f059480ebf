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

bool RecordingDevice::CheckVertexInput(uint64_t first, uint64_t count) const
{
    GfxStreamExtent extents[kGfxMaxStreams];
    for (uint32_t i = 0; i < kGfxMaxStreams; ++i)
        if (const Stream& s = mStreams[i]; s.mBuffer)
            extents[i] = {static_cast<RecordingVertexBuffer*>(s.mBuffer.Get())->Memory().Desc().mSize, s.mOffset,
                          s.mStride};
    auto* declaration = static_cast<RecordingVertexDeclaration*>(mDeclaration.Get());
    return GfxStreamsHoldVertices(declaration ? &declaration->Elements() : nullptr, mVertexFormat, extents, first,
                                  count);
}

GfxResult RecordingDevice::DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    GfxResult result = eResultOk;
    if (!mbInScene || !GfxIsValidPrimitiveType(type) ||
        !CheckVertexInput(startVertex, GfxVerticesForPrimitives(type, primitiveCount)))
        result = eResultInvalidCall;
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
    GfxResult result = eResultOk;
    uint32_t indexCount = GfxVerticesForPrimitives(type, primitiveCount);
    auto* indices = static_cast<RecordingIndexBuffer*>(mIndices.Get());
    if (!mbInScene || !GfxIsValidPrimitiveType(type) || !indices || int64_t(baseVertex) + minIndex < 0)
        result = eResultInvalidCall;
    if (GfxSucceeded(result)) {
        const GfxBufferDesc& desc = indices->Memory().Desc();
        uint32_t size = desc.mFormat == eFormatIndex32 ? 4 : 2;
        if ((uint64_t(startIndex) + indexCount) * size > desc.mSize) {
            result = eResultInvalidCall;
        } else {
            if (!GfxIndicesInRange(indices->Memory().Bytes() + size_t(startIndex) * size, size, indexCount, minIndex,
                                   vertexCount))
                result = eResultInvalidCall;
        }
    }
    if (GfxSucceeded(result) && !CheckVertexInput(uint64_t(int64_t(baseVertex) + minIndex), vertexCount))
        result = eResultInvalidCall;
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
    GfxResult result = eResultOk;
    uint32_t formatSize = GfxVertexFormatSize(mVertexFormat);
    if (!mbInScene || !GfxIsValidPrimitiveType(type) || vertices == nullptr || stride == 0 ||
        (!mDeclaration && (formatSize == 0 || stride < formatSize)))
        result = eResultInvalidCall;
    if (GfxSucceeded(result) && primitiveCount > 0)
        ++mDrawCount;
    mStreams[0] = Stream();
    if (Tracing())
        mTrace.Add(eCallDraw, RecordedCallText("DrawPrimitiveUP")
                                  .Arg(GfxPrimitiveTypeName(type))
                                  .Arg(primitiveCount)
                                  .Arg(stride)
                                  .Finish(result));
    return result;
}
