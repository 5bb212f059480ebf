/*
 * Builds and tears down the recording device, keeps its scripted failures and answers questions
 * about its state. Create constructs the device, builds the back buffers, stores the parameters
 * and then resets the state, and each step relies on the one before. Allocation failures and a
 * loss at Present are kept as positions on running call counters. The list of live resources lets
 * the destructor detach what is still held and lets the live counts be taken by walking it.
 */
#include "Platform/gfx/recording/RecordingDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/recording/RecordingDeviceText.h"
#include "Platform/gfx/recording/RecordingResources.h"
#include "Platform/image/FormatHelpers.h"

using namespace recording_device;

// ---- creation and scripting ----

RecordingDevice::RecordingDevice(const RecordingAdapter& adapter, uint32_t createFlags)
    : GfxDeviceBase(createFlags), mAdapter(adapter)
{
    // BuildBackBuffers checks sizes against these limits, so they have to be set before it runs.
    mCaps = adapter.mCaps;
}

RecordingDevice::~RecordingDevice()
{
    // Bindings and the device's own buffers are dropped before the loop, so that it deals only
    // with resources somebody else still references.
    ReleaseBoundObjects();
    mBackBuffer.Reset();
    mAutoDepth.Reset();
    // What callers still hold outlives the device and answers nothing.
    while (RecordingResource* resource = mResources.GetHead()) {
        // Unlinking the head is also what moves the loop on to the next resource.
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
    // Copied only now because BuildBackBuffers may have replaced an unknown format. ResetState
    // then reads the back buffer size from this copy.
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
    // On failure, for example with a width of 0, device stays null. On success the reference that
    // Create hands out is taken over below, not added to.
    Create(adapter, eCreateMixedVertexProcessing, params, &device);
    return GfxRef<RecordingDevice>::Adopt(device);
}

void RecordingDevice::FailAllocations(uint32_t nth, GfxResult result, uint32_t count)
{
    if (nth == 0 || count == 0)
        return;
    // Stored as absolute allocation numbers, both ends included: after 5 allocations, nth 2 with
    // count 3 covers numbers 7 to 9. Scripts add up, and a later one doesn't replace an earlier
    // one.
    mFailures.push_back({mAllocations + nth, mAllocations + nth + count - 1, result});
}

void RecordingDevice::LoseDeviceAtPresent(uint32_t nth)
{
    // Also an absolute number: after 4 Present calls, nth 1 gives 5. Passing 0 cancels a scripted
    // loss, and a new value replaces the old one.
    mLoseAtPresent = nth == 0 ? 0 : mPresentCalls + nth;
}

void RecordingDevice::LoseDevice()
{
    mbLost = true;
    // Each loss starts the countdown afresh, so SetLostPolls has to be called before the loss it
    // is meant for.
    mLostPollsLeft = mLostPolls;
}

void RecordingDevice::SetOcclusionResult(uint32_t samples, uint32_t notReadyPolls)
{
    mOcclusionSamples = samples;
    mOcclusionPolls = notReadyPolls;
}

GfxResult RecordingDevice::Admit(bool valid)
{
    // Invalid arguments are refused before the counter moves, so such calls don't use up a place
    // in a scripted range.
    return valid ? NextAllocation() : eResultInvalidCall;
}

std::string RecordingDevice::CreatedName(const RecordingResource* made, const char* call)
{
    return made ? made->GetLabel() + " = " + call : std::string(call);
}

GfxResult RecordingDevice::NextAllocation()
{
    // Counted before the comparison, so the first allocation is number 1, and failed ones count
    // too. Where ranges overlap, the one scripted first gives the result.
    ++mAllocations;
    for (const ScriptedFailure& failure : mFailures)
        if (mAllocations >= failure.mFirst && mAllocations <= failure.mLast)
            return failure.mResult;
    return eResultOk;
}

GfxResult RecordingDevice::BuildBackBuffers(GfxPresentParams& params)
{
    // Written back into the caller's parameters, so the caller sees the format that was chosen.
    if (params.mBackBufferFormat == eFormatUnknown)
        params.mBackBufferFormat = mAdapter.mDisplayMode.mFormat;
    GfxFormatLayout layout;
    uint32_t type = params.mMultiSampleType;
    // The range test comes first because it guards the index into the 17 entries. An entry of 0
    // refuses every quality; an entry of 2 allows qualities 0 and 1.
    bool multisampleOk = type <= 16 && params.mMultiSampleQuality < mAdapter.mMultisampleLevels[type];
    // Everything is checked before any surface is made, so refused parameters leave the present
    // buffers in place.
    if (params.mBackBufferWidth == 0 || params.mBackBufferHeight == 0 ||
        params.mBackBufferWidth > mCaps.mMaxTextureWidth || params.mBackBufferHeight > mCaps.mMaxTextureHeight ||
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
    // The mark keeps the surface out of the live counts. These surfaces are also made without
    // NextAllocation, so scripted failures neither hit them nor count them.
    backBuffer->SetImplicit();
    mBackBuffer = GfxRef<GfxSurface>::Adopt(backBuffer);

    // Dropped even when no new one is wanted, so that a depth buffer from earlier parameters
    // doesn't stay behind.
    mAutoDepth.Reset();
    if (params.mbEnableAutoDepthStencil) {
        // The description is reused, which gives the depth buffer the same size, pool and
        // multisampling as the back buffer.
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

const std::vector<GfxVertexElement>* RecordingDevice::BoundDeclarationElements() const
{
    auto* declaration = static_cast<RecordingVertexDeclaration*>(mDeclaration.Get());
    return declaration ? &declaration->Elements() : nullptr;
}

// An index buffer has to be bound before this is called; unlike the declaration above, there is no
// null answer.
const uint8_t* RecordingDevice::BoundIndexBytes() const
{
    return static_cast<RecordingIndexBuffer*>(mIndices.Get())->Memory().Bytes();
}

// ---- what the device holds ----

uint32_t RecordingDevice::GetRenderStateValue(GfxRenderState state) const
{
    return state < eRenderStateCount ? mRenderStates[state] : 0;
}

uint32_t RecordingDevice::GetSamplerStateValue(uint32_t stage, GfxSamplerState state) const
{
    // Sampler stages are mapped to slots, and a negative slot means the stage has none. Reads out
    // of range answer 0.
    int slot = SamplerSlot(stage);
    return slot >= 0 && state < eSamplerStateCount ? mSamplerStates[slot][state] : 0;
}

uint32_t RecordingDevice::GetTextureStageValue(uint32_t stage, GfxTextureStageState state) const
{
    return stage < kGfxSamplerStages && state < eStageStateCount ? mStageStates[stage][state] : 0;
}

const float* RecordingDevice::GetTransform(GfxTransformState state) const
{
    // Points into the live state, so later changes show through it; null when the state is out of
    // range.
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
    // The list also links the implicit buffers, which are skipped here by adding 0 for them.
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
    // A resource that isn't one of the recording classes fails the cast and is named "foreign".
    auto* recording = dynamic_cast<RecordingResource*>(resource);
    return recording ? recording->GetLabel() : "foreign";
}
