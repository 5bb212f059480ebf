/*
 * Builds and tears down the OpenGL device: its context, its implicit back and depth buffers, its
 * long-lived GL objects and its starting state. Create runs Initialise on a caller's window, and
 * CreateHeadless wraps Create with a hidden window that the device then owns. Initialise makes the
 * context first, as every GL call depends on it, then fills the caps, builds the back buffers and
 * resets the state. Dirty flags mark what must be sent to GL again. Resources register with the
 * device so that its destructor can cut their link to it.
 */
#include "Platform/gfx/gl/GLDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <epoxy/gl.h>
#include <SDL.h>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/gl/GLAnisotropy.h"
#include "Platform/gfx/gl/GLDeviceTables.h"
#include "Platform/gfx/gl/GLPassTimer.h"
#include "Platform/gfx/gl/GLResources.h"
#include "Platform/gfx/gl/GLShaderSource.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/Image.h"

using namespace gl_device;

// ---- creation ----

GLDevice::GLDevice(SDL_Window* window, uint32_t createFlags) : GfxDeviceBase(createFlags), mpWindow(window) {}

// Works on a device whose Initialise failed part way too. GL objects are deleted only while the
// context is current, and the context goes before the window it was made for; SDL's video shuts
// down last.
GLDevice::~GLDevice()
{
    if (mpContext && MakeCurrent()) {
        mpPassTimer.reset();
        ReleaseBindings();
        mBackBuffer.Reset();
        mAutoDepth.Reset();
        for (auto& [key, programs] : mPrograms)
            for (const auto& [form, program] : programs.Entries())
                glDeleteProgram(program);
        // GL ignores the name 0, which a failed compile leaves here.
        glDeleteShader(mFixedVertexShader);
        glDeleteShader(mFixedPixelShader);
        for (uint32_t shader : mFixedPixelForms)
            glDeleteShader(shader);
        glDeleteFramebuffers(1, &mDrawFramebuffer);
        glDeleteFramebuffers(2, mBlitFramebuffers);
        glDeleteTextures(1, &mFrontTexture);
        glDeleteVertexArrays(1, &mVertexArray);
        uint32_t buffers[] = {mUserBuffer, mDeviceBuffer, mVertexConstants.mBuffer, mPixelConstants.mBuffer};
        glDeleteBuffers(4, buffers);
        glDeleteSamplers(GLsizei(kSamplerSlots), mSamplers);
    }
    // What callers still hold outlives the device and answers nothing.
    for (GLResource* resource : mResources)
        resource->ForgetDevice();
    mResources.clear();
    if (mpContext)
        SDL_GL_DeleteContext(mpContext);
    if (mbOwnsWindow && mpWindow)
        SDL_DestroyWindow(mpWindow);
    if (mbStartedVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// On success the caller receives the creation reference in `out`; on failure `out` stays null. The
// window remains the caller's in both cases.
GfxResult GLDevice::Create(SDL_Window* window, uint32_t createFlags, GfxPresentParams& params, GLDevice** out)
{
    if (out == nullptr)
        return eResultInvalidCall;
    *out = nullptr;
    if (window == nullptr)
        return eResultInvalidCall;
    auto* device = new GLDevice(window, createFlags);
    GfxResult result = device->Initialise(params);
    if (GfxFailed(result)) {
        device->Release();
        return result;
    }
    *out = device;
    return eResultOk;
}

// Returns an empty reference on failure, with the reason in `error` when it is given. SDL video is
// started only if nobody has started it yet, and only then is it shut down again, so a program's
// own video session is left running.
GfxRef<GLDevice> GLDevice::CreateHeadless(uint32_t width, uint32_t height, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return GfxRef<GLDevice>();
    };
    bool started = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // Override priority beats an SDL_VIDEODRIVER set in the environment. The hint is reset
        // straight after the start, so a later start of SDL video picks its driver normally.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        int failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (failed != 0)
            return fail(std::string("SDL video cannot start: ") + SDL_GetError());
        started = true;
    }
    SDL_Window* window = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(width),
                                          int(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        // Copied before video shuts down, because SDL's error text belongs to SDL and may change.
        std::string why = std::string("no OpenGL window: ") + SDL_GetError();
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    GfxPresentParams params;
    params.mBackBufferWidth = width;
    params.mBackBufferHeight = height;
    params.mBackBufferFormat = eFormatA8R8G8B8;
    params.mbEnableAutoDepthStencil = true;
    params.mAutoDepthStencilFormat = eFormatD24S8;
    params.mPresentationInterval = ePresentIntervalImmediate;
    params.mpDeviceWindow = window;
    GLDevice* device = nullptr;
    GfxResult result = Create(window, eCreateHardwareVertexProcessing, params, &device);
    if (GfxFailed(result)) {
        // The device does not own the window yet, so its release left the window alone and it is
        // destroyed here.
        SDL_DestroyWindow(window);
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(std::string("no OpenGL device: ") + GfxResultName(result) + " " + SDL_GetError());
    }
    // Ownership moves only after success; set any earlier, the failure path above would destroy
    // the window twice.
    device->mbOwnsWindow = true;
    device->mbStartedVideo = started;
    return GfxRef<GLDevice>::Adopt(device);
}

// Leaves the new context current. A failure returns at once without cleaning up: Create releases
// the device, and the destructor frees whatever was made.
GfxResult GLDevice::Initialise(GfxPresentParams& params)
{
    // 4.5 where the driver has it, else 3.3 with clip control.
    static constexpr int kVersions[][2] = {{4, 5}, {3, 3}};
    for (const auto& version : kVersions) {
        // SDL reads these attributes when it creates the context, so they are set before each
        // attempt. The window asks for no depth or stencil of its own, as the device draws depth
        // into surfaces it allocates itself.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, version[0]);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, version[1]);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        mpContext = SDL_GL_CreateContext(mpWindow);
        if (mpContext)
            break;
    }
    if (!mpContext || SDL_GL_MakeCurrent(mpWindow, mpContext) != 0)
        return eResultNotAvailable;
    // epoxy gives the version as major * 10 + minor, so 4.5 is 45. A 4.4 context passes only with
    // the clip control extension, which became core in 4.5.
    if (epoxy_gl_version() < 33 || (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control"))) {
        ConsolePrintf(0, "Render", "OpenGL 3.3 with clip control is needed; the driver has %d.%d\n",
                      epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return eResultNotAvailable;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    mRendererName = renderer ? renderer : "";
    mFormatSupport.mbS3TC = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    mFormatSupport.mbS3TCSRGB =
        epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc_srgb") || epoxy_has_gl_extension("GL_EXT_texture_sRGB");
    mFormatSupport.mbSRGBDecode = epoxy_has_gl_extension("GL_EXT_texture_sRGB_decode");
    const bool driverAnisotropy = epoxy_gl_version() >= 46 ||
                                  epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                                  epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    mbAnisotropy = GLAnisotropy::Offered(driverAnisotropy, mRendererName, GLAnisotropy::CurrentSetting());

    if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug")) {
        glEnable(GL_DEBUG_OUTPUT);
        // Synchronous output runs the callback inside the GL call that caused the message, so it
        // does not race with this thread over mGLErrors.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(OnDebugMessage, &mGLErrors);
    }
    // Depth 0..1 and row 0 at the top, as the engine's conventions are.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Rows are packed without padding: with GL's default of 4, a row of 3 bytes would be taken as
    // 4 and each following row would shift.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The blend factor the engine never sets is opaque white.
    glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
    // The front face is the clockwise one on screen; clip control's flip
    // keeps GL's window winding the same as the screen's.
    glFrontFace(GL_CW);

    GLint maxSize = 0, maxSamples = 0, maxDrawBuffers = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &maxDrawBuffers);
    // A maximum of 8 gives 2, 4, 8; a maximum of 32 stops at 16, the highest sample type. Below 2
    // the list stays empty and SamplesOf refuses all multisampling.
    for (GLint samples = 2; samples <= std::min(maxSamples, 16); samples *= 2)
        mSampleCounts.push_back(uint32_t(samples));
    float maxAnisotropy = 1.0f;
    // Asked only when filtering is offered, since a driver without it would raise a GL error for
    // the enum.
    if (mbAnisotropy)
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy);

    mCaps.mVertexShaderVersion = MakeShaderVersion(3, 0);
    mCaps.mPixelShaderVersion = MakeShaderVersion(3, 0);
    mCaps.mShaderLanguages = 1u << eShaderGlsl;
    // The fixed-function path combines four stages.
    mCaps.mMaxTextureBlendStages = kFixedStages;
    mCaps.mMaxSimultaneousTextures = kFixedStages;
    mCaps.mTextureOpCaps = eTextureOpCapModulate2X | eTextureOpCapModulateAlphaAddColor;
    mCaps.mTextureFilterCaps = eFilterCapMinPoint | eFilterCapMinLinear | eFilterCapMipPoint | eFilterCapMipLinear |
                               eFilterCapMagPoint | eFilterCapMagLinear;
    if (mbAnisotropy)
        mCaps.mTextureFilterCaps |= eFilterCapMinAnisotropic | eFilterCapMagAnisotropic;
    mCaps.mMaxAnisotropy = uint32_t(std::max(1.0f, maxAnisotropy));
    mCaps.mDeclTypes =
        eDeclCapUByte4 | eDeclCapUByte4N | eDeclCapShort2N | eDeclCapShort4N | eDeclCapUShort2N | eDeclCapUShort4N;
    mCaps.mMaxTextureWidth = uint32_t(maxSize);
    mCaps.mMaxTextureHeight = uint32_t(maxSize);
    mCaps.mNumSimultaneousRTs = uint32_t(std::clamp(maxDrawBuffers, 1, int(kMaxRenderTargets)));

    glGenFramebuffers(1, &mDrawFramebuffer);
    glGenFramebuffers(2, mBlitFramebuffers);
    glGenTextures(1, &mFrontTexture);
    glGenVertexArrays(1, &mVertexArray);
    // A core profile refuses to draw without a bound vertex array object.
    glBindVertexArray(mVertexArray);
    glGenBuffers(1, &mUserBuffer);
    glGenBuffers(1, &mDeviceBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, mDeviceBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(DeviceBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, GLShaderSource::kDeviceBinding, mDeviceBuffer);
    for (ConstantFile* file : {&mVertexConstants, &mPixelConstants}) {
        glGenBuffers(1, &file->mBuffer);
        glBindBuffer(GL_UNIFORM_BUFFER, file->mBuffer);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(file->mRegisters), file->mRegisters, GL_DYNAMIC_DRAW);
    }
    glBindBufferBase(GL_UNIFORM_BUFFER, GLShaderSource::kVertexConstantsBinding, mVertexConstants.mBuffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, GLShaderSource::kPixelConstantsBinding, mPixelConstants.mBuffer);
    glGenSamplers(GLsizei(kSamplerSlots), mSamplers);
    // A bound sampler object overrides the sampling parameters stored in the texture itself, so
    // one texture can be sampled differently in two slots.
    for (uint32_t slot = 0; slot < kSamplerSlots; ++slot)
        glBindSampler(slot, mSamplers[slot]);

    std::string log;
    mFixedVertexShader = CompileShader(eShaderVertex, GLShaderSource::FixedVertexShader(), &log);
    mFixedPixelShader = CompileShader(eShaderPixel, GLShaderSource::FixedPixelShader(), &log);
    if (!mFixedVertexShader || !mFixedPixelShader) {
        ConsolePrintf(0, "Render", "The fixed-function shaders do not compile: %s\n", log.c_str());
        return eResultNotAvailable;
    }

    // The order matters from here on: BuildBackBuffers may fill in an unknown format, so params
    // are stored after it, and ResetState needs both the new buffers and the stored size.
    ApplyWindowMode(params);
    GfxResult result = BuildBackBuffers(params);
    if (GfxFailed(result))
        return result;
    mParams = params;
    ResetState();
    return eResultOk;
}

// Turns a multisample type and quality into a GL sample count: 0 for none, UINT32_MAX for a pair
// that is not supported. With counts 2, 4, 8, type 1 quality 2 gives 8, type 4 quality 0 gives 4,
// and type 3 is refused.
uint32_t GLDevice::SamplesOf(uint32_t type, uint32_t quality) const
{
    if (type == 0)
        return quality == 0 ? 0 : UINT32_MAX;
    // Non-maskable multisampling: each quality level is one of the sample counts.
    if (type == 1)
        return quality < mSampleCounts.size() ? mSampleCounts[quality] : UINT32_MAX;
    bool known = std::find(mSampleCounts.begin(), mSampleCounts.end(), type) != mSampleCounts.end();
    return known && quality == 0 ? type : UINT32_MAX;
}

// A window without a display index falls back to display 0. If SDL can't tell the desktop mode,
// size and rate keep their defaults, but the format is still set.
GfxDisplayMode GLDevice::CurrentDisplayMode() const
{
    GfxDisplayMode mode;
    SDL_DisplayMode sdl;
    int display = SDL_GetWindowDisplayIndex(mpWindow);
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &sdl) == 0) {
        mode.mWidth = uint32_t(sdl.w);
        mode.mHeight = uint32_t(sdl.h);
        mode.mRefreshRate = uint32_t(sdl.refresh_rate);
    }
    mode.mFormat = eFormatX8R8G8B8;
    return mode;
}

// Needs the context current, because the swap interval belongs to it. Failing to enter full screen
// is only logged, and creation goes on.
void GLDevice::ApplyWindowMode(const GfxPresentParams& params)
{
    // A window keeps the size its owner gave it: Present scales the back buffer into it.
    if (params.mbWindowed) {
        if (SDL_GetWindowFlags(mpWindow) & SDL_WINDOW_FULLSCREEN)
            SDL_SetWindowFullscreen(mpWindow, 0);
    } else {
        SDL_DisplayMode mode = {SDL_PIXELFORMAT_RGB888, int(params.mBackBufferWidth), int(params.mBackBufferHeight),
                                int(params.mFullScreenRefreshRate), nullptr};
        // The mode is set first, since SDL switches to the window's stored mode when it enters
        // full screen.
        if (SDL_SetWindowDisplayMode(mpWindow, &mode) != 0 ||
            SDL_SetWindowFullscreen(mpWindow, SDL_WINDOW_FULLSCREEN) != 0)
            ConsolePrintf(0, "Render", "Full screen %ux%u is not available: %s\n", params.mBackBufferWidth,
                          params.mBackBufferHeight, SDL_GetError());
    }
    const bool waits = params.mPresentationInterval != ePresentIntervalImmediate;
    const bool swapInterval = SDL_GL_SetSwapInterval(waits ? 1 : 0) == 0;
    // An immediate interval is unpaced. Otherwise the driver's swap interval does the waiting, and
    // the clock pacer, run at the display's refresh rate, steps in only when SDL can't set one.
    mPacing = !waits ? Pacing::eUnpaced : swapInterval ? Pacing::eSwapInterval : Pacing::eClock;
    if (mPacing == Pacing::eClock)
        mPacer.Start(CurrentDisplayMode().mRefreshRate);
    else
        mPacer.Stop();
}

// Writes the display's format back into `params` when none was given. Both surfaces are complete
// before the members change, so a failed check or allocation leaves the earlier buffers in place.
GfxResult GLDevice::BuildBackBuffers(GfxPresentParams& params)
{
    if (params.mBackBufferFormat == eFormatUnknown)
        params.mBackBufferFormat = CurrentDisplayMode().mFormat;
    GLFormatInfo info;
    uint32_t samples = SamplesOf(params.mMultiSampleType, params.mMultiSampleQuality);
    uint32_t depthInternal = 0, depthBits = 0;
    // The order of the tests counts: `info` is filled by GetGLTextureFormat before mbRenderTarget
    // is read from it. The depth format matters only when an automatic depth buffer is asked for.
    if (!FitsCaps(params.mBackBufferWidth, params.mBackBufferHeight) ||
        !GetGLTextureFormat(params.mBackBufferFormat, mFormatSupport, info) || !info.mbRenderTarget ||
        samples == UINT32_MAX ||
        (params.mbEnableAutoDepthStencil &&
         !GetGLDepthFormat(params.mAutoDepthStencilFormat, depthInternal, depthBits)))
        return eResultInvalidCall;

    GfxSurfaceDesc desc;
    desc.mFormat = params.mBackBufferFormat;
    desc.mUsage = eUsageRenderTarget;
    desc.mPool = ePoolDefault;
    desc.mMultiSampleType = params.mMultiSampleType;
    desc.mMultiSampleQuality = params.mMultiSampleQuality;
    desc.mWidth = params.mBackBufferWidth;
    desc.mHeight = params.mBackBufferHeight;
    auto* backBuffer = new GLSurface(this, GLSurface::eKindColorBuffer, desc);
    backBuffer->SetImplicit();
    // The reference takes over the surface before Allocate, so the early return frees it.
    auto back = GfxRef<GfxSurface>::Adopt(backBuffer);
    if (!backBuffer->Allocate(&info, samples))
        return eResultOutOfVideoMemory;
    GfxRef<GfxSurface> depth;
    if (params.mbEnableAutoDepthStencil) {
        // The description is reused so that depth gets the same size and samples as colour; GL
        // calls a framebuffer with differing sample counts incomplete.
        desc.mFormat = params.mAutoDepthStencilFormat;
        desc.mUsage = eUsageDepthStencil;
        auto* surface = new GLSurface(this, GLSurface::eKindDepthBuffer, desc);
        surface->SetImplicit();
        depth = GfxRef<GfxSurface>::Adopt(surface);
        if (!surface->Allocate(nullptr, samples))
            return eResultOutOfVideoMemory;
    }
    mBackBuffer = back;
    mAutoDepth = depth;

    BindForUpload(mFrontTexture);
    // There is only level 0. Without this limit, GL's default filter would expect a full mip chain
    // and treat the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(info.mInternalFormat), GLsizei(desc.mWidth), GLsizei(desc.mHeight), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    mFrontWidth = desc.mWidth;
    mFrontHeight = desc.mHeight;
    // The storage was just made without data, so it holds no picture yet.
    mbFrontValid = false;
    return eResultOk;
}

void GLDevice::ReleaseBindings()
{
    ReleaseBoundObjects();
    mbFramebufferDirty = true;
}

// Requires a current context, the back buffers and mParams. It unbinds the textures in GL directly
// and marks the rest dirty, so nothing from before is taken as already applied.
void GLDevice::ResetState()
{
    ResetBoundState(mBackBuffer, mAutoDepth, mParams.mBackBufferWidth, mParams.mBackBufferHeight);
    mbFramebufferDirty = true;
    for (ConstantFile* file : {&mVertexConstants, &mPixelConstants}) {
        std::memset(file->mRegisters, 0, sizeof(file->mRegisters));
        // The dirty range runs from first up to but not including end, so all 512 registers are
        // sent again.
        file->mDirtyFirst = 0;
        file->mDirtyEnd = kGfxShaderConstantRegisters;
    }
    for (uint32_t slot = 0; slot < kSamplerSlots; ++slot) {
        glActiveTexture(GL_TEXTURE0 + slot);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    mbInScene = false;
    mbRenderStatesDirty = true;
    mbDeviceBlockDirty = true;
    // One bit per slot: four slots would give 0xF.
    mSamplerDirty = (1u << kSamplerSlots) - 1;
    mCurrentProgramKey = 0;
    ApplyViewport();
}

// ---- the device's resources ----

void GLDevice::Register(GLResource* resource)
{
    mResources.push_back(resource);
}

// Searches from the back, where the newest resources are. A resource that isn't listed is ignored.
void GLDevice::Unregister(GLResource* resource)
{
    auto at = std::find(mResources.rbegin(), mResources.rend(), resource);
    // A reverse iterator's base() points one element further on, so it is advanced first: for B in
    // A, B, C, at.base() is C and next(at).base() is B.
    if (at != mResources.rend())
        mResources.erase(std::next(at).base());
}

// Skips the switch when the context is already current. False means that no GL call may be made.
bool GLDevice::MakeCurrent()
{
    if (!mpContext)
        return false;
    return SDL_GL_GetCurrentContext() == mpContext || SDL_GL_MakeCurrent(mpWindow, mpContext) == 0;
}

// Leaves the upload unit active, so the caller's next GL_TEXTURE_2D calls act on this texture.
void GLDevice::BindForUpload(uint32_t texture)
{
    glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Deletes the linked programs that use a shader. A key holds two shader serials, one in each
// 32-bit half: key 0x0000000500000009 goes when serial 5 or serial 9 does.
void GLDevice::ForgetPrograms(uint32_t shaderSerial)
{
    for (auto at = mPrograms.begin(); at != mPrograms.end();) {
        if (uint32_t(at->first >> 32) == shaderSerial || uint32_t(at->first) == shaderSerial) {
            for (const auto& [form, program] : at->second.Entries())
                glDeleteProgram(program);
            // Zero stands for no current program, so a deleted one is not taken as still in use.
            if (at->first == mCurrentProgramKey)
                mCurrentProgramKey = 0;
            at = mPrograms.erase(at);
        } else {
            ++at;
        }
    }
}

// Only one occlusion query can run at a time, as GL allows one per target. Beginning the active
// query again succeeds; any other is refused until EndOcclusion.
bool GLDevice::BeginOcclusion(GLQuery* query)
{
    if (mpActiveQuery != nullptr && mpActiveQuery != query)
        return false;
    mpActiveQuery = query;
    return true;
}

void GLDevice::EndOcclusion(GLQuery* query)
{
    if (mpActiveQuery == query)
        mpActiveQuery = nullptr;
}

// Turning the timer off collects its results but keeps the object, so the caller can still read it
// through the returned pointer. That pointer is null if no timer was ever made; the device owns
// it.
GLPassTimer* GLDevice::EnablePassTimer(bool on)
{
    if (on && !mpPassTimer && MakeCurrent())
        mpPassTimer = std::make_unique<GLPassTimer>();
    mbPassTimerOn = on && mpPassTimer;
    if (!on && mpPassTimer && MakeCurrent())
        mpPassTimer->Collect();
    return mpPassTimer.get();
}

GfxPassTimer* GLDevice::GetPassTimer()
{
    return mbPassTimerOn ? mpPassTimer.get() : nullptr;
}

void GLDevice::NoteTimedWork(bool clear)
{
    if (!mbPassTimerOn)
        return;
    auto* target = static_cast<GLSurface*>(mRenderTargets[0].Get());
    // With no colour target bound, a default description is passed instead.
    mpPassTimer->NoteWork(target ? target->Desc() : GfxSurfaceDesc(), mDepthStencil.Get() != nullptr, clear);
}

// Empties GL's error queue into the same counter that the debug callback receives, then returns
// the total and sets it to zero, so each call reports only what came since the last.
uint32_t GLDevice::TakeGLErrors()
{
    if (MakeCurrent())
        while (glGetError() != GL_NO_ERROR)
            ++mGLErrors;
    return std::exchange(mGLErrors, 0);
}
