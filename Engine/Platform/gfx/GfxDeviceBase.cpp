/*
 * Answers the getters and judges the arguments of device calls for the backends, from the bound
 * state, the caps, the present parameters and the scene flag. The checks bind and draw nothing; a
 * backend can ask one before it acts on a call. BeginScene and EndScene set the flag that each
 * draw check needs. Draw checks then go from the primitive type to the number of vertices, and
 * measure those against the buffers bound at that moment.
 */
#include "Platform/gfx/GfxDeviceBase.h"

#include <algorithm>

#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/GfxIndexBuffer.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxVertexBuffer.h"
#include "Platform/image/FormatHelpers.h"

// A device with mixed processing starts with software processing off unless the software flag is
// set as well.
GfxDeviceBase::GfxDeviceBase(uint32_t createFlags)
    : mCreateFlags(createFlags), mbSoftwareVertexProcessing((createFlags & eCreateSoftwareVertexProcessing) != 0)
{
}

// A null surface gives a default-constructed description instead of a call through null.
GfxSurfaceDesc GfxDeviceBase::DescOf(GfxSurface* surface)
{
    GfxSurfaceDesc desc;
    if (surface)
        surface->GetDesc(desc);
    return desc;
}

// ---- getters ----

GfxResult GfxDeviceBase::GetPresentParameters(GfxPresentParams& out)
{
    out = mParams;
    return eResultOk;
}

GfxResult GfxDeviceBase::GetDeviceCaps(GfxCaps& out)
{
    out = mCaps;
    return eResultOk;
}

GfxResult GfxDeviceBase::SetSoftwareVertexProcessing(bool software)
{
    bool mixed = (mCreateFlags & eCreateMixedVertexProcessing) != 0;
    bool softwareOnly = (mCreateFlags & eCreateSoftwareVertexProcessing) != 0;
    // A mixed device may switch both ways. Any other accepts only the mode it was created with, so
    // repeating that mode is no error.
    if (!(mixed || software == softwareOnly))
        return eResultInvalidCall;
    mbSoftwareVertexProcessing = software;
    return eResultOk;
}

GfxResult GfxDeviceBase::BeginScene()
{
    // The answer is taken before the flag changes. A nested call is refused but leaves the scene
    // open, and a single EndScene still closes it.
    GfxResult result = mbInScene ? eResultInvalidCall : eResultOk;
    mbInScene = true;
    return result;
}

GfxResult GfxDeviceBase::EndScene()
{
    // Without an open scene the call is refused and the flag stays false.
    GfxResult result = mbInScene ? eResultOk : eResultInvalidCall;
    mbInScene = false;
    return result;
}

GfxResult GfxDeviceBase::GetBackBuffer(GfxSurface** out)
{
    // A missing back buffer is an invalid call, while an empty target or depth binding below
    // answers eResultNotAvailable.
    return GfxHandOutSurface(mBackBuffer, out, eResultInvalidCall);
}

GfxResult GfxDeviceBase::GetRenderTarget(uint32_t index, GfxSurface** out)
{
    // The limit is the size of the array, not the caps' target count. The out pointer is nulled
    // here because GfxHandOutSurface, which otherwise writes it, is not reached.
    if (index >= kMaxRenderTargets) {
        if (out != nullptr)
            *out = nullptr;
        return eResultInvalidCall;
    }
    return GfxHandOutSurface(mRenderTargets[index], out, eResultNotAvailable);
}

GfxResult GfxDeviceBase::GetDepthStencilSurface(GfxSurface** out)
{
    return GfxHandOutSurface(mDepthStencil, out, eResultNotAvailable);
}

GfxResult GfxDeviceBase::GetRenderState(GfxRenderState state, uint32_t& value)
{
    // Keeps the read inside the array; `value` is left untouched on refusal.
    if (state >= eRenderStateCount)
        return eResultInvalidCall;
    value = mRenderStates[state];
    return eResultOk;
}

GfxResult GfxDeviceBase::GetViewport(GfxViewport& out)
{
    out = mViewport;
    return eResultOk;
}

GfxResult GfxDeviceBase::GetScissorRect(GfxRect& out)
{
    out = mScissor;
    return eResultOk;
}

// ---- resources ----

bool GfxDeviceBase::FitsCaps(uint32_t width, uint32_t height) const
{
    return width > 0 && height > 0 && width <= mCaps.mMaxTextureWidth && height <= mCaps.mMaxTextureHeight;
}

bool GfxDeviceBase::TextureArgumentsValid(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                          SurfaceFormat format, GfxPool pool) const
{
    // A size of 0 skips the level count and is then refused by FitsCaps. An 8 x 4 texture has 4
    // levels (8 x 4, 4 x 2, 2 x 1, 1 x 1), so 5 is refused, while 0 passes as the request for the
    // whole chain.
    uint32_t fullChain = width > 0 && height > 0 ? GetFullMipLevelCount(width, height) : 0;
    bool renderTarget = (usage & eUsageRenderTarget) != 0;
    return FitsCaps(width, height) && levels <= fullChain &&
           (usage & ~uint32_t(eUsageRenderTarget | eUsageDynamic)) == 0 && (!renderTarget || pool == ePoolDefault) &&
           !(IsBlockCompressed(format) && (width % 4 != 0 || height % 4 != 0));
}

bool GfxDeviceBase::BufferArgumentsValid(uint32_t bytes, uint32_t usage, GfxPool pool)
{
    constexpr uint32_t known = eUsageWriteOnly | eUsageDynamic | eUsageSoftwareProcessing;
    // Unknown usage bits are refused, and a dynamic buffer must live in the default pool.
    return bytes != 0 && (usage & ~known) == 0 && !((usage & eUsageDynamic) && pool != ePoolDefault);
}

bool GfxDeviceBase::IndexFormatValid(SurfaceFormat format)
{
    return format == eFormatIndex16 || format == eFormatIndex32;
}

bool GfxDeviceBase::ResetAllowed(uint32_t defaultPoolCount) const
{
    // GfxHeldByCaller allows for one reference of the device's own. A binding of either surface,
    // such as render target 0, holds another and would count as a caller's, so it must be dropped
    // before this is asked.
    return defaultPoolCount == 0 && !GfxHeldByCaller(mBackBuffer.Get()) && !GfxHeldByCaller(mAutoDepth.Get());
}

// ---- targets ----

bool GfxDeviceBase::RenderTargetAllowed(uint32_t index, GfxSurface* surface)
{
    // Taking the smaller limit keeps an accepted index inside mRenderTargets even when the caps
    // name more targets.
    uint32_t targets = std::min(mCaps.mNumSimultaneousRTs, kMaxRenderTargets);
    if (index >= targets)
        return false;
    if (surface == nullptr)
        return index != 0;
    // Mine comes first, so only a surface it accepts is asked for its description.
    return Mine<GfxSurface>(surface) && (DescOf(surface).mUsage & eUsageRenderTarget) != 0;
}

bool GfxDeviceBase::DepthStencilAllowed(GfxSurface* surface)
{
    return surface == nullptr || (Mine<GfxSurface>(surface) && (DescOf(surface).mUsage & eUsageDepthStencil) != 0);
}

bool GfxDeviceBase::CopyAllowed(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target,
                                const GfxRect* targetRect, uint32_t filter, GfxRect& src, GfxRect& dst)
{
    if (!Mine<GfxSurface>(source) || !Mine<GfxSurface>(target) || source == target)
        return false;
    GfxSurfaceDesc from = DescOf(source), to = DescOf(target);
    GfxFormatLayout layout;
    // The order matters: GetGfxFormatLayout fills the layout that both GfxResolveRect calls read.
    // One layout serves both surfaces because their formats were found equal. `src` may already be
    // written when the target rectangle is refused.
    if (from.mFormat != to.mFormat || ((from.mUsage | to.mUsage) & eUsageDepthStencil) != 0 ||
        (to.mUsage & eUsageRenderTarget) == 0 || filter > eFilterLinear || !GetGfxFormatLayout(from.mFormat, layout) ||
        !GfxResolveRect(from, layout, sourceRect, src) || !GfxResolveRect(to, layout, targetRect, dst))
        return false;
    // Sizes are compared, not positions: 0 .. 64 onto 32 .. 96 is no scaling. Formats stored in
    // blocks larger than one pixel can only be copied at the same size.
    bool scaled = src.mRight - src.mLeft != dst.mRight - dst.mLeft || src.mBottom - src.mTop != dst.mBottom - dst.mTop;
    return !(scaled && (layout.mBlockWidth != 1 || layout.mBlockHeight != 1));
}

bool GfxDeviceBase::FrontBufferTargetFits(GfxSurface* target, const GfxDisplayMode& mode)
{
    if (!Mine<GfxSurface>(target))
        return false;
    GfxSurfaceDesc desc = DescOf(target);
    return desc.mPool == ePoolSystemMem && desc.mFormat == eFormatA8R8G8B8 && desc.mWidth == mode.mWidth &&
           desc.mHeight == mode.mHeight;
}

// Reads the size from render target 0, so the new target must be bound before this is called. The
// scissor is overwritten along with the viewport.
void GfxDeviceBase::FitViewportToTarget()
{
    GfxSurfaceDesc desc = DescOf(mRenderTargets[0].Get());
    mViewport = {0, 0, desc.mWidth, desc.mHeight, 0.0f, 1.0f};
    mScissor = {0, 0, int32_t(desc.mWidth), int32_t(desc.mHeight)};
}

// ---- viewport, scissor, clears ----

bool GfxDeviceBase::ViewportFits(const GfxViewport& viewport) const
{
    GfxSurface* target = mRenderTargets[0].Get();
    if (target == nullptr)
        return false;
    GfxSurfaceDesc desc = DescOf(target);
    // The sums are made in 64 bits, since in 32 bits mX 0xFFFFFFFF with a width of 2 would wrap to
    // 1 and seem to fit.
    bool inside = uint64_t(viewport.mX) + viewport.mWidth <= desc.mWidth &&
                  uint64_t(viewport.mY) + viewport.mHeight <= desc.mHeight;
    // A NaN fails these comparisons and is refused.
    bool depthOk = viewport.mMinZ >= 0.0f && viewport.mMinZ <= 1.0f && viewport.mMaxZ >= 0.0f && viewport.mMaxZ <= 1.0f;
    return inside && depthOk;
}

bool GfxDeviceBase::ScissorValid(const GfxRect& rect)
{
    // An empty rectangle passes here, unlike in GfxResolveRect, and the size of the target plays
    // no part.
    return rect.mLeft >= 0 && rect.mTop >= 0 && rect.mLeft <= rect.mRight && rect.mTop <= rect.mBottom;
}

bool GfxDeviceBase::ClearAllowed(uint32_t rectCount, const GfxRect* rects, uint32_t flags, float z) const
{
    GfxSurface* depth = mDepthStencil.Get();
    // Stays 0 without a depth buffer, and a stencil clear needs it above 0.
    uint32_t stencilBits = 0;
    if (depth)
        IsGfxDepthFormat(DescOf(depth).mFormat, &stencilBits);
    // `z` counts only when depth is cleared; written as a negated range test, the check also
    // refuses a NaN.
    return !(flags == 0 || (flags & ~uint32_t(eClearTarget | eClearZBuffer | eClearStencil)) != 0 ||
             (rectCount > 0 && rects == nullptr) || ((flags & (eClearZBuffer | eClearStencil)) && !depth) ||
             ((flags & eClearStencil) && stencilBits == 0) || ((flags & eClearZBuffer) && !(z >= 0.0f && z <= 1.0f)));
}

// ---- states, constants, vertex input ----

bool GfxDeviceBase::SamplerStateAllowed(uint32_t stage, GfxSamplerState state, uint32_t value)
{
    return SamplerSlot(stage) >= 0 && GfxIsValidSamplerStateValue(state, value);
}

bool GfxDeviceBase::TextureStageStateAllowed(uint32_t stage, GfxTextureStageState state, uint32_t value)
{
    // Vertex samplers have sampler states but no stage states, so this limit is narrower than the
    // one in SamplerStateAllowed.
    return stage < kGfxSamplerStages && GfxIsValidTextureStageValue(state, value);
}

bool GfxDeviceBase::TransformAllowed(GfxTransformState state, const float* matrix)
{
    return state < eTransformStateCount && matrix != nullptr;
}

bool GfxDeviceBase::ConstantsAllowed(uint32_t start, const float* data, uint32_t count)
{
    // Null data is accepted for a count of 0, and the 64-bit sum keeps a huge `start` from
    // wrapping back into range.
    return !(data == nullptr && count > 0) && uint64_t(start) + count <= kGfxShaderConstantRegisters;
}

bool GfxDeviceBase::VertexFormatAllowed(uint32_t vertexFormat)
{
    // 0 stands for no format; any other value must describe a vertex with a size.
    return vertexFormat == 0 || GfxVertexFormatSize(vertexFormat) != 0;
}

bool GfxDeviceBase::StreamSourceAllowed(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride)
{
    // Unbinding with a null buffer takes any stride. A bound buffer needs a stride above 0, or
    // each vertex would read the same bytes.
    return stream < kGfxMaxStreams && (buffer == nullptr || (Mine<GfxVertexBuffer>(buffer) && stride != 0));
}

// ---- draws ----

bool GfxDeviceBase::StreamsHoldVertices(uint64_t first, uint64_t count) const
{
    // Streams without a buffer keep mSize 0, so a draw that reads one is refused.
    GfxStreamExtent extents[kGfxMaxStreams];
    for (uint32_t i = 0; i < kGfxMaxStreams; ++i)
        if (const Stream& s = mStreams[i]; s.mBuffer) {
            GfxBufferDesc desc;
            s.mBuffer->GetDesc(desc);
            extents[i] = {desc.mSize, s.mOffset, s.mStride};
        }
    return GfxStreamsHoldVertices(BoundDeclarationElements(), mVertexFormat, extents, first, count);
}

bool GfxDeviceBase::DrawAllowed(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) const
{
    // The type is checked before it is used to turn primitives into a vertex count.
    return mbInScene && GfxIsValidPrimitiveType(type) &&
           StreamsHoldVertices(startVertex, GfxVerticesForPrimitives(type, primitiveCount));
}

bool GfxDeviceBase::DrawIndexedAllowed(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                       uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) const
{
    // A negative base is fine as long as the lowest vertex is not: base -10 with minIndex 4 gives
    // -6 and is refused. This also makes the cast to unsigned at the end valid.
    if (!mbInScene || !GfxIsValidPrimitiveType(type) || !mIndices || int64_t(baseVertex) + minIndex < 0)
        return false;
    GfxBufferDesc desc;
    mIndices->GetDesc(desc);
    // The index buffer's extent is tested before any index is read: startIndex 6 and 3 indices of
    // 4 bytes need (6 + 3) * 4 = 36 bytes. The vertex test then covers the whole named range, not
    // just the indices used.
    uint32_t indexCount = GfxVerticesForPrimitives(type, primitiveCount);
    uint32_t size = desc.mFormat == eFormatIndex32 ? 4 : 2;
    // Indices outside the range the caller named would read past the streams.
    return (uint64_t(startIndex) + indexCount) * size <= desc.mSize &&
           GfxIndicesInRange(BoundIndexBytes() + size_t(startIndex) * size, size, indexCount, minIndex, vertexCount) &&
           StreamsHoldVertices(uint64_t(int64_t(baseVertex) + minIndex), vertexCount);
}

bool GfxDeviceBase::DrawUserAllowed(GfxPrimitiveType type, const void* vertices, uint32_t stride) const
{
    // With a declaration bound, any stride but 0 passes; with a vertex format it must cover a
    // whole vertex. The length of the user memory is not known here, so the caller must supply
    // enough for the draw.
    uint32_t formatSize = GfxVertexFormatSize(mVertexFormat);
    return mbInScene && GfxIsValidPrimitiveType(type) && vertices != nullptr && stride != 0 &&
           (mDeclaration || (formatSize != 0 && stride >= formatSize));
}
