#include "Platform/gfx/recording/RecordingDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/recording/RecordingResources.h"
#include "Platform/image/FormatHelpers.h"

namespace {

const char* PoolName(GfxPool pool)
{
    switch (pool) {
    case ePoolDefault: return "Default";
    case ePoolManaged: return "Managed";
    case ePoolSystemMem: return "SystemMem";
    }
    return "?";
}

// Four-character codes as their text, other formats as their number.
std::string FormatText(SurfaceFormat format)
{
    uint32_t code = uint32_t(format);
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char c = char((code >> (8 * i)) & 0xFF);
        if (c < '0' || c > 'Z')
            return std::to_string(code);
        text += c;
    }
    return text;
}

std::string RectText(const GfxRect& rect)
{
    return std::to_string(rect.mLeft) + " " + std::to_string(rect.mTop) + " " + std::to_string(rect.mRight) + " " +
           std::to_string(rect.mBottom);
}

std::string ClearFlagsText(uint32_t flags)
{
    std::string text;
    auto add = [&](uint32_t bit, const char* name) {
        if (flags & bit) {
            if (!text.empty())
                text += '|';
            text += name;
        }
    };
    add(eClearTarget, "Target");
    add(eClearZBuffer, "ZBuffer");
    add(eClearStencil, "Stencil");
    return text.empty() ? "0" : text;
}

bool IsColorFormat32(SurfaceFormat format)
{
    return format == eFormatA8R8G8B8 || format == eFormatX8R8G8B8;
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

} // namespace

// ---- creation and scripting ----

RecordingDevice::RecordingDevice(const RecordingAdapter& adapter, uint32_t createFlags)
    : mAdapter(adapter), mCreateFlags(createFlags),
      mbSoftwareVertexProcessing((createFlags & eCreateSoftwareVertexProcessing) != 0)
{
}

RecordingDevice::~RecordingDevice()
{
    ReleaseBoundObjects();
    mBackBuffer.Reset();
    mAutoDepth.Reset();
    // What callers still hold outlives the device and answers nothing.
    while (RecordingResource* resource = mResources.GetHead()) {
        mResources.Remove(resource);
        resource->ForgetDevice();
    }
}

GfxResult RecordingDevice::Create(const RecordingAdapter& adapter, uint32_t createFlags, GfxPresentParams& params,
                                  RecordingDevice** out)
{
    if (out == nullptr)
        return eResultInvalidCall;
    *out = nullptr;
    auto* device = new RecordingDevice(adapter, createFlags);
    GfxResult result = device->BuildBackBuffers(params);
    if (GfxFailed(result)) {
        device->Release();
        return result;
    }
    device->mParams = params;
    device->ResetState();
    *out = device;
    return eResultOk;
}

GfxRef<RecordingDevice> RecordingDevice::Create(uint32_t backBufferWidth, uint32_t backBufferHeight)
{
    RecordingAdapter adapter;
    GfxPresentParams params;
    params.mBackBufferWidth = backBufferWidth;
    params.mBackBufferHeight = backBufferHeight;
    params.mBackBufferFormat = eFormatA8R8G8B8;
    params.mbEnableAutoDepthStencil = true;
    params.mAutoDepthStencilFormat = eFormatD24S8;
    RecordingDevice* device = nullptr;
    Create(adapter, eCreateMixedVertexProcessing, params, &device);
    return GfxRef<RecordingDevice>::Adopt(device);
}

void RecordingDevice::FailAllocations(uint32_t nth, GfxResult result, uint32_t count)
{
    if (nth == 0 || count == 0)
        return;
    mFailures.push_back({mAllocations + nth, mAllocations + nth + count - 1, result});
}

void RecordingDevice::LoseDeviceAtPresent(uint32_t nth)
{
    mLoseAtPresent = nth == 0 ? 0 : mPresentCalls + nth;
}

void RecordingDevice::LoseDevice()
{
    mbLost = true;
    mLostPollsLeft = mLostPolls;
}

void RecordingDevice::SetOcclusionResult(uint32_t samples, uint32_t notReadyPolls)
{
    mOcclusionSamples = samples;
    mOcclusionPolls = notReadyPolls;
}

bool RecordingDevice::FitsCaps(uint32_t width, uint32_t height) const
{
    return width > 0 && height > 0 && width <= mAdapter.mCaps.mMaxTextureWidth &&
           height <= mAdapter.mCaps.mMaxTextureHeight;
}

GfxResult RecordingDevice::Admit(bool valid)
{
    return valid ? NextAllocation() : eResultInvalidCall;
}

std::string RecordingDevice::CreatedName(const RecordingResource* made, const char* call)
{
    return made ? made->GetLabel() + " = " + call : std::string(call);
}

GfxResult RecordingDevice::NextAllocation()
{
    ++mAllocations;
    for (const ScriptedFailure& failure : mFailures)
        if (mAllocations >= failure.mFirst && mAllocations <= failure.mLast)
            return failure.mResult;
    return eResultOk;
}

GfxResult RecordingDevice::BuildBackBuffers(GfxPresentParams& params)
{
    if (params.mBackBufferFormat == eFormatUnknown)
        params.mBackBufferFormat = mAdapter.mDisplayMode.mFormat;
    GfxFormatLayout layout;
    uint32_t type = params.mMultiSampleType;
    bool multisampleOk = type <= 16 && params.mMultiSampleQuality < mAdapter.mMultisampleLevels[type];
    if (params.mBackBufferWidth == 0 || params.mBackBufferHeight == 0 ||
        params.mBackBufferWidth > mAdapter.mCaps.mMaxTextureWidth ||
        params.mBackBufferHeight > mAdapter.mCaps.mMaxTextureHeight ||
        !GetGfxFormatLayout(params.mBackBufferFormat, layout) || IsGfxDepthFormat(params.mBackBufferFormat) ||
        !multisampleOk || (params.mbEnableAutoDepthStencil && !IsGfxDepthFormat(params.mAutoDepthStencilFormat)))
        return eResultInvalidCall;

    GfxSurfaceDesc desc;
    desc.mFormat = params.mBackBufferFormat;
    desc.mUsage = eUsageRenderTarget;
    desc.mPool = ePoolDefault;
    desc.mMultiSampleType = params.mMultiSampleType;
    desc.mMultiSampleQuality = params.mMultiSampleQuality;
    desc.mWidth = params.mBackBufferWidth;
    desc.mHeight = params.mBackBufferHeight;
    auto* backBuffer = new RecordingSurface(this, "BackBuffer", desc, mAdapter.mPitchAlignment);
    backBuffer->SetImplicit();
    mBackBuffer = GfxRef<GfxSurface>::Adopt(backBuffer);

    mAutoDepth.Reset();
    if (params.mbEnableAutoDepthStencil) {
        desc.mFormat = params.mAutoDepthStencilFormat;
        desc.mUsage = eUsageDepthStencil;
        auto* depth = new RecordingSurface(this, "AutoDepth", desc, mAdapter.mPitchAlignment);
        depth->SetImplicit();
        mAutoDepth = GfxRef<GfxSurface>::Adopt(depth);
    }
    return eResultOk;
}

void RecordingDevice::ResetState()
{
    ResetBoundState(mBackBuffer, mAutoDepth, mParams.mBackBufferWidth, mParams.mBackBufferHeight);
    std::memset(mVertexConstants, 0, sizeof(mVertexConstants));
    std::memset(mPixelConstants, 0, sizeof(mPixelConstants));
    mbInScene = false;
}

RecordingSurface* RecordingDevice::CurrentTarget() const
{
    return static_cast<RecordingSurface*>(mRenderTargets[0].Get());
}

// ---- what the device holds ----

uint32_t RecordingDevice::GetRenderStateValue(GfxRenderState state) const
{
    return state < eRenderStateCount ? mRenderStates[state] : 0;
}

uint32_t RecordingDevice::GetSamplerStateValue(uint32_t stage, GfxSamplerState state) const
{
    int slot = SamplerSlot(stage);
    return slot >= 0 && state < eSamplerStateCount ? mSamplerStates[slot][state] : 0;
}

uint32_t RecordingDevice::GetTextureStageValue(uint32_t stage, GfxTextureStageState state) const
{
    return stage < kGfxSamplerStages && state < eStageStateCount ? mStageStates[stage][state] : 0;
}

const float* RecordingDevice::GetTransform(GfxTransformState state) const
{
    return state < eTransformStateCount ? mTransforms[state] : nullptr;
}

const float* RecordingDevice::GetVertexConstant(uint32_t reg) const
{
    return reg < kGfxShaderConstantRegisters ? mVertexConstants[reg] : nullptr;
}

const float* RecordingDevice::GetPixelConstant(uint32_t reg) const
{
    return reg < kGfxShaderConstantRegisters ? mPixelConstants[reg] : nullptr;
}

GfxTexture* RecordingDevice::GetBoundTexture(uint32_t stage) const
{
    int slot = SamplerSlot(stage);
    return slot >= 0 ? mTextures[slot].Get() : nullptr;
}

uint32_t RecordingDevice::GetLiveResourceCount() const
{
    uint32_t count = 0;
    for (RecordingResource* r = mResources.GetHead(); r; r = LinkedList<RecordingResource, 0>::Next(r))
        count += !r->IsImplicit();
    return count;
}

uint32_t RecordingDevice::GetLiveDefaultPoolCount() const
{
    uint32_t count = 0;
    for (RecordingResource* r = mResources.GetHead(); r; r = LinkedList<RecordingResource, 0>::Next(r))
        count += !r->IsImplicit() && r->GetPool() == ePoolDefault;
    return count;
}

std::string RecordingDevice::LabelOf(GfxResource* resource)
{
    if (resource == nullptr)
        return "null";
    auto* recording = dynamic_cast<RecordingResource*>(resource);
    return recording ? recording->GetLabel() : "foreign";
}

// ---- loss, reset, present ----

GfxResult RecordingDevice::TestCooperativeLevel()
{
    GfxResult result = eResultOk;
    if (mbLost) {
        if (mLostPollsLeft > 0) {
            --mLostPollsLeft;
            result = eResultDeviceLost;
        } else {
            result = eResultDeviceNotReset;
        }
    }
    if (Tracing())
        mTrace.Add(eCallPresent, RecordedCallText("TestCooperativeLevel").Finish(result));
    return result;
}

GfxResult RecordingDevice::Reset(GfxPresentParams& params)
{
    GfxResult result = eResultOk;
    if (mbInScene) {
        result = eResultInvalidCall;
    } else if (mbLost && mLostPollsLeft > 0) {
        result = eResultDeviceLost;
    } else {
        // The device's own references go first; whatever the caller still
        // holds in the default pool blocks the reset and leaves it to be retried.
        ReleaseBoundObjects();
        if (GetLiveDefaultPoolCount() > 0 || HeldByCaller(mBackBuffer.Get()) || HeldByCaller(mAutoDepth.Get())) {
            result = eResultInvalidCall;
        } else {
            GfxPresentParams wanted = params;
            result = BuildBackBuffers(wanted);
            if (GfxSucceeded(result)) {
                params = wanted;
                mParams = wanted;
            }
        }
        if (GfxSucceeded(result)) {
            mbLost = false;
            ++mResetCount;
        } else {
            LoseDevice();
            mLostPollsLeft = 0;
        }
        ResetState();
    }
    if (Tracing())
        mTrace.Add(eCallReset, RecordedCallText("Reset")
                                   .Arg(params.mBackBufferWidth)
                                   .Arg(params.mBackBufferHeight)
                                   .Arg(FormatText(params.mBackBufferFormat))
                                   .Arg(params.mbWindowed ? "windowed" : "fullscreen")
                                   .Finish(result));
    return result;
}

void RecordingDevice::CopyPresentedImage()
{
    auto* back = static_cast<RecordingSurface*>(mBackBuffer.Get());
    if (!back || !IsColorFormat32(back->Desc().mFormat))
        return;
    mFrontWidth = back->Desc().mWidth;
    mFrontHeight = back->Desc().mHeight;
    mFrontImage.resize(size_t(mFrontWidth) * mFrontHeight * 4);
    for (uint32_t y = 0; y < mFrontHeight; ++y)
        std::memcpy(&mFrontImage[size_t(y) * mFrontWidth * 4], back->GetBits() + size_t(y) * back->GetPitch(),
                    size_t(mFrontWidth) * 4);
}

GfxResult RecordingDevice::Present(void* /*window*/)
{
    ++mPresentCalls;
    GfxResult result = eResultOk;
    if (mbLost) {
        result = eResultDeviceLost;
    } else if (mPresentCalls == mLoseAtPresent) {
        LoseDevice();
        result = eResultDeviceLost;
    } else {
        CopyPresentedImage();
        ++mPresentCount;
    }
    if (Tracing())
        mTrace.Add(eCallPresent, RecordedCallText("Present").Finish(result));
    return result;
}

GfxResult RecordingDevice::GetPresentParameters(GfxPresentParams& out)
{
    out = mParams;
    return eResultOk;
}

GfxResult RecordingDevice::GetDeviceCaps(GfxCaps& out)
{
    out = mAdapter.mCaps;
    return eResultOk;
}

GfxResult RecordingDevice::SetSoftwareVertexProcessing(bool software)
{
    bool mixed = (mCreateFlags & eCreateMixedVertexProcessing) != 0;
    bool softwareOnly = (mCreateFlags & eCreateSoftwareVertexProcessing) != 0;
    bool allowed = mixed || software == softwareOnly;
    GfxResult result = allowed ? eResultOk : eResultInvalidCall;
    if (allowed)
        mbSoftwareVertexProcessing = software;
    if (Tracing())
        mTrace.Add(eCallScene, RecordedCallText("SetSoftwareVertexProcessing").Arg(int32_t(software)).Finish(result));
    return result;
}

GfxResult RecordingDevice::EvictManagedResources()
{
    if (Tracing())
        mTrace.Add(eCallScene, RecordedCallText("EvictManagedResources").Finish());
    return eResultOk;
}

GfxResult RecordingDevice::BeginScene()
{
    GfxResult result = mbInScene ? eResultInvalidCall : eResultOk;
    mbInScene = true;
    if (Tracing())
        mTrace.Add(eCallScene, RecordedCallText("BeginScene").Finish(result));
    return result;
}

GfxResult RecordingDevice::EndScene()
{
    GfxResult result = mbInScene ? eResultOk : eResultInvalidCall;
    mbInScene = false;
    if (Tracing())
        mTrace.Add(eCallScene, RecordedCallText("EndScene").Finish(result));
    return result;
}

// ---- resources ----

GfxResult RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                         SurfaceFormat format, GfxPool pool, GfxTexture** out)
{
    uint32_t fullChain = width > 0 && height > 0 ? GetFullMipLevelCount(width, height) : 0;
    bool renderTarget = (usage & eUsageRenderTarget) != 0;
    GfxResult result =
        Admit(out != nullptr && FitsCaps(width, height) && levels <= fullChain &&
              (usage & ~uint32_t(eUsageRenderTarget | eUsageDynamic)) == 0 && (!renderTarget || pool == ePoolDefault) &&
              !(IsBlockCompressed(format) && (width % 4 != 0 || height % 4 != 0)) &&
              GfxSucceeded(mAdapter.CheckFormat(usage, eResourceTexture, format)));
    RecordingTexture* texture = nullptr;
    if (GfxSucceeded(result))
        texture = new RecordingTexture(this, width, height, levels == 0 ? fullChain : levels, usage, format, pool,
                                       mAdapter.mPitchAlignment);
    if (out)
        *out = texture;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(texture, "CreateTexture"))
                                    .Arg(width)
                                    .Arg(height)
                                    .Arg(levels)
                                    .Arg(usage)
                                    .Arg(FormatText(format))
                                    .Arg(PoolName(pool))
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, GfxPool pool, GfxVertexBuffer** out)
{
    constexpr uint32_t known = eUsageWriteOnly | eUsageDynamic | eUsageSoftwareProcessing;
    GfxResult result = Admit(
        !(out == nullptr || bytes == 0 || (usage & ~known) != 0 || ((usage & eUsageDynamic) && pool != ePoolDefault)));
    RecordingVertexBuffer* buffer = nullptr;
    if (GfxSucceeded(result)) {
        GfxBufferDesc desc;
        desc.mUsage = usage;
        desc.mPool = pool;
        desc.mSize = bytes;
        buffer = new RecordingVertexBuffer(this, "VertexBuffer", desc);
    }
    if (out)
        *out = buffer;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(buffer, "CreateVertexBuffer"))
                                    .Arg(bytes)
                                    .Arg(usage)
                                    .Arg(PoolName(pool))
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, SurfaceFormat format, GfxPool pool,
                                             GfxIndexBuffer** out)
{
    constexpr uint32_t known = eUsageWriteOnly | eUsageDynamic | eUsageSoftwareProcessing;
    GfxResult result = Admit(!(out == nullptr || bytes == 0 || (usage & ~known) != 0 ||
                               ((usage & eUsageDynamic) && pool != ePoolDefault) ||
                               (format != eFormatIndex16 && format != eFormatIndex32)));
    RecordingIndexBuffer* buffer = nullptr;
    if (GfxSucceeded(result)) {
        GfxBufferDesc desc;
        desc.mFormat = format;
        desc.mType = eResourceIndexBuffer;
        desc.mUsage = usage;
        desc.mPool = pool;
        desc.mSize = bytes;
        buffer = new RecordingIndexBuffer(this, "IndexBuffer", desc);
    }
    if (out)
        *out = buffer;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(buffer, "CreateIndexBuffer"))
                                    .Arg(bytes)
                                    .Arg(usage)
                                    .Arg(format == eFormatIndex32 ? "Index32" : "Index16")
                                    .Arg(PoolName(pool))
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, SurfaceFormat format,
                                                     uint32_t multiSampleType, uint32_t multiSampleQuality,
                                                     bool /*discard*/, GfxSurface** out)
{
    bool multisampleOk = multiSampleType <= 16 && multiSampleQuality < mAdapter.mMultisampleLevels[multiSampleType];
    GfxResult result = Admit(!(out == nullptr || !FitsCaps(width, height) || !multisampleOk ||
                               GfxFailed(mAdapter.CheckFormat(eUsageDepthStencil, eResourceSurface, format))));
    RecordingSurface* surface = nullptr;
    if (GfxSucceeded(result)) {
        GfxSurfaceDesc desc;
        desc.mFormat = format;
        desc.mUsage = eUsageDepthStencil;
        desc.mPool = ePoolDefault;
        desc.mMultiSampleType = multiSampleType;
        desc.mMultiSampleQuality = multiSampleQuality;
        desc.mWidth = width;
        desc.mHeight = height;
        surface = new RecordingSurface(this, "DepthStencil", desc, mAdapter.mPitchAlignment);
    }
    if (out)
        *out = surface;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(surface, "CreateDepthStencilSurface"))
                                    .Arg(width)
                                    .Arg(height)
                                    .Arg(FormatText(format))
                                    .Arg(multiSampleType)
                                    .Arg(multiSampleQuality)
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, SurfaceFormat format,
                                                       GfxPool pool, GfxSurface** out)
{
    GfxResult result = Admit(!(out == nullptr || !FitsCaps(width, height) || pool == ePoolManaged ||
                               GfxFailed(mAdapter.CheckFormat(0, eResourceSurface, format))));
    RecordingSurface* surface = nullptr;
    if (GfxSucceeded(result)) {
        GfxSurfaceDesc desc;
        desc.mFormat = format;
        desc.mPool = pool;
        desc.mWidth = width;
        desc.mHeight = height;
        surface = new RecordingSurface(this, "Surface", desc, mAdapter.mPitchAlignment);
    }
    if (out)
        *out = surface;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(surface, "CreateOffscreenPlainSurface"))
                                    .Arg(width)
                                    .Arg(height)
                                    .Arg(FormatText(format))
                                    .Arg(PoolName(pool))
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out)
{
    std::vector<GfxVertexElement> list;
    GfxResult result = out != nullptr && GfxReadDeclaration(elements, list) ? eResultOk : eResultInvalidCall;
    RecordingVertexDeclaration* declaration = nullptr;
    if (GfxSucceeded(result))
        declaration = new RecordingVertexDeclaration(this, std::move(list));
    if (out)
        *out = declaration;
    if (Tracing()) {
        RecordedCallText text(declaration ? declaration->GetLabel() + " = CreateVertexDeclaration"
                                          : "CreateVertexDeclaration");
        if (declaration)
            for (const GfxVertexElement& e : declaration->Elements())
                text.Arg(std::to_string(e.mStream) + " " + std::to_string(e.mOffset) + " " + std::to_string(e.mType) +
                         " " + std::to_string(e.mUsage) + " " + std::to_string(e.mUsageIndex));
        mTrace.Add(eCallCreate, text.Finish(result));
    }
    return result;
}

GfxResult RecordingDevice::CreateShader(GfxShaderKind wanted, const GfxShaderCode& code, GfxShader** out)
{
    const char* name = wanted == eShaderVertex ? "CreateVertexShader" : "CreatePixelShader";
    GfxShaderVersion version = 0;
    GfxResult result = eResultOk;
    if (out == nullptr || !GfxAcceptsShaderCode(mAdapter.mCaps, wanted, code, version))
        result = eResultInvalidCall;
    RecordingShader* shader = nullptr;
    if (GfxSucceeded(result))
        shader = new RecordingShader(this, wanted, version, code.mLanguage);
    if (out)
        *out = shader;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(shader ? shader->GetLabel() + " = " + name : name)
                                    .Arg(code.mLanguage == eShaderGlsl ? "Glsl" : "Bytecode")
                                    .Arg(std::to_string(version >> 8) + "." + std::to_string(version & 0xFF))
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateVertexShader(const GfxShaderCode& code, GfxShader** out)
{
    return CreateShader(eShaderVertex, code, out);
}

GfxResult RecordingDevice::CreatePixelShader(const GfxShaderCode& code, GfxShader** out)
{
    return CreateShader(eShaderPixel, code, out);
}

GfxResult RecordingDevice::CreateQuery(GfxQueryType type, GfxQuery** out)
{
    GfxResult result = out != nullptr && type == eQueryOcclusion ? eResultOk : eResultInvalidCall;
    RecordingQuery* query = nullptr;
    if (GfxSucceeded(result))
        query = new RecordingQuery(this, type);
    if (out)
        *out = query;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(query, "CreateQuery")).Arg(type).Finish(result));
    return result;
}

// ---- targets ----

GfxResult RecordingDevice::GetBackBuffer(GfxSurface** out)
{
    return GfxHandOutSurface(mBackBuffer, out, eResultInvalidCall);
}

GfxResult RecordingDevice::SetRenderTarget(uint32_t index, GfxSurface* surface)
{
    auto* target = Mine<RecordingSurface>(surface);
    uint32_t targets = std::min(mAdapter.mCaps.mNumSimultaneousRTs, kMaxRenderTargets);
    GfxResult result = eResultOk;
    if (index >= targets || (surface == nullptr && index == 0) || (surface != nullptr && target == nullptr) ||
        (target && (target->Desc().mUsage & eUsageRenderTarget) == 0))
        result = eResultInvalidCall;
    if (GfxSucceeded(result)) {
        mRenderTargets[index] = GfxRef<GfxSurface>::Share(surface);
        if (index == 0) {
            mViewport = {0, 0, target->Desc().mWidth, target->Desc().mHeight, 0.0f, 1.0f};
            mScissor = {0, 0, int32_t(target->Desc().mWidth), int32_t(target->Desc().mHeight)};
        }
    }
    if (Tracing())
        mTrace.Add(eCallTarget, RecordedCallText("SetRenderTarget").Arg(index).Arg(LabelOf(surface)).Finish(result));
    return result;
}

GfxResult RecordingDevice::GetRenderTarget(uint32_t index, GfxSurface** out)
{
    if (index >= kMaxRenderTargets) {
        if (out != nullptr)
            *out = nullptr;
        return eResultInvalidCall;
    }
    return GfxHandOutSurface(mRenderTargets[index], out, eResultNotAvailable);
}

GfxResult RecordingDevice::SetDepthStencilSurface(GfxSurface* surface)
{
    auto* depth = Mine<RecordingSurface>(surface);
    GfxResult result = eResultOk;
    if (surface != nullptr && (depth == nullptr || (depth->Desc().mUsage & eUsageDepthStencil) == 0))
        result = eResultInvalidCall;
    else
        mDepthStencil = GfxRef<GfxSurface>::Share(surface);
    if (Tracing())
        mTrace.Add(eCallTarget, RecordedCallText("SetDepthStencilSurface").Arg(LabelOf(surface)).Finish(result));
    return result;
}

GfxResult RecordingDevice::GetDepthStencilSurface(GfxSurface** out)
{
    return GfxHandOutSurface(mDepthStencil, out, eResultNotAvailable);
}

GfxResult RecordingDevice::StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target,
                                       const GfxRect* targetRect, uint32_t filter)
{
    auto* from = Mine<RecordingSurface>(source);
    auto* to = Mine<RecordingSurface>(target);
    GfxRect src, dst;
    GfxResult result = eResultOk;
    if (!from || !to || from == to || from->Desc().mFormat != to->Desc().mFormat ||
        ((from->Desc().mUsage | to->Desc().mUsage) & eUsageDepthStencil) != 0 ||
        (to->Desc().mUsage & eUsageRenderTarget) == 0 || filter > eFilterLinear ||
        !from->ResolveRect(sourceRect, src) || !to->ResolveRect(targetRect, dst))
        result = eResultInvalidCall;
    int32_t srcW = src.mRight - src.mLeft, srcH = src.mBottom - src.mTop;
    int32_t dstW = dst.mRight - dst.mLeft, dstH = dst.mBottom - dst.mTop;
    const GfxFormatLayout& layout = from ? from->Layout() : GfxFormatLayout();
    if (GfxSucceeded(result) && (layout.mBlockWidth != 1 || layout.mBlockHeight != 1) && (srcW != dstW || srcH != dstH))
        result = eResultInvalidCall;
    if (GfxSucceeded(result) && layout.mBlockBytes > 0) {
        uint32_t bytes = layout.mBlockBytes;
        if (srcW == dstW && srcH == dstH) {
            uint32_t rows = layout.RowCount(uint32_t(srcH));
            uint32_t rowBytes = layout.RowBytes(uint32_t(srcW));
            for (uint32_t row = 0; row < rows; ++row)
                std::memcpy(to->GetBits() + size_t(dst.mTop / int32_t(layout.mBlockHeight) + row) * to->GetPitch() +
                                size_t(dst.mLeft / int32_t(layout.mBlockWidth)) * bytes,
                            from->GetBits() + size_t(src.mTop / int32_t(layout.mBlockHeight) + row) * from->GetPitch() +
                                size_t(src.mLeft / int32_t(layout.mBlockWidth)) * bytes,
                            rowBytes);
        } else {
            // Nearest texel: the recording device does not filter.
            for (int32_t y = 0; y < dstH; ++y) {
                int32_t sy = src.mTop + int32_t(int64_t(y) * srcH / dstH);
                for (int32_t x = 0; x < dstW; ++x) {
                    int32_t sx = src.mLeft + int32_t(int64_t(x) * srcW / dstW);
                    std::memcpy(to->GetBits() + size_t(dst.mTop + y) * to->GetPitch() + size_t(dst.mLeft + x) * bytes,
                                from->GetBits() + size_t(sy) * from->GetPitch() + size_t(sx) * bytes, bytes);
                }
            }
        }
    }
    if (Tracing())
        mTrace.Add(eCallTarget, RecordedCallText("StretchRect")
                                    .Arg(LabelOf(source))
                                    .Arg(sourceRect ? RectText(*sourceRect) : "null")
                                    .Arg(LabelOf(target))
                                    .Arg(targetRect ? RectText(*targetRect) : "null")
                                    .Arg(filter)
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::GetFrontBufferData(GfxSurface* target)
{
    auto* to = Mine<RecordingSurface>(target);
    const GfxDisplayMode& mode = mAdapter.mDisplayMode;
    GfxResult result = eResultOk;
    if (!to || to->Desc().mPool != ePoolSystemMem || to->Desc().mFormat != eFormatA8R8G8B8 ||
        to->Desc().mWidth != mode.mWidth || to->Desc().mHeight != mode.mHeight)
        result = eResultInvalidCall;
    if (GfxSucceeded(result)) {
        for (uint32_t y = 0; y < to->Desc().mHeight; ++y) {
            uint8_t* row = to->GetBits() + size_t(y) * to->GetPitch();
            std::memset(row, 0, size_t(to->Desc().mWidth) * 4);
            if (y < mFrontHeight)
                std::memcpy(row, &mFrontImage[size_t(y) * mFrontWidth * 4],
                            size_t(std::min(mFrontWidth, to->Desc().mWidth)) * 4);
        }
    }
    if (Tracing())
        mTrace.Add(eCallTarget, RecordedCallText("GetFrontBufferData").Arg(LabelOf(target)).Finish(result));
    return result;
}

// ---- states ----

GfxResult RecordingDevice::SetRenderState(GfxRenderState state, uint32_t value)
{
    GfxResult result = GfxIsValidRenderStateValue(state, value) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        mRenderStates[state] = value;
    if (Tracing()) {
        RecordedCallText text("SetRenderState");
        text.Arg(GfxRenderStateName(state));
        if (GfxIsFloatRenderState(state))
            text.Float(std::bit_cast<float>(value));
        else if (state == eRenderFogColor)
            text.Hex(value);
        else
            text.Arg(value);
        mTrace.Add(eCallState, text.Finish(result));
    }
    return result;
}

GfxResult RecordingDevice::GetRenderState(GfxRenderState state, uint32_t& value)
{
    if (state >= eRenderStateCount)
        return eResultInvalidCall;
    value = mRenderStates[state];
    return eResultOk;
}

GfxResult RecordingDevice::SetSamplerState(uint32_t stage, GfxSamplerState state, uint32_t value)
{
    int slot = SamplerSlot(stage);
    GfxResult result = slot >= 0 && GfxIsValidSamplerStateValue(state, value) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        mSamplerStates[slot][state] = value;
    if (Tracing()) {
        RecordedCallText text("SetSamplerState");
        text.Arg(stage).Arg(GfxSamplerStateName(state));
        if (state == eSamplerMipMapLodBias)
            text.Float(std::bit_cast<float>(value));
        else if (state == eSamplerBorderColor)
            text.Hex(value);
        else
            text.Arg(value);
        mTrace.Add(eCallState, text.Finish(result));
    }
    return result;
}

GfxResult RecordingDevice::SetTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value)
{
    GfxResult result =
        stage < kGfxSamplerStages && GfxIsValidTextureStageValue(state, value) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        mStageStates[stage][state] = value;
    if (Tracing())
        mTrace.Add(eCallState, RecordedCallText("SetTextureStageState")
                                   .Arg(stage)
                                   .Arg(GfxTextureStageStateName(state))
                                   .Arg(value)
                                   .Finish(result));
    return result;
}

GfxResult RecordingDevice::SetTransform(GfxTransformState state, const float* matrix)
{
    GfxResult result = state < eTransformStateCount && matrix != nullptr ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        std::memcpy(mTransforms[state], matrix, sizeof(mTransforms[state]));
    if (Tracing()) {
        RecordedCallText text("SetTransform");
        text.Arg(GfxTransformStateName(state));
        if (matrix)
            text.Floats(matrix, 16);
        mTrace.Add(eCallState, text.Finish(result));
    }
    return result;
}

// ---- viewport, scissor, clears ----

GfxResult RecordingDevice::SetViewport(const GfxViewport& viewport)
{
    RecordingSurface* target = CurrentTarget();
    bool inside = target && uint64_t(viewport.mX) + viewport.mWidth <= target->Desc().mWidth &&
                  uint64_t(viewport.mY) + viewport.mHeight <= target->Desc().mHeight;
    bool depthOk = viewport.mMinZ >= 0.0f && viewport.mMinZ <= 1.0f && viewport.mMaxZ >= 0.0f && viewport.mMaxZ <= 1.0f;
    GfxResult result = inside && depthOk ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        mViewport = viewport;
    if (Tracing())
        mTrace.Add(eCallViewport, RecordedCallText("SetViewport")
                                      .Arg(viewport.mX)
                                      .Arg(viewport.mY)
                                      .Arg(viewport.mWidth)
                                      .Arg(viewport.mHeight)
                                      .Float(viewport.mMinZ)
                                      .Float(viewport.mMaxZ)
                                      .Finish(result));
    return result;
}

GfxResult RecordingDevice::GetViewport(GfxViewport& out)
{
    out = mViewport;
    return eResultOk;
}

GfxResult RecordingDevice::SetScissorRect(const GfxRect& rect)
{
    GfxResult result = rect.mLeft >= 0 && rect.mTop >= 0 && rect.mLeft <= rect.mRight && rect.mTop <= rect.mBottom
                           ? eResultOk
                           : eResultInvalidCall;
    if (GfxSucceeded(result))
        mScissor = rect;
    if (Tracing())
        mTrace.Add(eCallViewport, RecordedCallText("SetScissorRect").Arg(RectText(rect)).Finish(result));
    return result;
}

GfxResult RecordingDevice::GetScissorRect(GfxRect& out)
{
    out = mScissor;
    return eResultOk;
}

void RecordingDevice::FillRect(RecordingSurface* surface, const GfxRect& rect, uint32_t flags, uint32_t color, float z,
                               uint32_t stencil)
{
    SurfaceFormat format = surface->Desc().mFormat;
    uint32_t bytes = surface->Layout().mBlockBytes;
    for (int32_t y = rect.mTop; y < rect.mBottom; ++y) {
        uint8_t* row = surface->GetBits() + size_t(y) * surface->GetPitch();
        for (int32_t x = rect.mLeft; x < rect.mRight; ++x) {
            uint8_t* texel = row + size_t(x) * bytes;
            if (flags & eClearTarget) {
                if (IsColorFormat32(format))
                    std::memcpy(texel, &color, 4);
                continue;
            }
            if (bytes == 4) {
                uint32_t value;
                std::memcpy(&value, texel, 4);
                if (flags & eClearZBuffer)
                    value = (value & 0xFF) | uint32_t(z * float(0xFFFFFF)) << 8;
                if (flags & eClearStencil)
                    value = (value & ~0xFFu) | (stencil & 0xFF);
                std::memcpy(texel, &value, 4);
            } else if (bytes == 2 && (flags & eClearZBuffer)) {
                auto value = uint16_t(z * float(0xFFFF));
                std::memcpy(texel, &value, 2);
            }
        }
    }
}

GfxResult RecordingDevice::Clear(uint32_t rectCount, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                                 uint32_t stencil)
{
    auto* depth = static_cast<RecordingSurface*>(mDepthStencil.Get());
    uint32_t stencilBits = 0;
    if (depth)
        IsGfxDepthFormat(depth->Desc().mFormat, &stencilBits);
    GfxResult result = eResultOk;
    if (flags == 0 || (flags & ~uint32_t(eClearTarget | eClearZBuffer | eClearStencil)) != 0 ||
        (rectCount > 0 && rects == nullptr) || ((flags & (eClearZBuffer | eClearStencil)) && !depth) ||
        ((flags & eClearStencil) && stencilBits == 0) || ((flags & eClearZBuffer) && !(z >= 0.0f && z <= 1.0f)))
        result = eResultInvalidCall;
    if (GfxSucceeded(result)) {
        uint32_t count = rectCount > 0 ? rectCount : 1;
        for (uint32_t i = 0; i < count; ++i) {
            GfxRect area;
            if (!GfxClearArea(mViewport, rectCount > 0 ? &rects[i] : nullptr, area))
                continue;
            if (flags & eClearTarget) {
                for (const auto& target : mRenderTargets) {
                    auto* surface = static_cast<RecordingSurface*>(target.Get());
                    if (!surface)
                        continue;
                    GfxRect clipped = area;
                    clipped.mRight = std::min(clipped.mRight, int32_t(surface->Desc().mWidth));
                    clipped.mBottom = std::min(clipped.mBottom, int32_t(surface->Desc().mHeight));
                    FillRect(surface, clipped, eClearTarget, color, z, stencil);
                }
            }
            if (flags & (eClearZBuffer | eClearStencil)) {
                GfxRect clipped = area;
                clipped.mRight = std::min(clipped.mRight, int32_t(depth->Desc().mWidth));
                clipped.mBottom = std::min(clipped.mBottom, int32_t(depth->Desc().mHeight));
                FillRect(depth, clipped, flags & (eClearZBuffer | eClearStencil), color, z, stencil);
            }
        }
    }
    if (Tracing()) {
        RecordedCallText text("Clear");
        text.Arg(rectCount);
        if (rectCount == 0 || rects == nullptr)
            text.Arg("null");
        else
            for (uint32_t i = 0; i < rectCount; ++i)
                text.Arg(RectText(rects[i]));
        mTrace.Add(eCallClear, text.Arg(ClearFlagsText(flags)).Hex(color).Float(z).Arg(stencil).Finish(result));
    }
    return result;
}

// ---- shaders and constants ----

GfxResult RecordingDevice::BindShader(GfxShaderKind wanted, GfxShader* shader, GfxRef<GfxShader>& slot)
{
    auto* mine = Mine<RecordingShader>(shader);
    GfxResult result = shader == nullptr || (mine && mine->GetKind() == wanted) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        slot = GfxRef<GfxShader>::Share(shader);
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText(wanted == eShaderVertex ? "SetVertexShader" : "SetPixelShader")
                                     .Arg(LabelOf(shader))
                                     .Finish(result));
    return result;
}

GfxResult RecordingDevice::SetVertexShader(GfxShader* shader)
{
    return BindShader(eShaderVertex, shader, mVertexShader);
}

GfxResult RecordingDevice::SetPixelShader(GfxShader* shader)
{
    return BindShader(eShaderPixel, shader, mPixelShader);
}

GfxResult RecordingDevice::UploadConstants(const char* name, float (*file)[4], uint32_t start, const float* data,
                                           uint32_t count)
{
    GfxResult result = eResultOk;
    if ((data == nullptr && count > 0) || uint64_t(start) + count > kGfxShaderConstantRegisters)
        result = eResultInvalidCall;
    else if (count > 0)
        std::memcpy(file[start], data, size_t(count) * 4 * sizeof(float));
    if (Tracing()) {
        RecordedCallText text(name);
        text.Arg(start);
        if (GfxSucceeded(result))
            for (uint32_t i = 0; i < count; ++i)
                text.Floats(data + 4 * i, 4);
        else
            text.Arg(count);
        mTrace.Add(eCallConstants, text.Finish(result));
    }
    return result;
}

GfxResult RecordingDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return UploadConstants("SetVertexShaderConstantF", mVertexConstants, start, data, count);
}

GfxResult RecordingDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return UploadConstants("SetPixelShaderConstantF", mPixelConstants, start, data, count);
}

// ---- vertex input and textures ----

GfxResult RecordingDevice::SetVertexDeclaration(GfxVertexDeclaration* declaration)
{
    GfxResult result =
        declaration == nullptr || Mine<RecordingVertexDeclaration>(declaration) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result)) {
        mDeclaration = GfxRef<GfxVertexDeclaration>::Share(declaration);
        if (declaration)
            mVertexFormat = 0;
    }
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText("SetVertexDeclaration").Arg(LabelOf(declaration)).Finish(result));
    return result;
}

GfxResult RecordingDevice::SetFVF(uint32_t vertexFormat)
{
    GfxResult result = vertexFormat == 0 || GfxVertexFormatSize(vertexFormat) != 0 ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result)) {
        mVertexFormat = vertexFormat;
        if (vertexFormat != 0)
            mDeclaration.Reset();
    }
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText("SetFVF").Arg(vertexFormat).Finish(result));
    return result;
}

GfxResult RecordingDevice::SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    GfxResult result = eResultOk;
    if (stream >= kGfxMaxStreams || (buffer != nullptr && (!Mine<RecordingVertexBuffer>(buffer) || stride == 0)))
        result = eResultInvalidCall;
    if (GfxSucceeded(result))
        mStreams[stream] = {GfxRef<GfxVertexBuffer>::Share(buffer), offset, stride};
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText("SetStreamSource")
                                     .Arg(stream)
                                     .Arg(LabelOf(buffer))
                                     .Arg(offset)
                                     .Arg(stride)
                                     .Finish(result));
    return result;
}

GfxResult RecordingDevice::SetIndices(GfxIndexBuffer* buffer)
{
    GfxResult result = buffer == nullptr || Mine<RecordingIndexBuffer>(buffer) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        mIndices = GfxRef<GfxIndexBuffer>::Share(buffer);
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText("SetIndices").Arg(LabelOf(buffer)).Finish(result));
    return result;
}

GfxResult RecordingDevice::SetTexture(uint32_t stage, GfxTexture* texture)
{
    int slot = SamplerSlot(stage);
    GfxResult result =
        slot >= 0 && (texture == nullptr || Mine<RecordingTexture>(texture)) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        mTextures[slot] = GfxRef<GfxTexture>::Share(texture);
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText("SetTexture").Arg(stage).Arg(LabelOf(texture)).Finish(result));
    return result;
}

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
