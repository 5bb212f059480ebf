#include "Platform/gfx/gl/GLDevice.h"

#include <epoxy/gl.h>
#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/gl/GLResources.h"
#include "Platform/gfx/gl/GLShaderSource.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/Image.h"

namespace {

constexpr uint32_t kFixedVertexSerial = 1;
constexpr uint32_t kFixedPixelSerial = 2;

// The device's uniform block, laid out as std140 lays out VelmoraDevice.
struct DeviceBlock {
    float mPixelOffset[4];
    float mAlphaTest[4];
    float mFogState[4];
    float mFogColor[4];
    float mWorldViewProj[16];
    float mStages[8][4];
    float mFixedFlags[4];
};

GLenum CompareFunc(uint32_t value)
{
    static constexpr GLenum kFuncs[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value < 9 ? kFuncs[value] : GL_ALWAYS;
}

GLenum BlendFactor(uint32_t value)
{
    switch (value) {
    case eBlendZero: return GL_ZERO;
    case eBlendOne: return GL_ONE;
    case eBlendSrcColor: return GL_SRC_COLOR;
    case eBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case eBlendSrcAlpha: return GL_SRC_ALPHA;
    case eBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case eBlendDestAlpha: return GL_DST_ALPHA;
    case eBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case eBlendDestColor: return GL_DST_COLOR;
    case eBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case eBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case eBlendBlendFactor: return GL_CONSTANT_COLOR;
    case eBlendInvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    return GL_ONE;
}

// The "both" factors set the source and override the destination.
void BlendPair(uint32_t src, uint32_t dest, GLenum& glSrc, GLenum& glDest)
{
    if (src == eBlendBothSrcAlpha) {
        glSrc = GL_SRC_ALPHA;
        glDest = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == eBlendBothInvSrcAlpha) {
        glSrc = GL_ONE_MINUS_SRC_ALPHA;
        glDest = GL_SRC_ALPHA;
    } else {
        glSrc = BlendFactor(src);
        glDest = BlendFactor(dest);
    }
}

GLenum BlendEquation(uint32_t value)
{
    switch (value) {
    case eBlendOpSubtract: return GL_FUNC_SUBTRACT;
    case eBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case eBlendOpMin: return GL_MIN;
    case eBlendOpMax: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

GLenum StencilOp(uint32_t value)
{
    switch (value) {
    case eStencilZero: return GL_ZERO;
    case eStencilReplace: return GL_REPLACE;
    case eStencilIncrSat: return GL_INCR;
    case eStencilDecrSat: return GL_DECR;
    case eStencilInvert: return GL_INVERT;
    case eStencilIncr: return GL_INCR_WRAP;
    case eStencilDecr: return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

GLenum AddressMode(uint32_t value)
{
    switch (value) {
    case eAddressMirror: return GL_MIRRORED_REPEAT;
    case eAddressClamp: return GL_CLAMP_TO_EDGE;
    case eAddressBorder: return GL_CLAMP_TO_BORDER;
    }
    return GL_REPEAT;
}

GLenum PrimitiveMode(GfxPrimitiveType type)
{
    switch (type) {
    case ePrimitivePointList: return GL_POINTS;
    case ePrimitiveLineList: return GL_LINES;
    case ePrimitiveLineStrip: return GL_LINE_STRIP;
    case ePrimitiveTriangleList: return GL_TRIANGLES;
    case ePrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
    case ePrimitiveTriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

void ColorToFloats(uint32_t color, float out[4])
{
    out[0] = float((color >> 16) & 0xFF) / 255.0f;
    out[1] = float((color >> 8) & 0xFF) / 255.0f;
    out[2] = float(color & 0xFF) / 255.0f;
    out[3] = float(color >> 24) / 255.0f;
}

// Row-vector matrices: a * b applies a first.
void Multiply(const float* a, const float* b, float* out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// Whether anyone but the device holds a reference on the surface.
bool HeldByCaller(GfxSurface* surface)
{
    if (surface == nullptr)
        return false;
    uint32_t count = surface->AddRef();
    surface->Release();
    return count > 2;
}

void GLAPIENTRY OnDebugMessage(GLenum source, GLenum type, GLuint /*id*/, GLenum /*severity*/, GLsizei /*length*/,
                               const GLchar* message, const void* user)
{
    // A program that does not compile or link is reported by the call that made it.
    if (type != GL_DEBUG_TYPE_ERROR || source == GL_DEBUG_SOURCE_SHADER_COMPILER)
        return;
    ++*static_cast<uint32_t*>(const_cast<void*>(user));
    ConsolePrintf(0, "Render", "OpenGL error: %s\n", message);
}

// The attributes of a fixed-function vertex format, in its order.
std::vector<GfxVertexElement> ElementsOfFormat(uint32_t format)
{
    std::vector<GfxVertexElement> elements;
    uint16_t offset = 0;
    if (format & eVertexFormatPosition) {
        elements.push_back({0, offset, eDeclFloat3, 0, eDeclUsagePosition, 0});
        offset += 12;
    }
    if (format & eVertexFormatDiffuse) {
        elements.push_back({0, offset, eDeclColor, 0, eDeclUsageColor, 0});
        offset += 4;
    }
    if (format & eVertexFormatTex1)
        elements.push_back({0, offset, eDeclFloat2, 0, eDeclUsageTexCoord, 0});
    return elements;
}

} // namespace

// ---- creation ----

GLDevice::GLDevice(SDL_Window* window, uint32_t createFlags)
    : mpWindow(window), mCreateFlags(createFlags),
      mbSoftwareVertexProcessing((createFlags & eCreateSoftwareVertexProcessing) != 0)
{
}

GLDevice::~GLDevice()
{
    if (mpContext && MakeCurrent()) {
        ReleaseBindings();
        mBackBuffer.Reset();
        mAutoDepth.Reset();
        for (auto& [key, program] : mPrograms)
            glDeleteProgram(program);
        glDeleteShader(mFixedVertexShader);
        glDeleteShader(mFixedPixelShader);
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

GfxRef<GLDevice> GLDevice::CreateHeadless(uint32_t width, uint32_t height, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return GfxRef<GLDevice>();
    };
    bool started = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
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
        SDL_DestroyWindow(window);
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(std::string("no OpenGL device: ") + GfxResultName(result) + " " + SDL_GetError());
    }
    device->mbOwnsWindow = true;
    device->mbStartedVideo = started;
    return GfxRef<GLDevice>::Adopt(device);
}

GfxResult GLDevice::Initialise(GfxPresentParams& params)
{
    // 4.5 where the driver has it, else 3.3 with clip control.
    static constexpr int kVersions[][2] = {{4, 5}, {3, 3}};
    for (const auto& version : kVersions) {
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
    mbAnisotropy = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                   epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");

    if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug")) {
        glEnable(GL_DEBUG_OUTPUT);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(OnDebugMessage, &mGLErrors);
    }
    // Depth 0..1 and row 0 at the top, as the engine's conventions are.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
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
    for (GLint samples = 2; samples <= std::min(maxSamples, 16); samples *= 2)
        mSampleCounts.push_back(uint32_t(samples));
    float maxAnisotropy = 1.0f;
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
    for (uint32_t slot = 0; slot < kSamplerSlots; ++slot)
        glBindSampler(slot, mSamplers[slot]);

    std::string log;
    mFixedVertexShader = CompileShader(eShaderVertex, GLShaderSource::FixedVertexShader(), &log);
    mFixedPixelShader = CompileShader(eShaderPixel, GLShaderSource::FixedPixelShader(), &log);
    if (!mFixedVertexShader || !mFixedPixelShader) {
        ConsolePrintf(0, "Render", "The fixed-function shaders do not compile: %s\n", log.c_str());
        return eResultNotAvailable;
    }

    ApplyWindowMode(params);
    GfxResult result = BuildBackBuffers(params);
    if (GfxFailed(result))
        return result;
    mParams = params;
    ResetState();
    return eResultOk;
}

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

bool GLDevice::FitsCaps(uint32_t width, uint32_t height) const
{
    return width > 0 && height > 0 && width <= mCaps.mMaxTextureWidth && height <= mCaps.mMaxTextureHeight;
}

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

void GLDevice::ApplyWindowMode(const GfxPresentParams& params)
{
    // A window keeps the size its owner gave it: Present scales the back buffer into it.
    if (params.mbWindowed) {
        if (SDL_GetWindowFlags(mpWindow) & SDL_WINDOW_FULLSCREEN)
            SDL_SetWindowFullscreen(mpWindow, 0);
    } else {
        SDL_DisplayMode mode = {SDL_PIXELFORMAT_RGB888, int(params.mBackBufferWidth), int(params.mBackBufferHeight),
                                int(params.mFullScreenRefreshRate), nullptr};
        if (SDL_SetWindowDisplayMode(mpWindow, &mode) != 0 ||
            SDL_SetWindowFullscreen(mpWindow, SDL_WINDOW_FULLSCREEN) != 0)
            ConsolePrintf(0, "Render", "Full screen %ux%u is not available: %s\n", params.mBackBufferWidth,
                          params.mBackBufferHeight, SDL_GetError());
    }
    SDL_GL_SetSwapInterval(params.mPresentationInterval == ePresentIntervalImmediate ? 0 : 1);
}

GfxResult GLDevice::BuildBackBuffers(GfxPresentParams& params)
{
    if (params.mBackBufferFormat == eFormatUnknown)
        params.mBackBufferFormat = CurrentDisplayMode().mFormat;
    GLFormatInfo info;
    uint32_t samples = SamplesOf(params.mMultiSampleType, params.mMultiSampleQuality);
    uint32_t depthInternal = 0, depthBits = 0;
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
    auto back = GfxRef<GfxSurface>::Adopt(backBuffer);
    if (!backBuffer->Allocate(&info, samples))
        return eResultOutOfVideoMemory;
    GfxRef<GfxSurface> depth;
    if (params.mbEnableAutoDepthStencil) {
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(info.mInternalFormat), GLsizei(desc.mWidth), GLsizei(desc.mHeight), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    mFrontWidth = desc.mWidth;
    mFrontHeight = desc.mHeight;
    mbFrontValid = false;
    return eResultOk;
}

void GLDevice::ReleaseBindings()
{
    ReleaseBoundObjects();
    mbFramebufferDirty = true;
}

void GLDevice::ResetState()
{
    ResetBoundState(mBackBuffer, mAutoDepth, mParams.mBackBufferWidth, mParams.mBackBufferHeight);
    mbFramebufferDirty = true;
    for (ConstantFile* file : {&mVertexConstants, &mPixelConstants}) {
        std::memset(file->mRegisters, 0, sizeof(file->mRegisters));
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
    mSamplerDirty = (1u << kSamplerSlots) - 1;
    mCurrentProgramKey = 0;
    ApplyViewport();
}

// ---- the device's resources ----

void GLDevice::Register(GLResource* resource)
{
    mResources.push_back(resource);
}

void GLDevice::Unregister(GLResource* resource)
{
    auto at = std::find(mResources.rbegin(), mResources.rend(), resource);
    if (at != mResources.rend())
        mResources.erase(std::next(at).base());
}

bool GLDevice::MakeCurrent()
{
    if (!mpContext)
        return false;
    return SDL_GL_GetCurrentContext() == mpContext || SDL_GL_MakeCurrent(mpWindow, mpContext) == 0;
}

void GLDevice::BindForUpload(uint32_t texture)
{
    glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void GLDevice::ForgetPrograms(uint32_t shaderSerial)
{
    for (auto at = mPrograms.begin(); at != mPrograms.end();) {
        if (uint32_t(at->first >> 32) == shaderSerial || uint32_t(at->first) == shaderSerial) {
            glDeleteProgram(at->second);
            if (at->first == mCurrentProgramKey)
                mCurrentProgramKey = 0;
            at = mPrograms.erase(at);
        } else {
            ++at;
        }
    }
}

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

uint32_t GLDevice::TakeGLErrors()
{
    if (MakeCurrent())
        while (glGetError() != GL_NO_ERROR)
            ++mGLErrors;
    return std::exchange(mGLErrors, 0);
}

GLSurface* GLDevice::CurrentTarget() const
{
    return static_cast<GLSurface*>(mRenderTargets[0].Get());
}

// ---- loss, reset, present ----

GfxResult GLDevice::TestCooperativeLevel()
{
    return mbLost ? eResultDeviceNotReset : eResultOk;
}

GfxResult GLDevice::Reset(GfxPresentParams& params)
{
    if (mbInScene || !MakeCurrent())
        return eResultInvalidCall;
    ReleaseBindings();
    uint32_t defaultPool = 0;
    for (GLResource* resource : mResources)
        defaultPool += !resource->IsImplicit() && resource->GetPool() == ePoolDefault;
    GfxResult result = eResultOk;
    if (defaultPool > 0 || HeldByCaller(mBackBuffer.Get()) || HeldByCaller(mAutoDepth.Get())) {
        result = eResultInvalidCall;
    } else {
        GfxPresentParams wanted = params;
        ApplyWindowMode(wanted);
        result = BuildBackBuffers(wanted);
        if (GfxSucceeded(result)) {
            params = wanted;
            mParams = wanted;
        }
    }
    mbLost = GfxFailed(result);
    ResetState();
    return result;
}

void GLDevice::CopyToFront()
{
    auto* back = static_cast<GLSurface*>(mBackBuffer.Get());
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[0]);
    Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, back);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mBlitFramebuffers[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mFrontTexture, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glBlitFramebuffer(0, 0, GLint(mFrontWidth), GLint(mFrontHeight), 0, 0, GLint(mFrontWidth), GLint(mFrontHeight),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    mbFrontValid = true;
    mbFramebufferDirty = true;
    mbRenderStatesDirty = true;
}

GfxResult GLDevice::Present(void* window)
{
    if (mbLost)
        return eResultDeviceLost;
    if (!MakeCurrent())
        return eResultInvalidCall;
    CopyToFront();
    auto* target = window ? static_cast<SDL_Window*>(window) : mpWindow;
    if (target != mpWindow && SDL_GL_MakeCurrent(target, mpContext) != 0)
        target = mpWindow;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(target, &width, &height);
    if (width > 0 && height > 0) {
        // The window's rows run bottom-up: the copy flips the image.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[1]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        bool same = uint32_t(width) == mFrontWidth && uint32_t(height) == mFrontHeight;
        glBlitFramebuffer(0, 0, GLint(mFrontWidth), GLint(mFrontHeight), 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(target);
    if (target != mpWindow)
        SDL_GL_MakeCurrent(mpWindow, mpContext);
    return eResultOk;
}

GfxResult GLDevice::GetPresentParameters(GfxPresentParams& out)
{
    out = mParams;
    return eResultOk;
}

GfxResult GLDevice::GetDeviceCaps(GfxCaps& out)
{
    out = mCaps;
    return eResultOk;
}

GfxResult GLDevice::SetSoftwareVertexProcessing(bool software)
{
    bool mixed = (mCreateFlags & eCreateMixedVertexProcessing) != 0;
    bool softwareOnly = (mCreateFlags & eCreateSoftwareVertexProcessing) != 0;
    if (!(mixed || software == softwareOnly))
        return eResultInvalidCall;
    mbSoftwareVertexProcessing = software;
    return eResultOk;
}

GfxResult GLDevice::EvictManagedResources()
{
    return eResultOk;
}

GfxResult GLDevice::BeginScene()
{
    GfxResult result = mbInScene ? eResultInvalidCall : eResultOk;
    mbInScene = true;
    return result;
}

GfxResult GLDevice::EndScene()
{
    GfxResult result = mbInScene ? eResultOk : eResultInvalidCall;
    mbInScene = false;
    return result;
}

// ---- resources ----

GfxResult GLDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  SurfaceFormat format, GfxPool pool, GfxTexture** out)
{
    if (out)
        *out = nullptr;
    uint32_t fullChain = width > 0 && height > 0 ? GetFullMipLevelCount(width, height) : 0;
    bool renderTarget = (usage & eUsageRenderTarget) != 0;
    GLFormatInfo info;
    if (out == nullptr || !FitsCaps(width, height) || levels > fullChain ||
        (usage & ~uint32_t(eUsageRenderTarget | eUsageDynamic)) != 0 || (renderTarget && pool != ePoolDefault) ||
        (IsBlockCompressed(format) && (width % 4 != 0 || height % 4 != 0)) ||
        !GetGLTextureFormat(format, mFormatSupport, info) || (renderTarget && !info.mbRenderTarget) || !MakeCurrent())
        return eResultInvalidCall;
    auto* texture = new GLTexture(this, width, height, levels == 0 ? fullChain : levels, usage, format, pool, info);
    if (!texture->Allocate()) {
        texture->Release();
        return eResultOutOfVideoMemory;
    }
    *out = texture;
    return eResultOk;
}

GfxResult GLDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, GfxPool pool, GfxVertexBuffer** out)
{
    constexpr uint32_t known = eUsageWriteOnly | eUsageDynamic | eUsageSoftwareProcessing;
    if (out)
        *out = nullptr;
    if (out == nullptr || bytes == 0 || (usage & ~known) != 0 || ((usage & eUsageDynamic) && pool != ePoolDefault) ||
        !MakeCurrent())
        return eResultInvalidCall;
    GfxBufferDesc desc;
    desc.mUsage = usage;
    desc.mPool = pool;
    desc.mSize = bytes;
    auto* buffer = new GLVertexBuffer(this, desc);
    if (!buffer->Memory().Allocate(GL_ARRAY_BUFFER)) {
        buffer->Release();
        return eResultOutOfVideoMemory;
    }
    *out = buffer;
    return eResultOk;
}

GfxResult GLDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, SurfaceFormat format, GfxPool pool,
                                      GfxIndexBuffer** out)
{
    constexpr uint32_t known = eUsageWriteOnly | eUsageDynamic | eUsageSoftwareProcessing;
    if (out)
        *out = nullptr;
    if (out == nullptr || bytes == 0 || (usage & ~known) != 0 || ((usage & eUsageDynamic) && pool != ePoolDefault) ||
        (format != eFormatIndex16 && format != eFormatIndex32) || !MakeCurrent())
        return eResultInvalidCall;
    GfxBufferDesc desc;
    desc.mFormat = format;
    desc.mType = eResourceIndexBuffer;
    desc.mUsage = usage;
    desc.mPool = pool;
    desc.mSize = bytes;
    auto* buffer = new GLIndexBuffer(this, desc);
    if (!buffer->Memory().Allocate(GL_ELEMENT_ARRAY_BUFFER)) {
        buffer->Release();
        return eResultOutOfVideoMemory;
    }
    *out = buffer;
    return eResultOk;
}

GfxResult GLDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, SurfaceFormat format,
                                              uint32_t multiSampleType, uint32_t multiSampleQuality, bool /*discard*/,
                                              GfxSurface** out)
{
    if (out)
        *out = nullptr;
    uint32_t internal = 0, bits = 0;
    uint32_t samples = SamplesOf(multiSampleType, multiSampleQuality);
    if (out == nullptr || !FitsCaps(width, height) || samples == UINT32_MAX ||
        !GetGLDepthFormat(format, internal, bits) || !MakeCurrent())
        return eResultInvalidCall;
    GfxSurfaceDesc desc;
    desc.mFormat = format;
    desc.mUsage = eUsageDepthStencil;
    desc.mPool = ePoolDefault;
    desc.mMultiSampleType = multiSampleType;
    desc.mMultiSampleQuality = multiSampleQuality;
    desc.mWidth = width;
    desc.mHeight = height;
    auto* surface = new GLSurface(this, GLSurface::eKindDepthBuffer, desc);
    if (!surface->Allocate(nullptr, samples)) {
        surface->Release();
        return eResultOutOfVideoMemory;
    }
    *out = surface;
    return eResultOk;
}

GfxResult GLDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, SurfaceFormat format, GfxPool pool,
                                                GfxSurface** out)
{
    if (out)
        *out = nullptr;
    GfxFormatLayout layout;
    if (out == nullptr || !FitsCaps(width, height) || pool == ePoolManaged || !GetGfxFormatLayout(format, layout) ||
        IsGfxDepthFormat(format))
        return eResultInvalidCall;
    GfxSurfaceDesc desc;
    desc.mFormat = format;
    desc.mPool = pool;
    desc.mWidth = width;
    desc.mHeight = height;
    // Plain surfaces only meet the device through copies: they live in CPU memory.
    auto* surface = new GLSurface(this, GLSurface::eKindSystemMem, desc);
    if (!surface->Allocate(nullptr, 0)) {
        surface->Release();
        return eResultOutOfMemory;
    }
    *out = surface;
    return eResultOk;
}

GfxResult GLDevice::CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out)
{
    if (out)
        *out = nullptr;
    if (out == nullptr)
        return eResultInvalidCall;
    std::vector<GfxVertexElement> list;
    if (!GfxReadDeclaration(elements, list))
        return eResultInvalidCall;
    *out = new GLVertexDeclaration(this, std::move(list));
    return eResultOk;
}

uint32_t GLDevice::CompileShader(GfxShaderKind kind, const std::string& source, std::string* log)
{
    GLuint shader = glCreateShader(kind == eShaderVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string text2(size_t(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, text2.data());
        if (log) {
            *log = text2.c_str();
            while (!log->empty() && (log->back() == '\n' || log->back() == ' '))
                log->pop_back();
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GfxResult GLDevice::CreateShader(GfxShaderKind wanted, const GfxShaderCode& code, GfxShader** out)
{
    if (out)
        *out = nullptr;
    GfxShaderVersion version = 0;
    if (out == nullptr || !GfxAcceptsShaderCode(mCaps, wanted, code, version) || !MakeCurrent())
        return eResultInvalidCall;
    std::string log;
    uint32_t shader = CompileShader(
        wanted, GLShaderSource::Wrap(wanted, std::string_view(static_cast<const char*>(code.mpData), code.mSize)),
        &log);
    if (!shader) {
        ConsolePrintf(0, "Render", "A %s shader does not compile: %s\n", wanted == eShaderVertex ? "vertex" : "pixel",
                      log.c_str());
        return eResultInvalidCall;
    }
    *out = new GLShader(this, wanted, version, shader, mNextShaderSerial++);
    return eResultOk;
}

GfxResult GLDevice::CreateVertexShader(const GfxShaderCode& code, GfxShader** out)
{
    return CreateShader(eShaderVertex, code, out);
}

GfxResult GLDevice::CreatePixelShader(const GfxShaderCode& code, GfxShader** out)
{
    return CreateShader(eShaderPixel, code, out);
}

GfxResult GLDevice::CreateQuery(GfxQueryType type, GfxQuery** out)
{
    if (out)
        *out = nullptr;
    if (out == nullptr || type != eQueryOcclusion || !MakeCurrent())
        return eResultInvalidCall;
    GLuint query = 0;
    glGenQueries(1, &query);
    *out = new GLQuery(this, type, query);
    return eResultOk;
}

// ---- targets ----

GfxResult GLDevice::GetBackBuffer(GfxSurface** out)
{
    return GfxHandOutSurface(mBackBuffer, out, eResultInvalidCall);
}

GfxResult GLDevice::SetRenderTarget(uint32_t index, GfxSurface* surface)
{
    auto* target = Mine<GLSurface>(surface);
    if (index >= mCaps.mNumSimultaneousRTs || (surface == nullptr && index == 0) ||
        (surface != nullptr && target == nullptr) || (target && (target->Desc().mUsage & eUsageRenderTarget) == 0))
        return eResultInvalidCall;
    mRenderTargets[index] = GfxRef<GfxSurface>::Share(surface);
    mbFramebufferDirty = true;
    if (index == 0) {
        mViewport = {0, 0, target->Desc().mWidth, target->Desc().mHeight, 0.0f, 1.0f};
        mScissor = {0, 0, int32_t(target->Desc().mWidth), int32_t(target->Desc().mHeight)};
        mbRenderStatesDirty = true;
        ApplyViewport();
    }
    return eResultOk;
}

GfxResult GLDevice::GetRenderTarget(uint32_t index, GfxSurface** out)
{
    if (index >= kMaxRenderTargets) {
        if (out != nullptr)
            *out = nullptr;
        return eResultInvalidCall;
    }
    return GfxHandOutSurface(mRenderTargets[index], out, eResultNotAvailable);
}

GfxResult GLDevice::SetDepthStencilSurface(GfxSurface* surface)
{
    auto* depth = Mine<GLSurface>(surface);
    if (surface != nullptr && (depth == nullptr || (depth->Desc().mUsage & eUsageDepthStencil) == 0))
        return eResultInvalidCall;
    mDepthStencil = GfxRef<GfxSurface>::Share(surface);
    mbFramebufferDirty = true;
    mbRenderStatesDirty = true; // the depth bias scales with the buffer's bits
    return eResultOk;
}

GfxResult GLDevice::GetDepthStencilSurface(GfxSurface** out)
{
    return GfxHandOutSurface(mDepthStencil, out, eResultNotAvailable);
}

void GLDevice::Attach(uint32_t target, uint32_t attachment, GLSurface* surface)
{
    if (surface == nullptr) {
        glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, 0);
        return;
    }
    if (surface->GetGLRenderbuffer())
        glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, surface->GetGLRenderbuffer());
    else
        glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, surface->GetGLTexture(), GLint(surface->GetLevel()));
}

void GLDevice::BindDrawFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
    if (!mbFramebufferDirty)
        return;
    GLenum buffers[kMaxRenderTargets];
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i) {
        auto* surface = static_cast<GLSurface*>(mRenderTargets[i].Get());
        Attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, i < mCaps.mNumSimultaneousRTs ? surface : nullptr);
        buffers[i] = surface && i < mCaps.mNumSimultaneousRTs ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glDrawBuffers(GLsizei(mCaps.mNumSimultaneousRTs), buffers);
    auto* depth = static_cast<GLSurface*>(mDepthStencil.Get());
    if (depth && depth->HasStencil()) {
        Attach(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, depth);
    } else {
        Attach(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, nullptr);
        Attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depth);
    }
    mbFramebufferDirty = false;
}

GfxResult GLDevice::StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target,
                                const GfxRect* targetRect, uint32_t filter)
{
    auto* from = Mine<GLSurface>(source);
    auto* to = Mine<GLSurface>(target);
    GfxRect src, dst;
    if (!from || !to || from == to || from->Desc().mFormat != to->Desc().mFormat ||
        ((from->Desc().mUsage | to->Desc().mUsage) & eUsageDepthStencil) != 0 ||
        (to->Desc().mUsage & eUsageRenderTarget) == 0 || filter > eFilterLinear ||
        from->GetKind() == GLSurface::eKindSystemMem || IsBlockCompressed(from->Desc().mFormat) ||
        !from->ResolveRect(sourceRect, src) || !to->ResolveRect(targetRect, dst) || !MakeCurrent())
        return eResultInvalidCall;
    bool scaled = src.mRight - src.mLeft != dst.mRight - dst.mLeft || src.mBottom - src.mTop != dst.mBottom - dst.mTop;
    // A multisampled image resolves only into a rectangle of its own size.
    if (from->GetSamples() > 0 && scaled)
        return eResultInvalidCall;
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[0]);
    Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mBlitFramebuffers[1]);
    Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, to);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glBlitFramebuffer(src.mLeft, src.mTop, src.mRight, src.mBottom, dst.mLeft, dst.mTop, dst.mRight, dst.mBottom,
                      GL_COLOR_BUFFER_BIT, filter == eFilterLinear && scaled ? GL_LINEAR : GL_NEAREST);
    mbFramebufferDirty = true;
    mbRenderStatesDirty = true;
    return eResultOk;
}

GfxResult GLDevice::GetFrontBufferData(GfxSurface* target)
{
    auto* to = Mine<GLSurface>(target);
    GfxDisplayMode mode = CurrentDisplayMode();
    if (!to || to->GetKind() != GLSurface::eKindSystemMem || to->Desc().mPool != ePoolSystemMem ||
        to->Desc().mFormat != eFormatA8R8G8B8 || to->Desc().mWidth != mode.mWidth ||
        to->Desc().mHeight != mode.mHeight || !MakeCurrent())
        return eResultInvalidCall;
    const uint32_t width = std::min(mFrontWidth, to->Desc().mWidth);
    const uint32_t height = std::min(mFrontHeight, to->Desc().mHeight);
    for (uint32_t y = 0; y < to->Desc().mHeight; ++y)
        std::memset(to->GetBits() + size_t(y) * to->GetPitch(), 0, size_t(to->Desc().mWidth) * 4);
    if (mbFrontValid && width > 0 && height > 0) {
        // The presented image sits at the top left of the display.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[1]);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mFrontTexture, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(to->GetPitch() / 4));
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, to->GetBits());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                to->GetBits()[size_t(y) * to->GetPitch() + x * 4 + 3] = 0xFF;
        mbFramebufferDirty = true;
    }
    return eResultOk;
}

bool GLDevice::ReadSurface(GfxSurface* surface, Image& out)
{
    auto* from = Mine<GLSurface>(surface);
    out.Clear();
    if (!from || (from->Desc().mUsage & eUsageDepthStencil) || !MakeCurrent())
        return false;
    const GfxSurfaceDesc& desc = from->Desc();
    GLenum format = 0, type = 0;
    switch (desc.mFormat) {
    case eFormatA8R8G8B8:
    case eFormatX8R8G8B8: format = GL_BGRA, type = GL_UNSIGNED_BYTE; break;
    case eFormatA8B8G8R8:
    case eFormatX8B8G8R8: format = GL_RGBA, type = GL_UNSIGNED_BYTE; break;
    case eFormatA16B16G16R16F: format = GL_RGBA, type = GL_HALF_FLOAT; break;
    case eFormatA32B32G32R32F: format = GL_RGBA, type = GL_FLOAT; break;
    case eFormatR32F: format = GL_RED, type = GL_FLOAT; break;
    default: return false;
    }
    if (from->GetKind() == GLSurface::eKindSystemMem || !out.Allocate(desc.mFormat, desc.mWidth, desc.mHeight, 1))
        return false;
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    GLuint resolved = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[0]);
    Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, from);
    if (from->GetSamples() > 0) {
        GLFormatInfo info;
        GetGLTextureFormat(desc.mFormat, mFormatSupport, info);
        glGenTextures(1, &resolved);
        BindForUpload(resolved);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(info.mInternalFormat), GLsizei(desc.mWidth), GLsizei(desc.mHeight), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mBlitFramebuffers[1]);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolved, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glBlitFramebuffer(0, 0, GLint(desc.mWidth), GLint(desc.mHeight), 0, 0, GLint(desc.mWidth), GLint(desc.mHeight),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[1]);
    }
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    SurfaceView level = out.GetLevel(0);
    glReadPixels(0, 0, GLsizei(desc.mWidth), GLsizei(desc.mHeight), format, type, level.mpData);
    if (desc.mFormat == eFormatX8R8G8B8 || desc.mFormat == eFormatX8B8G8R8)
        for (uint32_t y = 0; y < desc.mHeight; ++y)
            for (uint32_t x = 0; x < desc.mWidth; ++x)
                level.mpData[y * level.mPitch + x * 4 + 3] = 0xFF;
    if (resolved)
        glDeleteTextures(1, &resolved);
    mbFramebufferDirty = true;
    mbRenderStatesDirty = true;
    return true;
}

// ---- states ----

GfxResult GLDevice::SetRenderState(GfxRenderState state, uint32_t value)
{
    if (!GfxIsValidRenderStateValue(state, value))
        return eResultInvalidCall;
    if (mRenderStates[state] != value) {
        mRenderStates[state] = value;
        mbRenderStatesDirty = true;
        ++mStats.mStateChanges;
        if (state == eRenderAlphaTestEnable || state == eRenderAlphaFunc || state == eRenderAlphaRef ||
            state == eRenderFogEnable || state == eRenderFogColor)
            mbDeviceBlockDirty = true;
    }
    return eResultOk;
}

GfxResult GLDevice::GetRenderState(GfxRenderState state, uint32_t& value)
{
    if (state >= eRenderStateCount)
        return eResultInvalidCall;
    value = mRenderStates[state];
    return eResultOk;
}

GfxResult GLDevice::SetSamplerState(uint32_t stage, GfxSamplerState state, uint32_t value)
{
    int slot = SamplerSlot(stage);
    if (slot < 0 || !GfxIsValidSamplerStateValue(state, value))
        return eResultInvalidCall;
    if (mSamplerStates[slot][state] != value) {
        mSamplerStates[slot][state] = value;
        mSamplerDirty |= 1u << slot;
        ++mStats.mStateChanges;
    }
    return eResultOk;
}

GfxResult GLDevice::SetTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value)
{
    if (stage >= kGfxSamplerStages || !GfxIsValidTextureStageValue(state, value))
        return eResultInvalidCall;
    if (mStageStates[stage][state] != value) {
        mStageStates[stage][state] = value;
        mbDeviceBlockDirty = true;
        ++mStats.mStateChanges;
    }
    return eResultOk;
}

GfxResult GLDevice::SetTransform(GfxTransformState state, const float* matrix)
{
    if (state >= eTransformStateCount || matrix == nullptr)
        return eResultInvalidCall;
    std::memcpy(mTransforms[state], matrix, sizeof(mTransforms[state]));
    mbDeviceBlockDirty = true;
    return eResultOk;
}

void GLDevice::ApplyRenderStates()
{
    const uint32_t* rs = mRenderStates;
    auto enable = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
    enable(GL_DEPTH_TEST, rs[eRenderZEnable] != 0);
    glDepthFunc(CompareFunc(rs[eRenderZFunc]));
    glDepthMask(rs[eRenderZWriteEnable] ? GL_TRUE : GL_FALSE);
    enable(GL_CULL_FACE, rs[eRenderCullMode] != eCullNone);
    glCullFace(rs[eRenderCullMode] == eCullClockwise ? GL_FRONT : GL_BACK);

    enable(GL_BLEND, rs[eRenderAlphaBlendEnable] != 0);
    GLenum src, dest, srcAlpha, destAlpha;
    BlendPair(rs[eRenderSrcBlend], rs[eRenderDestBlend], src, dest);
    GLenum op = BlendEquation(rs[eRenderBlendOp]), opAlpha = op;
    srcAlpha = src;
    destAlpha = dest;
    if (rs[eRenderSeparateAlphaBlendEnable]) {
        BlendPair(rs[eRenderSrcBlendAlpha], rs[eRenderDestBlendAlpha], srcAlpha, destAlpha);
        opAlpha = BlendEquation(rs[eRenderBlendOpAlpha]);
    }
    glBlendEquationSeparate(op, opAlpha);
    glBlendFuncSeparate(src, dest, srcAlpha, destAlpha);
    uint32_t mask = rs[eRenderColorWriteEnable];
    glColorMask((mask & eColorWriteRed) != 0, (mask & eColorWriteGreen) != 0, (mask & eColorWriteBlue) != 0,
                (mask & eColorWriteAlpha) != 0);

    enable(GL_STENCIL_TEST, rs[eRenderStencilEnable] != 0);
    glStencilFunc(CompareFunc(rs[eRenderStencilFunc]), GLint(rs[eRenderStencilRef] & 0xFF), rs[eRenderStencilMask]);
    glStencilOp(StencilOp(rs[eRenderStencilFail]), StencilOp(rs[eRenderStencilZFail]),
                StencilOp(rs[eRenderStencilPass]));
    glStencilMask(rs[eRenderStencilWriteMask]);

    // Bias is in units of the depth range; GL counts steps of the buffer.
    float bias = std::bit_cast<float>(rs[eRenderDepthBias]);
    float slope = std::bit_cast<float>(rs[eRenderSlopeScaleDepthBias]);
    bool offset = bias != 0.0f || slope != 0.0f;
    enable(GL_POLYGON_OFFSET_FILL, offset);
    enable(GL_POLYGON_OFFSET_LINE, offset);
    enable(GL_POLYGON_OFFSET_POINT, offset);
    if (offset) {
        auto* depth = static_cast<GLSurface*>(mDepthStencil.Get());
        uint32_t bits = depth && depth->GetDepthBits() ? depth->GetDepthBits() : 23;
        glPolygonOffset(slope, bias * std::ldexp(1.0f, int(bits)));
    }

    enable(GL_SCISSOR_TEST, rs[eRenderScissorTestEnable] != 0);
    glScissor(mScissor.mLeft, mScissor.mTop, mScissor.mRight - mScissor.mLeft, mScissor.mBottom - mScissor.mTop);
    enable(GL_FRAMEBUFFER_SRGB, rs[eRenderSRGBWriteEnable] != 0);
    mbRenderStatesDirty = false;
}

void GLDevice::ApplySampler(uint32_t slot)
{
    const uint32_t* ss = mSamplerStates[slot];
    GLuint sampler = mSamplers[slot];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(AddressMode(ss[eSamplerAddressU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(AddressMode(ss[eSamplerAddressV])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(AddressMode(ss[eSamplerAddressW])));
    float border[4];
    ColorToFloats(ss[eSamplerBorderColor], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    bool magPoint = ss[eSamplerMagFilter] == eFilterPoint;
    bool minPoint = ss[eSamplerMinFilter] == eFilterPoint;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magPoint ? GL_NEAREST : GL_LINEAR);
    GLenum minFilter = minPoint ? GL_NEAREST : GL_LINEAR;
    if (ss[eSamplerMipFilter] == eFilterPoint)
        minFilter = minPoint ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    else if (ss[eSamplerMipFilter] >= eFilterLinear)
        minFilter = minPoint ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, std::bit_cast<float>(ss[eSamplerMipMapLodBias]));
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(ss[eSamplerMaxMipLevel]));
    if (mbAnisotropy) {
        bool anisotropic = ss[eSamplerMinFilter] == eFilterAnisotropic || ss[eSamplerMagFilter] == eFilterAnisotropic;
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY,
                            anisotropic ? float(std::min(ss[eSamplerMaxAnisotropy], mCaps.mMaxAnisotropy)) : 1.0f);
    }
    if (mFormatSupport.mbSRGBDecode)
        glSamplerParameteri(sampler, GL_TEXTURE_SRGB_DECODE_EXT,
                            ss[eSamplerSRGBTexture] ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
}

// ---- viewport, scissor, clears ----

void GLDevice::ApplyViewport()
{
    glViewport(GLint(mViewport.mX), GLint(mViewport.mY), GLsizei(mViewport.mWidth), GLsizei(mViewport.mHeight));
    glDepthRange(mViewport.mMinZ, mViewport.mMaxZ);
    mbDeviceBlockDirty = true;
}

GfxResult GLDevice::SetViewport(const GfxViewport& viewport)
{
    GLSurface* target = CurrentTarget();
    bool inside = target && uint64_t(viewport.mX) + viewport.mWidth <= target->Desc().mWidth &&
                  uint64_t(viewport.mY) + viewport.mHeight <= target->Desc().mHeight;
    bool depthOk = viewport.mMinZ >= 0.0f && viewport.mMinZ <= 1.0f && viewport.mMaxZ >= 0.0f && viewport.mMaxZ <= 1.0f;
    if (!inside || !depthOk || !MakeCurrent())
        return eResultInvalidCall;
    mViewport = viewport;
    ApplyViewport();
    return eResultOk;
}

GfxResult GLDevice::GetViewport(GfxViewport& out)
{
    out = mViewport;
    return eResultOk;
}

GfxResult GLDevice::SetScissorRect(const GfxRect& rect)
{
    if (rect.mLeft < 0 || rect.mTop < 0 || rect.mLeft > rect.mRight || rect.mTop > rect.mBottom)
        return eResultInvalidCall;
    mScissor = rect;
    mbRenderStatesDirty = true;
    return eResultOk;
}

GfxResult GLDevice::GetScissorRect(GfxRect& out)
{
    out = mScissor;
    return eResultOk;
}

GfxResult GLDevice::Clear(uint32_t rectCount, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                          uint32_t stencil)
{
    auto* depth = static_cast<GLSurface*>(mDepthStencil.Get());
    if (flags == 0 || (flags & ~uint32_t(eClearTarget | eClearZBuffer | eClearStencil)) != 0 ||
        (rectCount > 0 && rects == nullptr) || ((flags & (eClearZBuffer | eClearStencil)) && !depth) ||
        ((flags & eClearStencil) && !depth->HasStencil()) || ((flags & eClearZBuffer) && !(z >= 0.0f && z <= 1.0f)) ||
        !MakeCurrent())
        return eResultInvalidCall;
    BindDrawFramebuffer();
    // A colour clear covers the whole target: with a smaller depth buffer
    // attached, GL would cut it to the depth buffer's size.
    if ((flags & (eClearZBuffer | eClearStencil)) == 0 && depth) {
        Attach(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, nullptr);
        Attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, nullptr);
        mbFramebufferDirty = true;
    }
    // Clears write the colour's bytes as they are: no sRGB encoding, no masks.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    float rgba[4];
    ColorToFloats(color, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClearDepth(z);
    glClearStencil(GLint(stencil & 0xFF));
    GLbitfield bits = ((flags & eClearTarget) ? GL_COLOR_BUFFER_BIT : 0) |
                      ((flags & eClearZBuffer) ? GL_DEPTH_BUFFER_BIT : 0) |
                      ((flags & eClearStencil) ? GL_STENCIL_BUFFER_BIT : 0);
    uint32_t count = rectCount > 0 ? rectCount : 1;
    for (uint32_t i = 0; i < count; ++i) {
        GfxRect area;
        if (!GfxClearArea(mViewport, rectCount > 0 ? &rects[i] : nullptr, area))
            continue;
        glScissor(area.mLeft, area.mTop, area.mRight - area.mLeft, area.mBottom - area.mTop);
        glClear(bits);
    }
    mbRenderStatesDirty = true;
    return eResultOk;
}

// ---- shaders and constants ----

GfxResult GLDevice::BindShader(GfxShaderKind wanted, GfxShader* shader, GfxRef<GfxShader>& slot)
{
    auto* mine = Mine<GLShader>(shader);
    if (shader != nullptr && !(mine && mine->GetKind() == wanted))
        return eResultInvalidCall;
    slot = GfxRef<GfxShader>::Share(shader);
    return eResultOk;
}

GfxResult GLDevice::SetVertexShader(GfxShader* shader)
{
    return BindShader(eShaderVertex, shader, mVertexShader);
}

GfxResult GLDevice::SetPixelShader(GfxShader* shader)
{
    return BindShader(eShaderPixel, shader, mPixelShader);
}

GfxResult GLDevice::UploadConstants(ConstantFile& file, uint32_t start, const float* data, uint32_t count)
{
    if ((data == nullptr && count > 0) || uint64_t(start) + count > kGfxShaderConstantRegisters)
        return eResultInvalidCall;
    if (count == 0)
        return eResultOk;
    std::memcpy(file.mRegisters[start], data, size_t(count) * 4 * sizeof(float));
    file.mDirtyFirst = std::min(file.mDirtyFirst, start);
    file.mDirtyEnd = std::max(file.mDirtyEnd, start + count);
    return eResultOk;
}

GfxResult GLDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return UploadConstants(mVertexConstants, start, data, count);
}

GfxResult GLDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return UploadConstants(mPixelConstants, start, data, count);
}

// ---- vertex input and textures ----

GfxResult GLDevice::SetVertexDeclaration(GfxVertexDeclaration* declaration)
{
    if (declaration != nullptr && !Mine<GLVertexDeclaration>(declaration))
        return eResultInvalidCall;
    mDeclaration = GfxRef<GfxVertexDeclaration>::Share(declaration);
    if (declaration)
        mVertexFormat = 0;
    return eResultOk;
}

GfxResult GLDevice::SetFVF(uint32_t vertexFormat)
{
    if (vertexFormat != 0 && GfxVertexFormatSize(vertexFormat) == 0)
        return eResultInvalidCall;
    mVertexFormat = vertexFormat;
    if (vertexFormat != 0)
        mDeclaration.Reset();
    return eResultOk;
}

GfxResult GLDevice::SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    if (stream >= kGfxMaxStreams || (buffer != nullptr && (!Mine<GLVertexBuffer>(buffer) || stride == 0)))
        return eResultInvalidCall;
    mStreams[stream] = {GfxRef<GfxVertexBuffer>::Share(buffer), offset, stride};
    return eResultOk;
}

GfxResult GLDevice::SetIndices(GfxIndexBuffer* buffer)
{
    if (buffer != nullptr && !Mine<GLIndexBuffer>(buffer))
        return eResultInvalidCall;
    mIndices = GfxRef<GfxIndexBuffer>::Share(buffer);
    return eResultOk;
}

GfxResult GLDevice::SetTexture(uint32_t stage, GfxTexture* texture)
{
    int slot = SamplerSlot(stage);
    if (slot < 0 || (texture != nullptr && !Mine<GLTexture>(texture)) || !MakeCurrent())
        return eResultInvalidCall;
    if (mTextures[slot].Get() == texture)
        return eResultOk;
    mTextures[slot] = GfxRef<GfxTexture>::Share(texture);
    glActiveTexture(GL_TEXTURE0 + uint32_t(slot));
    glBindTexture(GL_TEXTURE_2D, texture ? static_cast<GLTexture*>(texture)->GetGLTexture() : 0);
    ++mStats.mStateChanges;
    return eResultOk;
}

// ---- draws ----

bool GLDevice::CheckVertexInput(uint64_t first, uint64_t count) const
{
    GfxStreamExtent extents[kGfxMaxStreams];
    for (uint32_t i = 0; i < kGfxMaxStreams; ++i)
        if (const Stream& s = mStreams[i]; s.mBuffer)
            extents[i] = {static_cast<GLVertexBuffer*>(s.mBuffer.Get())->Memory().Desc().mSize, s.mOffset, s.mStride};
    auto* declaration = static_cast<GLVertexDeclaration*>(mDeclaration.Get());
    return GfxStreamsHoldVertices(declaration ? &declaration->Elements() : nullptr, mVertexFormat, extents, first,
                                  count);
}

void GLDevice::SetupAttributes(const std::vector<GfxVertexElement>& elements, uint32_t userBuffer, uint32_t userStride,
                               int64_t baseVertex)
{
    struct TypeInfo {
        GLint mSize;
        GLenum mType;
        GLboolean mNormalized;
    };
    static constexpr TypeInfo kTypes[eDeclTypeCount] = {
        {1, GL_FLOAT, GL_FALSE},
        {2, GL_FLOAT, GL_FALSE},
        {3, GL_FLOAT, GL_FALSE},
        {4, GL_FLOAT, GL_FALSE},
        {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE},
        {4, GL_UNSIGNED_BYTE, GL_FALSE},
        {2, GL_SHORT, GL_FALSE},
        {4, GL_SHORT, GL_FALSE},
        {4, GL_UNSIGNED_BYTE, GL_TRUE},
        {2, GL_SHORT, GL_TRUE},
        {4, GL_SHORT, GL_TRUE},
        {2, GL_UNSIGNED_SHORT, GL_TRUE},
        {4, GL_UNSIGNED_SHORT, GL_TRUE},
    };
    uint32_t used = 0;
    for (const GfxVertexElement& e : elements) {
        int location = GLAttributeLocation(e.mUsage, e.mUsageIndex);
        if (location < 0)
            continue;
        GLuint buffer = userBuffer;
        uint64_t stride = userStride, offset = e.mOffset;
        if (!userBuffer) {
            const Stream& s = mStreams[e.mStream];
            buffer = static_cast<GLVertexBuffer*>(s.mBuffer.Get())->Memory().GetGLBuffer();
            stride = s.mStride;
            offset += s.mOffset + uint64_t(baseVertex) * stride;
        }
        const TypeInfo& type = kTypes[e.mType];
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexAttribPointer(GLuint(location), type.mSize, type.mType, type.mNormalized, GLsizei(stride),
                              reinterpret_cast<const void*>(uintptr_t(offset)));
        glEnableVertexAttribArray(GLuint(location));
        used |= 1u << location;
    }
    for (GLuint location = 0; location < 16; ++location)
        if (!(used & (1u << location)))
            glDisableVertexAttribArray(location);
    // A vertex colour no stream feeds reads as opaque white, as the default
    // diffuse of the fixed pipeline does, not GL's (0, 0, 0, 1).
    const int colour = GLAttributeLocation(eDeclUsageColor, 0);
    if (!(used & (1u << colour)))
        glVertexAttrib4f(GLuint(colour), 1.0f, 1.0f, 1.0f, 1.0f);
}

bool GLDevice::UseProgram()
{
    uint32_t vertexSerial =
        mVertexShader ? static_cast<GLShader*>(mVertexShader.Get())->GetSerial() : kFixedVertexSerial;
    uint32_t pixelSerial = mPixelShader ? static_cast<GLShader*>(mPixelShader.Get())->GetSerial() : kFixedPixelSerial;
    uint64_t key = uint64_t(vertexSerial) << 32 | pixelSerial;
    if (key == mCurrentProgramKey)
        return true;
    auto found = mPrograms.find(key);
    GLuint program = found != mPrograms.end() ? found->second : 0;
    if (found == mPrograms.end()) {
        program = glCreateProgram();
        glAttachShader(program,
                       mVertexShader ? static_cast<GLShader*>(mVertexShader.Get())->GetGLShader() : mFixedVertexShader);
        glAttachShader(program,
                       mPixelShader ? static_cast<GLShader*>(mPixelShader.Get())->GetGLShader() : mFixedPixelShader);
        glLinkProgram(program);
        ++mStats.mProgramLinks;
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
            size_t length = std::strlen(log);
            while (length > 0 && (log[length - 1] == '\n' || log[length - 1] == ' '))
                log[--length] = '\0';
            ConsolePrintf(0, "Render", "A shader pair does not link: %s\n", log);
            glDeleteProgram(program);
            program = 0;
        } else {
            const std::pair<const char*, GLuint> blocks[] = {
                {"VertexConstants", GLShaderSource::kVertexConstantsBinding},
                {"PixelConstants", GLShaderSource::kPixelConstantsBinding},
                {"VelmoraDevice", GLShaderSource::kDeviceBinding}};
            for (const auto& [name, binding] : blocks) {
                GLuint index = glGetUniformBlockIndex(program, name);
                if (index != GL_INVALID_INDEX)
                    glUniformBlockBinding(program, index, binding);
            }
            glUseProgram(program);
            for (uint32_t slot = 0; slot < kSamplerSlots; ++slot) {
                uint32_t stage = slot < kGfxSamplerStages ? slot : kGfxVertexSampler0 + slot - kGfxSamplerStages;
                std::string name = "s" + std::to_string(stage);
                GLint location = glGetUniformLocation(program, name.c_str());
                if (location >= 0)
                    glUniform1i(location, GLint(slot));
            }
        }
        mPrograms[key] = program;
    }
    if (!program)
        return false;
    glUseProgram(program);
    mCurrentProgramKey = key;
    return true;
}

void GLDevice::UploadDeviceBlock()
{
    DeviceBlock block = {};
    // Half a pixel right and down puts pixel centres on whole coordinates.
    // GL's fill rule leaves out the edge the engine's includes where an edge
    // runs exactly through row centres (the top one, once rows run downwards):
    // the image is lifted by one step of the rasterizer's grid (1/256 pixel)
    // so that such edges fall the engine's way.
    block.mPixelOffset[0] = mViewport.mWidth ? 1.0f / float(mViewport.mWidth) : 0.0f;
    block.mPixelOffset[1] = mViewport.mHeight ? -(1.0f - 1.0f / 128.0f) / float(mViewport.mHeight) : 0.0f;
    block.mAlphaTest[0] = float(mRenderStates[eRenderAlphaFunc]);
    block.mAlphaTest[1] = float(mRenderStates[eRenderAlphaRef]);
    block.mAlphaTest[2] = mRenderStates[eRenderAlphaTestEnable] ? 1.0f : 0.0f;
    block.mFogState[0] = mRenderStates[eRenderFogEnable] ? 1.0f : 0.0f;
    ColorToFloats(mRenderStates[eRenderFogColor], block.mFogColor);
    float worldView[16];
    Multiply(mTransforms[eTransformWorld], mTransforms[eTransformView], worldView);
    Multiply(worldView, mTransforms[eTransformProjection], block.mWorldViewProj);
    for (uint32_t stage = 0; stage < kFixedStages; ++stage) {
        const uint32_t* st = mStageStates[stage];
        float* ops = block.mStages[stage * 2];
        float* alpha = block.mStages[stage * 2 + 1];
        ops[0] = float(st[eStageColorOp]);
        ops[1] = float(st[eStageColorArg1]);
        ops[2] = float(st[eStageColorArg2]);
        ops[3] = float(st[eStageAlphaOp]);
        alpha[0] = float(st[eStageAlphaArg1]);
        alpha[1] = float(st[eStageAlphaArg2]);
        alpha[2] = (mFixedInputs & (1u << stage)) ? 1.0f : 0.0f;
    }
    block.mFixedFlags[0] = (mFixedInputs & kFixedColourInput) ? 1.0f : 0.0f;
    glBindBuffer(GL_UNIFORM_BUFFER, mDeviceBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(block), &block);
    mStats.mUniformBytes += sizeof(block);
    mbDeviceBlockDirty = false;
}

bool GLDevice::PrepareDraw(uint64_t firstVertex, uint64_t /*vertexCount*/, const uint8_t* userVertices,
                           uint32_t userStride)
{
    BindDrawFramebuffer();
    if (mbRenderStatesDirty)
        ApplyRenderStates();
    for (uint32_t slot = 0; mSamplerDirty != 0 && slot < kSamplerSlots; ++slot)
        if (mSamplerDirty & (1u << slot)) {
            ApplySampler(slot);
            mSamplerDirty &= ~(1u << slot);
        }
    if (!UseProgram())
        return false;
    for (ConstantFile* file : {&mVertexConstants, &mPixelConstants}) {
        if (file->mDirtyFirst >= file->mDirtyEnd)
            continue;
        glBindBuffer(GL_UNIFORM_BUFFER, file->mBuffer);
        GLsizeiptr bytes = GLsizeiptr(file->mDirtyEnd - file->mDirtyFirst) * 16;
        glBufferSubData(GL_UNIFORM_BUFFER, GLintptr(file->mDirtyFirst) * 16, bytes,
                        file->mRegisters[file->mDirtyFirst]);
        mStats.mUniformBytes += uint64_t(bytes);
        file->mDirtyFirst = UINT32_MAX;
        file->mDirtyEnd = 0;
    }
    // What the fixed-function stages read: their textures, a vertex colour.
    bool colour = (mVertexFormat & eVertexFormatDiffuse) != 0;
    if (mDeclaration)
        for (const GfxVertexElement& e : static_cast<GLVertexDeclaration*>(mDeclaration.Get())->Elements())
            colour |= e.mUsage == eDeclUsageColor && e.mUsageIndex == 0;
    uint32_t inputs = colour ? kFixedColourInput : 0u;
    for (uint32_t stage = 0; stage < kFixedStages; ++stage)
        inputs |= mTextures[stage] ? 1u << stage : 0u;
    if (inputs != mFixedInputs) {
        mFixedInputs = inputs;
        mbDeviceBlockDirty = true;
    }
    if (mbDeviceBlockDirty)
        UploadDeviceBlock();
    const std::vector<GfxVertexElement> formatElements =
        mDeclaration ? std::vector<GfxVertexElement>() : ElementsOfFormat(mVertexFormat);
    const std::vector<GfxVertexElement>& elements =
        mDeclaration ? static_cast<GLVertexDeclaration*>(mDeclaration.Get())->Elements() : formatElements;
    (void)userVertices;
    SetupAttributes(elements, userVertices ? mUserBuffer : 0, userStride, int64_t(firstVertex));
    return true;
}

GfxResult GLDevice::DrawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    uint32_t vertices = GfxVerticesForPrimitives(type, primitiveCount);
    if (!mbInScene || !GfxIsValidPrimitiveType(type) || !CheckVertexInput(startVertex, vertices) || !MakeCurrent())
        return eResultInvalidCall;
    if (primitiveCount == 0)
        return eResultOk;
    if (!PrepareDraw(0, vertices, nullptr, 0))
        return eResultInvalidCall;
    glDrawArrays(PrimitiveMode(type), GLint(startVertex), GLsizei(vertices));
    ++mStats.mDraws;
    return eResultOk;
}

GfxResult GLDevice::DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    uint32_t indexCount = GfxVerticesForPrimitives(type, primitiveCount);
    auto* indices = static_cast<GLIndexBuffer*>(mIndices.Get());
    if (!mbInScene || !GfxIsValidPrimitiveType(type) || !indices || int64_t(baseVertex) + minIndex < 0 ||
        !MakeCurrent())
        return eResultInvalidCall;
    const GfxBufferDesc& desc = indices->Memory().Desc();
    uint32_t size = desc.mFormat == eFormatIndex32 ? 4 : 2;
    if ((uint64_t(startIndex) + indexCount) * size > desc.mSize)
        return eResultInvalidCall;
    // Indices outside the range the caller named would read past the streams.
    if (!GfxIndicesInRange(indices->Memory().Bytes() + size_t(startIndex) * size, size, indexCount, minIndex,
                           vertexCount) ||
        !CheckVertexInput(uint64_t(int64_t(baseVertex) + minIndex), vertexCount))
        return eResultInvalidCall;
    if (primitiveCount == 0)
        return eResultOk;
    if (!PrepareDraw(0, vertexCount, nullptr, 0))
        return eResultInvalidCall;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->Memory().GetGLBuffer());
    glDrawElementsBaseVertex(PrimitiveMode(type), GLsizei(indexCount), size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(startIndex) * size), baseVertex);
    ++mStats.mDraws;
    return eResultOk;
}

GfxResult GLDevice::DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride)
{
    uint32_t formatSize = GfxVertexFormatSize(mVertexFormat);
    bool valid = mbInScene && GfxIsValidPrimitiveType(type) && vertices != nullptr && stride != 0 &&
                 (mDeclaration || (formatSize != 0 && stride >= formatSize));
    mStreams[0] = Stream();
    if (!valid || !MakeCurrent())
        return eResultInvalidCall;
    uint32_t count = GfxVerticesForPrimitives(type, primitiveCount);
    if (count == 0)
        return eResultOk;
    glBindBuffer(GL_ARRAY_BUFFER, mUserBuffer);
    // A fresh store per draw: the previous draw may still read the old one.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uint64_t(count) * stride), vertices, GL_STREAM_DRAW);
    if (!PrepareDraw(0, count, static_cast<const uint8_t*>(vertices), stride))
        return eResultInvalidCall;
    glDrawArrays(PrimitiveMode(type), 0, GLsizei(count));
    ++mStats.mDraws;
    return eResultOk;
}
