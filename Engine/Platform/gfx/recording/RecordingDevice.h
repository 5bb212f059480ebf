#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/list/LinkedList.h"
#include "Platform/gfx/GfxDeviceBase.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/recording/RecordingAdapter.h"
#include "Platform/gfx/recording/RecordingTrace.h"

class RecordingResource;
class RecordingSurface;
class RecordingTexture;
template <class Interface>
class RecordingBuffer;
using RecordingVertexBuffer = RecordingBuffer<GfxVertexBuffer>;
using RecordingIndexBuffer = RecordingBuffer<GfxIndexBuffer>;
class RecordingVertexDeclaration;
class RecordingShader;

// A device without a GPU: resources live in CPU memory (locks hand out real
// bytes and pitches, clears fill the target's memory for 32-bit colour and
// depth formats, StretchRect copies), nothing is rasterized, and every state
// change, constant upload, binding, clear, draw, present and reset is appended
// to a trace that tests read (switched off for benchmarks). Calls are checked
// as the GfxDevice contracts say; a refused call is traced with its result.
// What the adapter answers, allocation failures and device loss are scripted.
class RecordingDevice : public GfxDeviceBase {
public:
    // Made by RecordingSystem::CreateDevice, or directly by tests with the
    // default adapter's answers.
    static GfxResult Create(const RecordingAdapter& adapter, uint32_t createFlags, GfxPresentParams& params,
                            RecordingDevice** out);
    static GfxRef<RecordingDevice> Create(uint32_t backBufferWidth = 800, uint32_t backBufferHeight = 450);

    // ---- scripting ----
    RecordingTrace& GetTrace() { return mTrace; }
    // Allocations `nth` .. `nth + count - 1` from now (1: the next one) fail
    // with `result`. Allocations are texture, buffer and surface creations.
    void FailAllocations(uint32_t nth, GfxResult result, uint32_t count = 1);
    // The `nth` Present from now (1: the next one) finds the device lost.
    void LoseDeviceAtPresent(uint32_t nth);
    // Lost now.
    void LoseDevice();
    // After a loss, TestCooperativeLevel answers eResultDeviceLost this many
    // times (default 0) before it answers eResultDeviceNotReset.
    void SetLostPolls(uint32_t polls) { mLostPolls = polls; }
    // Occlusion queries ended from now on report `samples` after answering
    // "not ready" `notReadyPolls` times.
    void SetOcclusionResult(uint32_t samples, uint32_t notReadyPolls);

    // ---- what the device holds now ----
    bool IsLost() const { return mbLost; }
    bool IsInScene() const { return mbInScene; }
    bool IsSoftwareVertexProcessing() const { return mbSoftwareVertexProcessing; }
    uint32_t GetPresentCount() const { return mPresentCount; }
    uint32_t GetResetCount() const { return mResetCount; }
    uint32_t GetDrawCount() const { return mDrawCount; }
    uint32_t GetRenderStateValue(GfxRenderState state) const;
    uint32_t GetSamplerStateValue(uint32_t stage, GfxSamplerState state) const;
    uint32_t GetTextureStageValue(uint32_t stage, GfxTextureStageState state) const;
    const float* GetTransform(GfxTransformState state) const;
    // Register `reg` of a constant file: four floats.
    const float* GetVertexConstant(uint32_t reg) const;
    const float* GetPixelConstant(uint32_t reg) const;
    GfxTexture* GetBoundTexture(uint32_t stage) const;
    GfxShader* GetBoundVertexShader() const { return mVertexShader.Get(); }
    GfxShader* GetBoundPixelShader() const { return mPixelShader.Get(); }
    // Resources made through the device and alive now, without the implicit
    // back buffer and depth buffer; and those of them in the default pool.
    uint32_t GetLiveResourceCount() const;
    uint32_t GetLiveDefaultPoolCount() const;
    // The trace's name of a resource ("Texture#3", "Texture#3.1" for a
    // level), "null" for none.
    static std::string LabelOf(GfxResource* resource);

    // ---- GfxDevice ----
    GfxResult TestCooperativeLevel() override;
    GfxResult Reset(GfxPresentParams& params) override;
    GfxResult Present(void* window) override;
    GfxResult SetSoftwareVertexProcessing(bool software) override;
    GfxResult EvictManagedResources() override;
    GfxResult BeginScene() override;
    GfxResult EndScene() override;

    GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, SurfaceFormat format,
                            GfxPool pool, GfxTexture** out) override;
    GfxResult CreateVertexBuffer(uint32_t bytes, uint32_t usage, GfxPool pool, GfxVertexBuffer** out) override;
    GfxResult CreateIndexBuffer(uint32_t bytes, uint32_t usage, SurfaceFormat format, GfxPool pool,
                                GfxIndexBuffer** out) override;
    GfxResult CreateDepthStencilSurface(uint32_t width, uint32_t height, SurfaceFormat format, uint32_t multiSampleType,
                                        uint32_t multiSampleQuality, bool discard, GfxSurface** out) override;
    GfxResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, SurfaceFormat format, GfxPool pool,
                                          GfxSurface** out) override;
    GfxResult CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out) override;
    GfxResult CreateQuery(GfxQueryType type, GfxQuery** out) override;

    GfxResult SetRenderTarget(uint32_t index, GfxSurface* surface) override;
    GfxResult SetDepthStencilSurface(GfxSurface* surface) override;
    GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target, const GfxRect* targetRect,
                          uint32_t filter) override;
    GfxResult GetFrontBufferData(GfxSurface* target) override;

    GfxResult SetRenderState(GfxRenderState state, uint32_t value) override;
    GfxResult SetSamplerState(uint32_t stage, GfxSamplerState state, uint32_t value) override;
    GfxResult SetTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value) override;
    GfxResult SetTransform(GfxTransformState state, const float* matrix) override;

    GfxResult SetViewport(const GfxViewport& viewport) override;
    GfxResult SetScissorRect(const GfxRect& rect) override;
    GfxResult Clear(uint32_t rectCount, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                    uint32_t stencil) override;

    GfxResult SetVertexShader(GfxShader* shader) override;
    GfxResult SetPixelShader(GfxShader* shader) override;
    GfxResult SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    GfxResult SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override;

    GfxResult SetVertexDeclaration(GfxVertexDeclaration* declaration) override;
    GfxResult SetFVF(uint32_t vertexFormat) override;
    GfxResult SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
    GfxResult SetIndices(GfxIndexBuffer* buffer) override;
    GfxResult SetTexture(uint32_t stage, GfxTexture* texture) override;

    GfxResult DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    GfxResult DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                   uint32_t startIndex, uint32_t primitiveCount) override;
    GfxResult DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                              uint32_t stride) override;

private:
    friend class RecordingResource;
    RecordingDevice(const RecordingAdapter& adapter, uint32_t createFlags);
    ~RecordingDevice() override;

    bool Tracing() const { return mTrace.IsEnabled(); }
    const std::vector<GfxVertexElement>* BoundDeclarationElements() const override;
    const uint8_t* BoundIndexBytes() const override;
    GfxResult NextAllocation();
    // A creation goes ahead when its arguments are valid and no allocation
    // failure is scripted for it.
    GfxResult Admit(bool valid);
    // "Texture#3 = CreateTexture" for a made resource, the call alone else.
    static std::string CreatedName(const RecordingResource* made, const char* call);
    GfxResult BuildBackBuffers(GfxPresentParams& params);
    void ResetState();
    GfxResult CreateShader(GfxShaderKind wanted, const GfxShaderCode& code, GfxShader** out) override;
    GfxResult BindShader(GfxShaderKind wanted, GfxShader* shader, GfxRef<GfxShader>& slot);
    GfxResult UploadConstants(const char* name, float (*file)[4], uint32_t start, const float* data, uint32_t count);
    void FillRect(RecordingSurface* surface, const GfxRect& rect, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil);
    void CopyPresentedImage();

    RecordingAdapter mAdapter;
    RecordingTrace mTrace;
    LinkedList<RecordingResource, 0> mResources;
    uint32_t mNextSerial = 1;

    // Scripts.
    uint64_t mAllocations = 0;
    struct ScriptedFailure {
        uint64_t mFirst, mLast;
        GfxResult mResult;
    };
    std::vector<ScriptedFailure> mFailures;
    uint64_t mPresentCalls = 0;
    uint64_t mLoseAtPresent = 0; // the Present call that loses the device; 0: none
    uint32_t mLostPolls = 0;
    uint32_t mLostPollsLeft = 0;
    uint32_t mOcclusionSamples = 0;
    uint32_t mOcclusionPolls = 0;
    friend class RecordingQuery;

    // Device state.
    bool mbLost = false;
    uint32_t mPresentCount = 0;
    uint32_t mResetCount = 0;
    uint32_t mDrawCount = 0;
    std::vector<uint8_t> mFrontImage; // A8R8G8B8 rows of the last present
    uint32_t mFrontWidth = 0;
    uint32_t mFrontHeight = 0;
    float mVertexConstants[kGfxShaderConstantRegisters][4];
    float mPixelConstants[kGfxShaderConstantRegisters][4];
};
