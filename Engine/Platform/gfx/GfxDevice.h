#pragma once

#include <cstdint>

#include "Platform/gfx/GfxCaps.h"
#include "Platform/gfx/GfxObject.h"
#include "Platform/gfx/GfxPassTimer.h"
#include "Platform/gfx/GfxPresentParams.h"
#include "Platform/gfx/GfxPrimitiveType.h"
#include "Platform/gfx/GfxQuery.h"
#include "Platform/gfx/GfxRenderState.h"
#include "Platform/gfx/GfxResourceDesc.h"
#include "Platform/gfx/GfxResult.h"
#include "Platform/gfx/GfxSamplerState.h"
#include "Platform/gfx/GfxShaderCode.h"
#include "Platform/gfx/GfxTextureStageState.h"
#include "Platform/gfx/GfxTransformState.h"
#include "Platform/gfx/GfxVertexElement.h"

class GfxIndexBuffer;
class GfxShader;
class GfxSurface;
class GfxTexture;
class GfxVertexBuffer;
class GfxVertexDeclaration;

// The 3D device the renderer draws through (made by GfxSystem::CreateDevice).
// Backends: RecordingDevice (CPU memory and a trace, for tests and benches)
// and the OpenGL device. Main thread only.
//
// Contracts every backend keeps:
// - Out parameters of type T** receive a new reference (or null on failure);
//   setters that bind an object keep their own reference until it is
//   replaced or the device resets.
// - States keep their values until changed; Reset returns every state, binding
//   and viewport to its default (GfxDefault*Value, no shaders, no textures,
//   no streams, render target 0 the back buffer, the automatic depth buffer).
// - Loss: Present answers eResultDeviceLost once the device is lost; from then
//   on TestCooperativeLevel answers eResultDeviceLost until the device can be
//   reset, then eResultDeviceNotReset. Other calls go on answering as usual and
//   draw nothing. Reset needs every default-pool resource released first,
//   and every reference taken on the back buffer or the automatic depth
//   buffer (eResultInvalidCall otherwise); managed resources survive it.
// - Allocations (textures, buffers, surfaces) may fail with
//   eResultOutOfVideoMemory or eResultOutOfMemory; the caller may free memory
//   and try again.
// - Colours are 0xAARRGGBB; depth runs 0 (near) to 1 (far); pixel (0, 0) is
//   the top-left one and pixel centres lie on whole coordinates, so a
//   full-screen quad shifted by half a pixel (as the renderer draws it) maps
//   its texels 1:1.
class GfxDevice : public GfxObject {
public:
    // ---- loss, reset, present ----
    virtual GfxResult TestCooperativeLevel() = 0;
    // Recreates the back buffer and the automatic depth buffer from `params`
    // and resets all state (see above).
    virtual GfxResult Reset(GfxPresentParams& params) = 0;
    // Shows the back buffer in `window` (null: the device window).
    virtual GfxResult Present(void* window) = 0;
    virtual GfxResult GetPresentParameters(GfxPresentParams& out) = 0;
    virtual GfxResult GetDeviceCaps(GfxCaps& out) = 0;
    // Only on a device created with eCreateMixedVertexProcessing.
    virtual GfxResult SetSoftwareVertexProcessing(bool software) = 0;
    // Drops the device's copies of managed resources; they come back on use.
    virtual GfxResult EvictManagedResources() = 0;
    // Drawing happens between the two; nested brackets are refused.
    virtual GfxResult BeginScene() = 0;
    virtual GfxResult EndScene() = 0;

    // ---- resources ----
    // `levels` 0 makes the whole chain down to 1 x 1. Render targets
    // (eUsageRenderTarget) live in the default pool.
    virtual GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                    SurfaceFormat format, GfxPool pool, GfxTexture** out) = 0;
    virtual GfxResult CreateVertexBuffer(uint32_t bytes, uint32_t usage, GfxPool pool, GfxVertexBuffer** out) = 0;
    // `format`: eFormatIndex16 or eFormatIndex32.
    virtual GfxResult CreateIndexBuffer(uint32_t bytes, uint32_t usage, SurfaceFormat format, GfxPool pool,
                                        GfxIndexBuffer** out) = 0;
    // A depth-stencil buffer in the default pool; a multisampled one pairs
    // only with targets of the same type and quality.
    virtual GfxResult CreateDepthStencilSurface(uint32_t width, uint32_t height, SurfaceFormat format,
                                                uint32_t multiSampleType, uint32_t multiSampleQuality, bool discard,
                                                GfxSurface** out) = 0;
    // A lockable system-memory surface (GetFrontBufferData copies into one).
    virtual GfxResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, SurfaceFormat format, GfxPool pool,
                                                  GfxSurface** out) = 0;
    // `elements` ends with kGfxVertexElementEnd (at most kGfxMaxVertexElements before it).
    virtual GfxResult CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out) = 0;
    // Refused (eResultInvalidCall) when the language is not among the caps'
    // mShaderLanguages, the code declares no version or the other kind, or its
    // model is above the caps.
    virtual GfxResult CreateVertexShader(const GfxShaderCode& code, GfxShader** out) = 0;
    virtual GfxResult CreatePixelShader(const GfxShaderCode& code, GfxShader** out) = 0;
    virtual GfxResult CreateQuery(GfxQueryType type, GfxQuery** out) = 0;

    // ---- targets ----
    // Only swap chain 0 and back buffer 0 exist.
    virtual GfxResult GetBackBuffer(GfxSurface** out) = 0;
    // Index 0..mNumSimultaneousRTs-1; a null surface unbinds (not for index 0).
    // Setting target 0 also sets the viewport to the whole target.
    virtual GfxResult SetRenderTarget(uint32_t index, GfxSurface* surface) = 0;
    virtual GfxResult GetRenderTarget(uint32_t index, GfxSurface** out) = 0;
    // Null unbinds the depth-stencil buffer.
    virtual GfxResult SetDepthStencilSurface(GfxSurface* surface) = 0;
    virtual GfxResult GetDepthStencilSurface(GfxSurface** out) = 0;
    // Copies (and scales) a rectangle of one surface into another of the same
    // format; null rectangles mean the whole surface. `filter` is a
    // GfxTextureFilter (None or Point: nearest texel).
    virtual GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target,
                                  const GfxRect* targetRect, uint32_t filter) = 0;
    // The last presented image, as A8R8G8B8, into a system-memory surface of
    // the display's size.
    virtual GfxResult GetFrontBufferData(GfxSurface* target) = 0;

    // ---- states ----
    virtual GfxResult SetRenderState(GfxRenderState state, uint32_t value) = 0;
    virtual GfxResult GetRenderState(GfxRenderState state, uint32_t& value) = 0;
    // `stage`: 0..kGfxSamplerStages-1 or a vertex sampler (GfxIsSamplerStage).
    virtual GfxResult SetSamplerState(uint32_t stage, GfxSamplerState state, uint32_t value) = 0;
    virtual GfxResult SetTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value) = 0;
    // 16 floats; see GfxTransformState.
    virtual GfxResult SetTransform(GfxTransformState state, const float* matrix) = 0;

    // ---- viewport, scissor, clears ----
    // Refused when it does not fit inside render target 0.
    virtual GfxResult SetViewport(const GfxViewport& viewport) = 0;
    virtual GfxResult GetViewport(GfxViewport& out) = 0;
    virtual GfxResult SetScissorRect(const GfxRect& rect) = 0;
    virtual GfxResult GetScissorRect(GfxRect& out) = 0;
    // Clears the rectangles (none: the whole viewport), always inside the
    // viewport, of what `flags` names (GfxClear) to the colour, depth and
    // stencil value. Scissor and colour-write mask do not apply.
    virtual GfxResult Clear(uint32_t rectCount, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                            uint32_t stencil) = 0;

    // ---- shaders and their constants ----
    // Null binds none (draws then take the fixed-function path).
    virtual GfxResult SetVertexShader(GfxShader* shader) = 0;
    virtual GfxResult SetPixelShader(GfxShader* shader) = 0;
    // Writes `count` float4 registers from `start` into the device's vertex or
    // pixel register file (kGfxShaderConstantRegisters each). The files belong
    // to the device, not to a shader: they keep their values across shader
    // changes and are read by whichever shader draws.
    virtual GfxResult SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    virtual GfxResult SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;

    // ---- vertex input and textures ----
    // Binding a declaration clears the vertex format, and the reverse.
    virtual GfxResult SetVertexDeclaration(GfxVertexDeclaration* declaration) = 0;
    // GfxVertexFormat bits of user-memory draws without a declaration.
    virtual GfxResult SetFVF(uint32_t vertexFormat) = 0;
    virtual GfxResult SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
    virtual GfxResult SetIndices(GfxIndexBuffer* buffer) = 0;
    // Null unbinds; `stage` as for SetSamplerState.
    virtual GfxResult SetTexture(uint32_t stage, GfxTexture* texture) = 0;

    // ---- draws ----
    virtual GfxResult DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    // Indices from `startIndex` of the bound index buffer, each added to
    // `baseVertex`; they must lie in minIndex .. minIndex + vertexCount - 1.
    virtual GfxResult DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                           uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;
    // Vertices from user memory laid out as the bound declaration or vertex
    // format says, `stride` bytes apart; stream 0 is unbound afterwards.
    virtual GfxResult DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                      uint32_t stride) = 0;

    // ---- timing ----
    // The timer of the device's passes while one is switched on (see
    // GfxPassTimer.h), else null.
    virtual GfxPassTimer* GetPassTimer() { return nullptr; }
};
