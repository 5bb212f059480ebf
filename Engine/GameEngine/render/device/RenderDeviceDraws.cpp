// RenderDevice: draws and their primitive counts.
#include <algorithm>
#include <cstdint>

#include "meta/PerfCounter.h"
#include "Platform/gfx/GfxDevice.h"
#include "render/device/RenderDevice.h"

namespace {

// The device layer's profiling counters, registered with the process;
// nothing here starts or stops them.
PerfCounter sRenderingStat("Rendering");
PerfCounter sClearZBufferStat("clearZBufferStat");
PerfCounter sPresentStat("presentStat");

} // namespace

void RenderDevice::DrawIndexedPrimitive(GfxPrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                        uint32_t startIndex, uint32_t primitiveCount)
{
    if (!sState.mDevice)
        return;
    // The record of cleared targets is told before the draw reaches the device. Every draw method
    // here keeps this order, and a new one must as well.
    sState.mClearedTargets.BeforeDraw(*sState.mDevice);
    sState.mDevice->DrawIndexedPrimitive(type, 0, minIndex, numVertices, startIndex, primitiveCount);
}

void RenderDevice::DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (!sState.mDevice)
        return;
    sState.mClearedTargets.BeforeDraw(*sState.mDevice);
    sState.mDevice->DrawPrimitive(type, startVertex, primitiveCount);
}

// Turns a vertex count into a primitive count. Lists divide and drop leftover vertices, so 7
// vertices make 2 listed triangles; strips and fans share vertices, so the same 7 make 5. An
// unknown type gives 0.
int RenderDevice::PrimitiveCount(int type, int count)
{
    int primitives = 0;
    switch (type) {
    case ePrimitivePointList: primitives = count; break;
    case ePrimitiveLineList: primitives = count / 2; break;
    case ePrimitiveLineStrip: primitives = count - 1; break;
    case ePrimitiveTriangleList: primitives = count / 3; break;
    case ePrimitiveTriangleStrip:
    case ePrimitiveTriangleFan: primitives = count - 2; break;
    default: break;
    }
    // Too few vertices for one strip make none, never a negative count.
    return std::max(primitives, 0);
}

void RenderDevice::DrawUserPrimitives(GfxPrimitiveType type, uint32_t vertexCount, const void* vertices)
{
    static constexpr uint32_t kVertexFormat = eVertexFormatPosition | eVertexFormatDiffuse | eVertexFormatTex1;
    // Bytes per vertex, which must match the format above: 12 for the position, 4 for the colour
    // and 8 for one pair of texture coordinates.
    static constexpr uint32_t kStride = 24;
    if (!sState.mDevice || !vertices)
        return;
    // Capped before the conversion, because a count above INT32_MAX could turn negative as an int.
    const int primitives = PrimitiveCount(int(type), int(std::min(vertexCount, uint32_t(INT32_MAX))));
    // Set before the empty check, so a call with too few vertices draws nothing but still changes
    // the device's vertex format.
    sState.mDevice->SetFVF(kVertexFormat);
    if (primitives <= 0)
        return;
    sState.mClearedTargets.BeforeDraw(*sState.mDevice);
    sState.mDevice->DrawPrimitiveUP(type, uint32_t(primitives), vertices, kStride);
}
