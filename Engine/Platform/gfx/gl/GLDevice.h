#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/gfx/GfxDeviceBase.h"
#include "Platform/gfx/GfxDisplayMode.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/gl/GLFormatTable.h"
#include "Platform/gfx/gl/GLLightSlots.h"
#include "Platform/gfx/gl/GLPresentPacer.h"
#include "Platform/gfx/gl/GLShaderForms.h"

class GLResource;
class GLSurface;
class GLPassTimer;
class GLQuery;
class GLShader;
class Image;
struct SDL_Window;

// What a GLDevice did since its statistics were last reset (benches read them).
struct GLDeviceStats {
    uint64_t mDraws = 0;
    uint64_t mStateChanges = 0; // render, sampler and stage states that changed a value
    uint64_t mUniformBytes = 0; // constant and device-state bytes sent to GL
    uint64_t mProgramLinks = 0;
    uint64_t mSlotShaderCompiles = 0; // lit pixel programs compiled for fewer light slots
    uint64_t mTailFormCompiles = 0;   // pixel programs compiled without a tail of the device's
    uint64_t mValueFormCompiles = 0;  // pixel programs compiled with uniforms read as their values
    uint64_t mValueFormDraws = 0;     // draws with a program that reads a uniform as its value
    // Draws by the device tails (GLShaderSource::PixelTail bits) their pixel program keeps.
    uint64_t mDrawsByTails[GLShaderSource::kTailForms] = {};
    // Draws with a lit pixel program by the light slots its form computes
    // (the last: every slot, the program as written).
    uint64_t mLitDraws[GLLightSlots::kSlots + 1] = {};
    // Programs made for a draw, and the main thread's wall time from the
    // first compile of one to the end of the draw that first used it (the
    // driver builds its own code for a program at that draw); of them, the
    // forms other than the program as written.
    uint64_t mProgramsMade = 0;
    uint64_t mProgramMakeNanoseconds = 0;
    uint64_t mFormsMade = 0;
    uint64_t mFormMakeNanoseconds = 0;
};

// The device interface drawn for real through OpenGL 3.3 core or newer with
// clip control (4.5 where the driver has it), on an SDL window. The engine's
// back buffer is a texture (or multisampled renderbuffer) of exactly the
// back-buffer size that Present copies, scaled, into the window; screenshots,
// copies and read-back therefore behave alike windowed, full screen and
// headless. Depth runs 0..1, row 0 is the top one and pixel centres lie on
// whole coordinates, as GfxDevice.h says. OpenGL never loses its device on
// its own; a Reset that fails leaves it lost as GfxDevice.h says (Present
// answers eResultDeviceLost, TestCooperativeLevel eResultDeviceNotReset)
// until a Reset succeeds, so that a failure is seen as it is on any device.
//
// Make one with GLSystem::CreateDevice (for a window of the game), or with
// CreateHeadless for tests and tools.
class GLDevice : public GfxDeviceBase {
public:
    // A device on `window` (an SDL window made with SDL_WINDOW_OPENGL), with
    // a context of its own. eResultNotAvailable when no suitable context can
    // be made; `params` as for GfxSystem::CreateDevice.
    static GfxResult Create(SDL_Window* window, uint32_t createFlags, GfxPresentParams& params, GLDevice** out);
    // A device on a hidden window of its own with an A8R8G8B8 back buffer of
    // this size and a D24S8 depth buffer. Starts SDL's video on its offscreen
    // driver when video is not running yet (nothing shows, no display is
    // needed). Null, with `error` saying why, when it cannot.
    static GfxRef<GLDevice> CreateHeadless(uint32_t width, uint32_t height, std::string* error = nullptr);

    // Copies a colour surface (the back buffer, a render target or a
    // texture level) into `out` as a one-level image of its format;
    // multisampled surfaces are resolved first. False for depth buffers and
    // formats that cannot be read back (8-bit colour and the float formats can).
    bool ReadSurface(GfxSurface* surface, Image& out);
    // The GL errors reported since the last call (and clears them): tests
    // expect none.
    uint32_t TakeGLErrors();
    const GLDeviceStats& GetStats() const { return mStats; }
    void ResetStats() { mStats = GLDeviceStats(); }
    // "llvmpipe (LLVM 15.0.6, 256 bits)", ...
    const std::string& GetRendererName() const { return mRendererName; }
    SDL_Window* GetWindow() const { return mpWindow; }
    // How Present waits for the display: not at all (ePresentIntervalImmediate),
    // in the driver's swap (the window's vertical sync), or, where the driver
    // refuses a swap interval, by the clock at the display's refresh rate.
    enum class Pacing { eUnpaced, eSwapInterval, eClock };
    Pacing GetPacing() const { return mPacing; }
    // Switches the pass timer on (made on first use; GetPassTimer answers it)
    // or off (its times are kept until it is switched on again).
    GLPassTimer* EnablePassTimer(bool on);
    // Whether lit pixel programs are drawn in their forms for the slots a
    // draw's lights use (on; GLLightSlots.h) or always as written.
    void EnableLightSlotForms(bool on) { mbLightSlotForms = on; }
    // Whether pixel programs are drawn without the alpha-test and fog tails
    // of draws that have those states off (on; GLShaderSource.h), or always
    // with both.
    void EnableTailForms(bool on) { mbTailForms = on; }
    // Whether pixel programs are drawn in forms that read listed uniforms
    // as the values they hold (on; GLValueForms.h), or always reading them.
    void EnableValueForms(bool on) { mbValueForms = on; }
    GfxPassTimer* GetPassTimer() override;

    // ---- GfxDevice ----
    GfxResult TestCooperativeLevel() override;
    GfxResult Reset(GfxPresentParams& params) override;
    GfxResult Present(void* window) override;
    GfxResult EvictManagedResources() override;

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

    // ---- for the device's resources ----
    void Register(GLResource* resource);
    void Unregister(GLResource* resource);
    bool MakeCurrent();
    // Binds `texture` on the unit the device keeps for uploads.
    void BindForUpload(uint32_t texture);
    void ForgetPrograms(uint32_t shaderSerial);
    bool BeginOcclusion(GLQuery* query);
    void EndOcclusion(GLQuery* query);
    const GLFormatSupport& FormatSupport() const { return mFormatSupport; }
    // The sample counts multisampled surfaces may have, ascending.
    const std::vector<uint32_t>& GetSampleCounts() const { return mSampleCounts; }

private:
    struct ConstantFile {
        float mRegisters[kGfxShaderConstantRegisters][4] = {};
        uint32_t mDirtyFirst = UINT32_MAX; // registers mDirtyFirst .. mDirtyEnd - 1 wait for upload
        uint32_t mDirtyEnd = 0;
        uint32_t mBuffer = 0;
    };
    static constexpr uint32_t kUploadUnit = kSamplerSlots;

    GLDevice(SDL_Window* window, uint32_t createFlags);
    ~GLDevice() override;

    const std::vector<GfxVertexElement>* BoundDeclarationElements() const override;
    const uint8_t* BoundIndexBytes() const override;
    GfxResult Initialise(GfxPresentParams& params);
    GfxResult BuildBackBuffers(GfxPresentParams& params);
    void ApplyWindowMode(const GfxPresentParams& params);
    void ResetState();
    void ReleaseBindings();
    uint32_t SamplesOf(uint32_t type, uint32_t quality) const;
    GfxDisplayMode CurrentDisplayMode() const;
    uint32_t CompileShader(GfxShaderKind kind, const std::string& source, std::string* log);
    GfxResult CreateShader(GfxShaderKind wanted, const GfxShaderCode& code, GfxShader** out) override;
    GfxResult BindShader(GfxShaderKind wanted, GfxShader* shader, GfxRef<GfxShader>& slot);
    GfxResult UploadConstants(ConstantFile& file, uint32_t start, const float* data, uint32_t count);
    // Attaches a surface to the bound framebuffer of `target`.
    void Attach(uint32_t target, uint32_t attachment, GLSurface* surface);
    void BindDrawFramebuffer();
    void ApplyViewport();
    void ApplyRenderStates();
    void ApplySampler(uint32_t slot);
    bool PrepareDraw(uint64_t firstVertex, uint64_t vertexCount, const uint8_t* userVertices, uint32_t userStride);
    bool UseProgram();
    // The device tails (GLShaderSource::PixelTail) the bound states need.
    unsigned TailsNeeded() const;
    // The program of a pair's form, linked on first use; 0 when it cannot be.
    uint32_t FormProgram(GLFormSet& programs, GLShader* vertexShader, GLShader* pixelShader, uint32_t form);
    // The pixel shader object of a form of `shader` (null: the fixed pixel
    // stage), compiled on first use; 0 when it does not compile.
    uint32_t PixelForm(GLShader* shader, uint32_t form);
    // A program of the two shader objects, its blocks and samplers bound; 0
    // (said on the console) when they do not link.
    uint32_t LinkProgram(uint32_t vertexShader, uint32_t pixelShader);
    void SetupAttributes(const std::vector<GfxVertexElement>& elements, uint32_t userBuffer, uint32_t userStride,
                         int64_t baseVertex);
    void UploadDeviceBlock();
    void CopyToFront();
    // Tells the pass timer (when on) about a clear or draw into the bound targets.
    void NoteTimedWork(bool clear);
    // After a draw: counts the time a program made for it took.
    void NoteDrawDone();

    SDL_Window* mpWindow;
    void* mpContext = nullptr;
    bool mbOwnsWindow = false;
    bool mbStartedVideo = false;
    GLFormatSupport mFormatSupport;
    std::string mRendererName;
    std::vector<uint32_t> mSampleCounts; // multisample counts the context supports, ascending
    std::vector<GLResource*> mResources;
    GLDeviceStats mStats;
    uint32_t mGLErrors = 0;
    bool mbAnisotropy = false;
    Pacing mPacing = Pacing::eUnpaced;
    GLPresentPacer mPacer;
    // A Reset failed; the next one that succeeds clears it.
    bool mbLost = false;
    GLQuery* mpActiveQuery = nullptr;
    std::unique_ptr<GLPassTimer> mpPassTimer;
    bool mbPassTimerOn = false;

    // GL objects of the device itself.
    uint32_t mDrawFramebuffer = 0;
    uint32_t mBlitFramebuffers[2] = {};
    uint32_t mFrontTexture = 0;
    uint32_t mFrontWidth = 0;
    uint32_t mFrontHeight = 0;
    bool mbFrontValid = false;
    uint32_t mVertexArray = 0;
    uint32_t mUserBuffer = 0;                      // vertices of DrawPrimitiveUP
    std::vector<GfxVertexElement> mFormatElements; // the attributes of the bound vertex format, refilled per draw
    uint32_t mDeviceBuffer = 0;
    uint32_t mSamplers[kSamplerSlots] = {};
    uint32_t mFixedVertexShader = 0;
    uint32_t mFixedPixelShader = 0;
    uint32_t mFixedPixelForms[GLShaderSource::kTailForms] = {}; // without tails; the last unused
    uint32_t mNextShaderSerial = 3;                             // 1 and 2: the fixed-function stages
    // A shader pair's programs by the pixel program's form (GLShaderForms.h);
    // a link is tried once.
    std::unordered_map<uint64_t, GLFormSet> mPrograms; // (vertex serial << 32 | pixel serial) -> programs
    uint64_t mCurrentProgramKey = 0;
    uint32_t mCurrentForm = 0;
    // When the program of the coming draw began to be made (0: it was made before).
    uint64_t mProgramMakeStart = 0;
    bool mbMakingForm = false;
    bool mbLightSlotForms = true;
    bool mbTailForms = true;
    bool mbValueForms = true;

    // Device state.
    bool mbFramebufferDirty = true;
    bool mbRenderStatesDirty = true;
    uint32_t mSamplerDirty = 0; // bit per slot
    bool mbDeviceBlockDirty = true;
    // The texture stages the fixed-function pixel stage combines.
    static constexpr uint32_t kFixedStages = 4;
    static constexpr uint32_t kFixedColourInput = 1u << kFixedStages;
    uint32_t mFixedInputs = 0; // bits: a texture at each fixed stage, then a vertex colour
    ConstantFile mVertexConstants;
    ConstantFile mPixelConstants;
};
