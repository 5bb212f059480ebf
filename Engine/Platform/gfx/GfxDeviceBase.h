#pragma once

#include <cstdint>
#include <vector>

#include "Platform/gfx/GfxBoundState.h"
#include "Platform/gfx/GfxCaps.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxDisplayMode.h"
#include "Platform/gfx/GfxPresentParams.h"
#include "Platform/gfx/GfxShaderCode.h"

// The base every device backend derives from: the state all of them hold,
// the getters of it and the argument checks, written once so that every
// backend answers and refuses the same calls alike. A backend adds the work
// of its own API (and may trace what the base answers).
class GfxDeviceBase : public GfxDevice, protected GfxBoundState {
public:
    GfxResult GetPresentParameters(GfxPresentParams& out) override;
    GfxResult GetDeviceCaps(GfxCaps& out) override;
    GfxResult SetSoftwareVertexProcessing(bool software) override;
    GfxResult BeginScene() override;
    GfxResult EndScene() override;
    GfxResult GetBackBuffer(GfxSurface** out) override;
    GfxResult GetRenderTarget(uint32_t index, GfxSurface** out) override;
    GfxResult GetDepthStencilSurface(GfxSurface** out) override;
    GfxResult GetRenderState(GfxRenderState state, uint32_t& value) override;
    GfxResult GetViewport(GfxViewport& out) override;
    GfxResult GetScissorRect(GfxRect& out) override;
    GfxResult CreateVertexShader(const GfxShaderCode& code, GfxShader** out) override
    {
        return CreateShader(eShaderVertex, code, out);
    }
    GfxResult CreatePixelShader(const GfxShaderCode& code, GfxShader** out) override
    {
        return CreateShader(eShaderPixel, code, out);
    }

protected:
    explicit GfxDeviceBase(uint32_t createFlags);

    // `resource` as the backend's class R when this device made it, else null.
    template <class R, class T>
    R* Mine(T* resource)
    {
        return resource != nullptr && resource->GetDevice() == this ? static_cast<R*>(resource) : nullptr;
    }

    // ---- what the backend tells the checks ----
    // The elements of the bound declaration; null when none is bound.
    virtual const std::vector<GfxVertexElement>* BoundDeclarationElements() const = 0;
    // The bytes of the bound index buffer (one is bound when asked).
    virtual const uint8_t* BoundIndexBytes() const = 0;
    // Both shader kinds are made by one call of the backend.
    virtual GfxResult CreateShader(GfxShaderKind wanted, const GfxShaderCode& code, GfxShader** out) = 0;

    // ---- argument checks: true when the call may go ahead ----
    bool FitsCaps(uint32_t width, uint32_t height) const;
    // Everything of a texture but whether the backend has its format.
    bool TextureArgumentsValid(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, SurfaceFormat format,
                               GfxPool pool) const;
    static bool BufferArgumentsValid(uint32_t bytes, uint32_t usage, GfxPool pool);
    static bool IndexFormatValid(SurfaceFormat format);
    bool RenderTargetAllowed(uint32_t index, GfxSurface* surface);
    bool DepthStencilAllowed(GfxSurface* surface);
    // Both of this device's, alike in format, no depth, the target a render
    // target, and both rectangles inside their surfaces (resolved into `src`
    // and `dst`); a block-compressed copy is not scaled.
    bool CopyAllowed(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target, const GfxRect* targetRect,
                     uint32_t filter, GfxRect& src, GfxRect& dst);
    // A system-memory A8R8G8B8 surface of this device, of the display's size.
    bool FrontBufferTargetFits(GfxSurface* target, const GfxDisplayMode& mode);
    // Nothing but the device holds a default-pool resource (`defaultPoolCount`
    // of them are alive), the back buffer or the automatic depth buffer.
    bool ResetAllowed(uint32_t defaultPoolCount) const;
    bool ViewportFits(const GfxViewport& viewport) const;
    static bool ScissorValid(const GfxRect& rect);
    bool ClearAllowed(uint32_t rectCount, const GfxRect* rects, uint32_t flags, float z) const;
    static bool SamplerStateAllowed(uint32_t stage, GfxSamplerState state, uint32_t value);
    static bool TextureStageStateAllowed(uint32_t stage, GfxTextureStageState state, uint32_t value);
    static bool TransformAllowed(GfxTransformState state, const float* matrix);
    static bool ConstantsAllowed(uint32_t start, const float* data, uint32_t count);
    static bool VertexFormatAllowed(uint32_t vertexFormat);
    bool StreamSourceAllowed(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride);
    bool DrawAllowed(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) const;
    bool DrawIndexedAllowed(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                            uint32_t startIndex, uint32_t primitiveCount) const;
    bool DrawUserAllowed(GfxPrimitiveType type, const void* vertices, uint32_t stride) const;

    // Viewport and scissor over the whole of render target 0.
    void FitViewportToTarget();

    uint32_t mCreateFlags;
    GfxCaps mCaps;
    GfxPresentParams mParams;
    GfxRef<GfxSurface> mBackBuffer;
    GfxRef<GfxSurface> mAutoDepth;
    bool mbInScene = false;
    bool mbSoftwareVertexProcessing;

private:
    // Whether vertices first .. first + count - 1 lie inside the streams the
    // bound declaration (or vertex format) reads.
    bool StreamsHoldVertices(uint64_t first, uint64_t count) const;
    static GfxSurfaceDesc DescOf(GfxSurface* surface);
};
