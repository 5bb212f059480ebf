/*
 * Judges the arguments of locks, copies, declarations, draws, clears and shader creation, using
 * only what the caller passes in. The functions keep no state between calls: they answer yes or
 * no, or a GfxResult, and some also write a resolved value such as a rectangle, a size or a
 * version. A draw is checked in two parts, GfxIndicesInRange for the index values and
 * GfxStreamsHoldVertices for the vertices those may reach. Sums that could pass 32 bits are made
 * in 64.
 */
#include "Platform/gfx/GfxCallChecks.h"

#include <algorithm>
#include <cstring>

bool GfxResolveRect(const GfxSurfaceDesc& desc, const GfxFormatLayout& layout, const GfxRect* rect, GfxRect& out)
{
    GfxRect whole = {0, 0, int32_t(desc.mWidth), int32_t(desc.mHeight)};
    if (rect == nullptr) {
        out = whole;
        return true;
    }
    // Empty and inverted rectangles are refused too, so a resolved rectangle from the caller has
    // at least one pixel.
    if (rect->mLeft < 0 || rect->mTop < 0 || rect->mLeft >= rect->mRight || rect->mTop >= rect->mBottom ||
        rect->mRight > whole.mRight || rect->mBottom > whole.mBottom)
        return false;
    // An edge may lie off the grid only where it is the surface's own edge: with blocks of 4 and a
    // width of 10, the values 0, 4, 8 and 10 pass and 6 does not.
    auto onGrid = [](int32_t v, uint32_t block, int32_t edge) { return v % int32_t(block) == 0 || v == edge; };
    if (!onGrid(rect->mLeft, layout.mBlockWidth, whole.mRight) ||
        !onGrid(rect->mRight, layout.mBlockWidth, whole.mRight) ||
        !onGrid(rect->mTop, layout.mBlockHeight, whole.mBottom) ||
        !onGrid(rect->mBottom, layout.mBlockHeight, whole.mBottom))
        return false;
    out = *rect;
    return true;
}

bool GfxReadDeclaration(const GfxVertexElement* elements, std::vector<GfxVertexElement>& out)
{
    // After a refusal `out` may still hold the elements read before the bad one.
    out.clear();
    if (elements == nullptr)
        return false;
    for (uint32_t i = 0;; ++i) {
        // Index kGfxMaxVertexElements itself may still be read, because a full declaration has its
        // end marker there.
        if (i > kGfxMaxVertexElements)
            return false;
        const GfxVertexElement& e = elements[i];
        // Tested ahead of the range checks, so the marker is not judged as an element.
        if (e.mStream == kGfxVertexElementEnd.mStream && e.mType == eDeclUnused)
            return true;
        bool duplicate = std::any_of(out.begin(), out.end(), [&](const GfxVertexElement& other) {
            return other.mUsage == e.mUsage && other.mUsageIndex == e.mUsageIndex;
        });
        if (e.mStream >= kGfxMaxStreams || e.mType >= eDeclTypeCount || e.mUsage >= eDeclUsageCount || e.mMethod != 0 ||
            duplicate)
            return false;
        out.push_back(e);
    }
}

GfxResult GfxCopyDeclaration(const std::vector<GfxVertexElement>& elements, GfxVertexElement* out, uint32_t& count)
{
    // The count includes the end marker: 3 elements need room for 4. A null `out` only asks for
    // the count, and a refusal leaves `count` as it was.
    uint32_t needed = uint32_t(elements.size()) + 1;
    if (out != nullptr) {
        if (count < needed)
            return eResultInvalidCall;
        std::copy(elements.begin(), elements.end(), out);
        out[needed - 1] = kGfxVertexElementEnd;
    }
    count = needed;
    return eResultOk;
}

bool GfxCheckBufferLock(const GfxBufferDesc& desc, bool locked, uint32_t offset, uint32_t& size, uint32_t lockFlags)
{
    // In a buffer of 100 bytes, offset 40 and size 0 become size 60. An offset past the end skips
    // this, which keeps the subtraction from wrapping, and the range test below refuses it.
    if (size == 0 && offset <= desc.mSize)
        size = desc.mSize - offset;
    bool dynamic = (desc.mUsage & eUsageDynamic) != 0;
    bool readOnly = (lockFlags & eLockReadOnly) != 0;
    bool discard = (lockFlags & eLockDiscard) != 0;
    return !(locked || uint64_t(offset) + size > desc.mSize || (discard && !dynamic) ||
             (readOnly && (desc.mUsage & eUsageWriteOnly) != 0) || (readOnly && discard));
}

bool GfxStreamsHoldVertices(const std::vector<GfxVertexElement>* declaration, uint32_t vertexFormat,
                            const GfxStreamExtent* streams, uint64_t first, uint64_t count)
{
    if (count == 0)
        return true;
    // The return for an empty draw above keeps this from wrapping when first and count are both 0.
    uint64_t last = first + count - 1;
    auto fits = [&](uint32_t stream, uint64_t end) {
        const GfxStreamExtent& s = streams[stream];
        // Testing the last vertex is enough, as earlier ones end no later. With offset 16, stride
        // 32, last vertex 9 and an element ending at byte 12, the stream needs 16 + 288 + 12 = 316
        // bytes.
        return s.mSize > 0 && s.mOffset + last * s.mStride + end <= s.mSize;
    };
    if (declaration) {
        for (const GfxVertexElement& e : *declaration)
            if (!fits(e.mStream, uint64_t(e.mOffset) + GfxDeclTypeSize(e.mType)))
                return false;
        return true;
    }
    // Without a declaration only stream 0 is read, and its stride must cover a whole vertex.
    uint32_t size = GfxVertexFormatSize(vertexFormat);
    return size != 0 && streams[0].mStride >= size && fits(0, size);
}

bool GfxIndicesInRange(const uint8_t* indices, uint32_t indexSize, uint32_t count, uint32_t minIndex,
                       uint32_t vertexCount)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        // The copy works at any alignment; a 2-byte index fills the low half of the zeroed value
        // on a little-endian machine.
        std::memcpy(&index, indices + size_t(i) * indexSize, indexSize);
        // Subtracting after the lower test cannot wrap, while minIndex + vertexCount could. With
        // minIndex 10 and vertexCount 5, index 14 passes and 15 does not.
        if (index < minIndex || index - minIndex >= vertexCount)
            return false;
    }
    return true;
}

bool GfxClearArea(const GfxViewport& viewport, const GfxRect* rect, GfxRect& out)
{
    out = {int32_t(viewport.mX), int32_t(viewport.mY), int32_t(viewport.mX + viewport.mWidth),
           int32_t(viewport.mY + viewport.mHeight)};
    // A rectangle beside the viewport ends up inverted, such as 120 .. 100, and the last line then
    // answers false.
    if (rect) {
        out.mLeft = std::max(out.mLeft, rect->mLeft);
        out.mTop = std::max(out.mTop, rect->mTop);
        out.mRight = std::min(out.mRight, rect->mRight);
        out.mBottom = std::min(out.mBottom, rect->mBottom);
    }
    return out.mLeft < out.mRight && out.mTop < out.mBottom;
}

bool GfxAcceptsShaderCode(const GfxCaps& caps, GfxShaderKind wanted, const GfxShaderCode& code,
                          GfxShaderVersion& version)
{
    GfxShaderVersion highest = wanted == eShaderVertex ? caps.mVertexShaderVersion : caps.mPixelShaderVersion;
    GfxShaderKind kind = wanted;
    version = 0;
    // Text carries no terminator: a NUL inside it is damage, which a
    // compiler reading up to the NUL would take for a shorter program.
    if (code.mLanguage == eShaderGlsl && code.mpData && std::memchr(code.mpData, 0, code.mSize) != nullptr)
        return false;
    // The language bit is tested first, so code in a language the caps lack is not parsed for a
    // version.
    return (caps.mShaderLanguages & (1u << code.mLanguage)) != 0 && GetShaderVersion(code, kind, version) &&
           kind == wanted && highest != 0 && version <= highest;
}
