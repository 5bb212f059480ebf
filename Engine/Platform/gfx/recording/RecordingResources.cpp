/*
 * Implements the recording device's resources in CPU memory: surfaces, textures, buffers,
 * declarations, shaders and queries. A resource made with a device joins that device's list on
 * construction and leaves it on destruction. Calls that need the device check the pointer first
 * and fail once it has been cleared. A texture owns one surface per mip level, and those surfaces
 * pass reference counting and device lookup back to it. Locks hand out pointers straight into the
 * stored bytes, with a flag that refuses a second lock until the first is undone.
 */
#include "Platform/gfx/recording/RecordingResources.h"

#include <algorithm>
#include <cstring>

#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/image/FormatHelpers.h"

// ---- RecordingResource ----

RecordingResource::RecordingResource(RecordingDevice* device, const char* kind, GfxPool pool)
    : mpDevice(device), mPool(pool)
{
    // Texture levels arrive here with a null device, so they use up no serial and never enter the
    // list; their own constructor sets their label.
    if (device) {
        // One counter serves all kinds, so "Texture#3" may be followed by "Query#4".
        mLabel = std::string(kind) + "#" + std::to_string(device->mNextSerial++);
        device->mResources.PushBack(this);
    }
}

RecordingResource::~RecordingResource()
{
    // Once ForgetDevice has run the pointer is null and the device's list must not be touched.
    if (mpDevice)
        mpDevice->mResources.Remove(this);
}

GfxDevice* RecordingResource::GetGfxDevice() const
{
    return mpDevice;
}

// ---- RecordingSurface ----

RecordingSurface::RecordingSurface(RecordingDevice* device, const char* kind, const GfxSurfaceDesc& desc,
                                   uint32_t pitchAlignment)
    : RecordingResource(device, kind, desc.mPool), mDesc(desc)
{
    Allocate(pitchAlignment);
}

RecordingSurface::RecordingSurface(RecordingTexture* container, uint32_t level, const GfxSurfaceDesc& desc,
                                   uint32_t pitchAlignment)
    : RecordingResource(nullptr, "", desc.mPool), mDesc(desc), mpContainer(container), mLevel(level)
{
    // Level 2 of "Texture#3" becomes "Texture#3.2". The container's label is already set, because
    // its base class is constructed before it makes its levels.
    mLabel = container->GetLabel() + "." + std::to_string(level);
    Allocate(pitchAlignment);
}

void RecordingSurface::Allocate(uint32_t pitchAlignment)
{
    // The device refuses formats without a layout before it makes a surface.
    if (!GetGfxFormatLayout(mDesc.mFormat, mLayout))
        mLayout = {1, 1, 0};
    // An alignment of 0 counts as 1, which keeps the division below valid.
    uint32_t alignment = std::max(pitchAlignment, 1u);
    uint32_t row = mLayout.RowBytes(mDesc.mWidth);
    // Rounds the row up to the alignment: 10 bytes at alignment 4 give (10 + 3) / 4 * 4 = 12.
    mPitch = (row + alignment - 1) / alignment * alignment;
    // Rows here are rows of blocks, not of pixels. The size is widened before the multiplication
    // so that it is not computed in 32 bits.
    mBits.assign(size_t(mPitch) * mLayout.RowCount(mDesc.mHeight), 0);
}

// A level has no separate count in use: a reference to it keeps the whole texture alive, and
// Release must go the same way to balance it.
uint32_t RecordingSurface::AddRef()
{
    return mpContainer ? mpContainer->AddRef() : GfxSurface::AddRef();
}

uint32_t RecordingSurface::Release()
{
    return mpContainer ? mpContainer->Release() : GfxSurface::Release();
}

GfxDevice* RecordingSurface::GetDevice()
{
    // A level's own mpDevice is null from the start, so only the container can tell whether the
    // device is still there.
    return mpContainer ? mpContainer->GetDevice() : mpDevice;
}

GfxResult RecordingSurface::GetDesc(GfxSurfaceDesc& out)
{
    if (!GetDevice())
        return eResultInvalidCall;
    out = mDesc;
    return eResultOk;
}

bool RecordingSurface::IsLockable() const
{
    return (mDesc.mUsage & (eUsageRenderTarget | eUsageDepthStencil)) == 0 && mDesc.mMultiSampleType == 0;
}

bool RecordingSurface::ResolveRect(const GfxRect* rect, GfxRect& out) const
{
    return GfxResolveRect(mDesc, mLayout, rect, out);
}

GfxResult RecordingSurface::LockRect(GfxLockedRect& out, const GfxRect* rect, uint32_t /*lockFlags*/)
{
    GfxRect area;
    // One lock at a time for the whole surface, even for rectangles that do not overlap. On
    // refusal `out` is left as it was.
    if (!GetDevice() || mbLocked || !IsLockable() || !ResolveRect(rect, area))
        return eResultInvalidCall;
    // Pixel coordinates become block coordinates first. With 4x4 blocks of 8 bytes and a pitch of
    // 32, left 8 and top 4 give 1 * 32 + 2 * 8 = 48.
    size_t offset = size_t(area.mTop / int32_t(mLayout.mBlockHeight)) * mPitch +
                    size_t(area.mLeft / int32_t(mLayout.mBlockWidth)) * mLayout.mBlockBytes;
    out.mPitch = int32_t(mPitch);
    out.mpBits = mBits.data() + offset;
    mbLocked = true;
    return eResultOk;
}

GfxResult RecordingSurface::UnlockRect()
{
    if (!GetDevice() || !mbLocked)
        return eResultInvalidCall;
    mbLocked = false;
    return eResultOk;
}

// ---- RecordingTexture ----

RecordingTexture::RecordingTexture(RecordingDevice* device, uint32_t width, uint32_t height, uint32_t levels,
                                   uint32_t usage, SurfaceFormat format, GfxPool pool, uint32_t pitchAlignment)
    : RecordingResource(device, "Texture", pool)
{
    for (uint32_t level = 0; level < levels; ++level) {
        GfxSurfaceDesc desc;
        desc.mFormat = format;
        desc.mType = eResourceSurface;
        desc.mUsage = usage;
        desc.mPool = pool;
        desc.mWidth = GetMipLevelSide(width, level);
        desc.mHeight = GetMipLevelSide(height, level);
        mLevels.push_back(new RecordingSurface(this, level, desc, pitchAlignment));
    }
}

RecordingTexture::~RecordingTexture()
{
    // Deleted directly, since Release on a level would be forwarded to this texture's count.
    for (RecordingSurface* level : mLevels)
        delete level;
}

GfxDevice* RecordingTexture::GetDevice()
{
    return mpDevice;
}

uint32_t RecordingTexture::GetLevelCount()
{
    return uint32_t(mLevels.size());
}

uint32_t RecordingTexture::SetLOD(uint32_t lod)
{
    uint32_t previous = mLod;
    // Only managed textures take a LOD; for others the value stays 0. It is clamped to the last
    // level, so 9 on a texture of four levels becomes 3. The caller gets the previous value either
    // way.
    if (mpDevice && mPool == ePoolManaged && !mLevels.empty())
        mLod = std::min(lod, uint32_t(mLevels.size()) - 1);
    return previous;
}

uint32_t RecordingTexture::GetLOD()
{
    return mLod;
}

GfxResult RecordingTexture::GetLevelDesc(uint32_t level, GfxSurfaceDesc& out)
{
    if (!mpDevice || level >= mLevels.size())
        return eResultInvalidCall;
    out = mLevels[level]->Desc();
    return eResultOk;
}

GfxResult RecordingTexture::GetSurfaceLevel(uint32_t level, GfxSurface** out)
{
    if (out == nullptr)
        return eResultInvalidCall;
    *out = nullptr;
    if (!mpDevice || level >= mLevels.size())
        return eResultInvalidCall;
    // This raises the texture's count, so the caller owes one Release on the surface it receives.
    mLevels[level]->AddRef();
    *out = mLevels[level];
    return eResultOk;
}

GfxResult RecordingTexture::LockRect(uint32_t level, GfxLockedRect& out, const GfxRect* rect, uint32_t lockFlags)
{
    if (!mpDevice || level >= mLevels.size())
        return eResultInvalidCall;
    return mLevels[level]->LockRect(out, rect, lockFlags);
}

GfxResult RecordingTexture::UnlockRect(uint32_t level)
{
    if (!mpDevice || level >= mLevels.size())
        return eResultInvalidCall;
    return mLevels[level]->UnlockRect();
}

// ---- buffers ----

GfxResult RecordingBufferMemory::Lock(uint32_t offset, uint32_t size, void** out, uint32_t lockFlags)
{
    if (out == nullptr)
        return eResultInvalidCall;
    *out = nullptr;
    if (!GfxCheckBufferLock(mDesc, mbLocked, offset, size, lockFlags))
        return eResultInvalidCall;
    // A discard overwrites the entire buffer, even when the lock asks for only part of it.
    bool discard = (lockFlags & eLockDiscard) != 0;
    // Discarded contents are undefined: a pattern shows a caller that reads them.
    if (discard)
        std::fill(mBytes.begin(), mBytes.end(), uint8_t(0xCD));
    mbLocked = true;
    *out = mBytes.data() + offset;
    return eResultOk;
}

GfxResult RecordingBufferMemory::Unlock()
{
    // Only the lock state is checked here; RecordingBuffer tests for the device before it calls.
    if (!mbLocked)
        return eResultInvalidCall;
    mbLocked = false;
    return eResultOk;
}

// ---- declarations, shaders, queries ----

RecordingVertexDeclaration::RecordingVertexDeclaration(RecordingDevice* device, std::vector<GfxVertexElement> elements)
    : RecordingResource(device, "Declaration", ePoolManaged), mElements(std::move(elements))
{
}

GfxDevice* RecordingVertexDeclaration::GetDevice()
{
    return mpDevice;
}

GfxResult RecordingVertexDeclaration::GetDeclaration(GfxVertexElement* out, uint32_t& count)
{
    if (!mpDevice)
        return eResultInvalidCall;
    return GfxCopyDeclaration(mElements, out, count);
}

RecordingShader::RecordingShader(RecordingDevice* device, GfxShaderKind kind, GfxShaderVersion version,
                                 GfxShaderLanguage language)
    : RecordingResource(device, kind == eShaderVertex ? "VertexShader" : "PixelShader", ePoolManaged), mKind(kind),
      mVersion(version), mLanguage(language)
{
}

GfxDevice* RecordingShader::GetDevice()
{
    return mpDevice;
}

RecordingQuery::RecordingQuery(RecordingDevice* device, GfxQueryType type)
    : RecordingResource(device, "Query", ePoolDefault), mType(type)
{
}

GfxDevice* RecordingQuery::GetDevice()
{
    return mpDevice;
}

GfxResult RecordingQuery::Issue(uint32_t issueFlags)
{
    // At least one flag is needed and unknown bits are refused. Begin and end may come together:
    // begin is handled first, so the query is left ended.
    if (!mpDevice || (issueFlags & ~uint32_t(eIssueBegin | eIssueEnd)) != 0 || issueFlags == 0)
        return eResultInvalidCall;
    if (issueFlags & eIssueBegin)
        mbEnded = false;
    // The device's scripted values are copied at this moment, so changing them later affects only
    // queries ended afterwards.
    if (issueFlags & eIssueEnd) {
        mbEnded = true;
        mPollsLeft = mpDevice->mOcclusionPolls;
        mSamples = mpDevice->mOcclusionSamples;
    }
    return eResultOk;
}

GfxResult RecordingQuery::GetData(void* data, uint32_t size, uint32_t /*getDataFlags*/)
{
    // Null data with size 0 is a valid way to poll without reading. A non-null buffer must hold at
    // least GetDataSize() bytes.
    if (!mpDevice || !mbEnded || (data != nullptr && size < GetDataSize()) || (data == nullptr && size != 0))
        return eResultInvalidCall;
    // With two scripted polls, the first two calls answer eResultFalse and the third succeeds.
    // Polls without a buffer count too, and a finished result can be read repeatedly.
    if (mPollsLeft > 0) {
        --mPollsLeft;
        return eResultFalse;
    }
    if (data)
        std::memcpy(data, &mSamples, sizeof(mSamples));
    return eResultOk;
}
