// Per-level streaming: a texture filled level by level from a DDS file
// through the file system's asynchronous requests.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/console/ConsoleBase.h"
#include "filesys/AsyncFileRequest.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/image/dds/DdsFile.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/SurfaceLoad.h"
#include "Platform/image/TextureRequirements.h"
#include "render/device/RenderDevice.h"
#include "render/textures/Z6Texture.h"

namespace {

// Runs a texture's level completion; owned by the request it is attached to.
class LevelLoadedCallback : public FunctionBase {
public:
    // Keeps a plain pointer, so the texture must outlive the request or have StopStreaming cancel
    // it first.
    explicit LevelLoadedCallback(Z6Texture* texture) : mpTexture(texture) {}
    void* GetTarget() const override { return mpTexture; }
    // Two callbacks for the same texture still count as different, because only the identity of
    // the object is compared.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription*) override
    {
        // A completion without a result is ignored, which leaves the level's record as it was.
        if (value)
            mpTexture->OnLevelLoaded(*static_cast<const AsyncFileResult*>(value));
    }

private:
    Z6Texture* mpTexture;
};

uint32_t BlockSideOf(SurfaceFormat format)
{
    return IsBlockCompressed(format) ? 4 : 1;
}

// Integer division drops the remainder after block - 1 is added: with blocks of 4, a side of 5
// gives 8 / 4 * 4 = 8, while a side of 8 gives 11 / 4 * 4 = 8 and stays as it is.
uint32_t RoundUpToBlock(uint32_t side, uint32_t block)
{
    return (side + block - 1) / block * block;
}

} // namespace

// The range test comes first so that a level beyond the tracked ones answers false instead of
// reading past mLevels.
bool Z6Texture::IsLevelLoaded(uint32_t level) const
{
    return level < kMaxTrackedLevels && mLevels[level].mState == eLevelLoaded;
}

// The streaming bounds stay empty until a streamed load sets them, so for
// textures filled whole (from files or by the engine) these find nothing to do.
bool Z6Texture::AreAllLevelsLoaded() const
{
    for (uint32_t level = mStreamFirstLevel; level < mStreamLevelCount; ++level)
        if (mLevels[level].mState != eLevelLoaded)
            return false;
    return true;
}

// Loads what is absent one level at a time, each request being finished before the next is made.
// The order runs from the largest level down, so if nothing was loaded before, UpdateLod holds the
// texture at its smallest level until the last one arrives and then opens the whole chain.
void Z6Texture::EnsureMipLevelsLoaded()
{
    if (!IsStreamed() || AreAllLevelsLoaded())
        return;
    for (uint32_t level = mStreamFirstLevel; level < mStreamLevelCount; ++level)
        LoadLevel(level);
}

// Prepares the texture for streaming but requests no level; that is left to RequestLevel and its
// callers. The DDS header is read at the file's current position, so the image may start inside a
// larger file. A header that cannot be read or accepted returns false before the current device
// texture is touched.
bool Z6Texture::BeginStreamedLoad(FileInterface& file, bool mipmapped, uint32_t firstLevel)
{
    uint8_t head[kDdsDataOffset];
    const int start = file.GetPosition();
    if (start < 0 || file.Read(head, int(sizeof head)) != int(sizeof head))
        return false;
    // The levels must lie inside the file: the header is checked against what follows it.
    DdsFile::Layout layout;
    const char* reason = nullptr;
    const int64_t fileSize = file.GetSize();
    // The size test guards the subtraction, which would wrap to a huge unsigned value if start lay
    // past the end. It also leaves reason null, so nothing is printed in that case.
    if (fileSize < start || !DdsFile::ReadLayout(head, sizeof head, uint64_t(fileSize - start), layout, &reason)) {
        // Only data that starts with the DDS magic is reported; other kinds of file are turned
        // down silently.
        if (reason && head[0] == 'D' && head[1] == 'D' && head[2] == 'S' && head[3] == ' ')
            ConsolePrintf(0, "Render", "Texture \"%s\": \"%s\" cannot be streamed: %s.\n", mName.c_str(),
                          file.GetName().c_str(), reason);
        return false;
    }
    const uint32_t levelCount = mipmapped ? layout.mLevelCount : 1;
    // Keeps at least the smallest level: with 10 levels a firstLevel of 12 becomes 9. Without
    // mipmaps levelCount is 1, so firstLevel has no effect.
    const uint32_t first = std::min(firstLevel, levelCount - 1);
    uint32_t width = layout.mWidth, height = layout.mHeight, levels = 1;
    SurfaceFormat format = layout.mFormat;
    if (mipmapped) {
        const uint32_t block = BlockSideOf(format);
        levels = std::max(levelCount - first, 1u);
        // The device's top level is the file's level first, with its sides raised to whole blocks.
        // A 1024 wide block-compressed image streamed from level 9 has a side of 2 there and asks
        // for 4.
        width = RoundUpToBlock(GetMipLevelSide(layout.mWidth, first), block);
        height = RoundUpToBlock(GetMipLevelSide(layout.mHeight, first), block);
    }
    // Remembered because CheckTextureRequirements may change all four values through its pointers;
    // any difference rules out copying file rows unchanged.
    const uint32_t wantedWidth = width, wantedHeight = height, wantedLevels = levels;
    const SurfaceFormat wantedFormat = format;
    TextureCaps caps;
    // A device limit of zero counts as unknown and leaves the default of TextureCaps in place.
    if (RenderDevice::State().mCaps.mMaxTextureWidth)
        caps.mMaxWidth = RenderDevice::State().mCaps.mMaxTextureWidth;
    if (RenderDevice::State().mCaps.mMaxTextureHeight)
        caps.mMaxHeight = RenderDevice::State().mCaps.mMaxTextureHeight;
    CheckTextureRequirements(&width, &height, &levels, &format, caps);
    const bool direct =
        width == wantedWidth && height == wantedHeight && levels == wantedLevels && format == wantedFormat;

    _ReleaseD3DTexture();
    GfxRef<GfxTexture> texture = CreateDeviceTexture(width, height, levels, 0, format, ePoolManaged);
    if (!texture)
        return false;
    GfxSurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    // A device that answers with another format or size gets converted levels.
    const bool sameAsAsked =
        desc.mFormat == format && desc.mWidth == width && desc.mHeight == height && texture->GetLevelCount() == levels;
    // No level holds data yet, so sampling starts at the smallest one; UpdateLod moves it towards
    // level 0 as levels arrive. This and the queries above must come before the texture is moved
    // away below.
    texture->SetLOD(texture->GetLevelCount() - 1);
    SetDeviceTexture(std::move(texture));
    RefreshDescription();
    // A chain streamed from its last level alone is still a mip-mapped texture.
    mbIsMipMapped = mipmapped;
    for (LevelRecord& record : mLevels)
        record = LevelRecord{};
    // Requests find files by resource name in the search list, as the cache does.
    mStreamFileName = file.GetName().FileName();
    mStreamOffset = int64_t(start) + int64_t(kDdsDataOffset);
    // The size of the file's level 0, not of the first streamed level, because GetStreamedLevel
    // counts its offsets from the start of the chain.
    mStreamWidth = mLoadedWidth = layout.mWidth;
    mStreamHeight = mLoadedHeight = layout.mHeight;
    mStreamFormat = layout.mFormat;
    mStreamLevelCount = levelCount;
    mStreamFirstLevel = first;
    // Both halves are needed: direct says the requirements left the request alone, sameAsAsked
    // says the device then created just that.
    mbStreamDirectCopy = direct && sameAsAsked;
    // What the streamed levels will occupy once all of them are in.
    uint64_t bytes = 0;
    for (uint32_t level = first; level < levelCount; ++level)
        bytes += GetStreamedLevel(level).mBytes;
    // The sum is kept in 64 bits and capped, so a very large chain cannot turn negative in the
    // signed size.
    SetVramSize(int32_t(std::min<uint64_t>(bytes, INT32_MAX)));
    return true;
}

// Levels halve as the DDS file lays them out (a side never below 1), so the
// offsets match the file for every size, not only for powers of two.
Z6Texture::StreamedLevel Z6Texture::GetStreamedLevel(uint32_t level) const
{
    // Takes a level number of the file, which must not be below mStreamFirstLevel or the device
    // level wraps around. With a first level of 2, file level 3 is device level 1.
    StreamedLevel out{};
    out.mDeviceLevel = level - mStreamFirstLevel;
    out.mFileOffset = uint64_t(mStreamOffset);
    for (uint32_t k = 0;; ++k) {
        out.mWidth = GetMipLevelSide(mStreamWidth, k);
        out.mHeight = GetMipLevelSide(mStreamHeight, k);
        GetSurfaceSize(out.mWidth, out.mHeight, mStreamFormat, &out.mBytes, &out.mRowBytes, &out.mRows);
        if (k == level)
            return out;
        // Skipped levels are counted too, since they still take up room in the file. For an 8x8
        // image of 4 bytes per texel, levels 0 and 1 take 256 and 64 bytes, so level 2 starts 320
        // bytes after mStreamOffset.
        out.mFileOffset += out.mBytes;
    }
}

// Queues the read of one level and returns without waiting for it. True means the level is loaded
// or on its way; false means nothing was queued and the level may be asked for again.
bool Z6Texture::RequestLevel(uint32_t level)
{
    if (!IsStreamed() || level < mStreamFirstLevel || level >= mStreamLevelCount)
        return false;
    LevelRecord& record = mLevels[level];
    if (record.mState == eLevelRequested) {
        // Asking again makes the pending request more urgent instead of queueing a second one. The
        // value is worked out from the default priority, so further repeats do not push it on.
        if (FileSysBase::GetRoot())
            FileSysBase::GetRoot()->RaiseRequestPriority(record.mpRequest, AsyncFileResult().mPriority - 1.0f);
        return true;
    }
    if (record.mState == eLevelLoaded)
        return true;
    if (!FileSysBase::GetRoot() || !mpD3DTexture)
        return false;
    const StreamedLevel geometry = GetStreamedLevel(level);
    // The request carries offset and size in 32 bits, so a level ending beyond that range is
    // refused rather than cut short.
    if (geometry.mFileOffset + geometry.mBytes > UINT32_MAX)
        return false;
    AsyncFileResult description;
    description.mOwner = this;
    description.mName = mStreamFileName;
    description.mOffset = uint32_t(geometry.mFileOffset);
    description.mSize = uint32_t(geometry.mBytes);
    // Tells OnLevelLoaded which level the result belongs to.
    description.mUserData[0] = uint8_t(level);
    if (mbStreamDirectCopy) {
        GfxLockedRect rect;
        // The level stays locked from here until OnLevelLoaded or StopStreaming unlocks it. If the
        // lock fails, mpLockedBits stays null and the completion goes through LoadStreamedLevel
        // instead.
        if (GfxSucceeded(mpD3DTexture->LockRect(geometry.mDeviceLevel, rect, nullptr, 0))) {
            record.mpLockedBits = static_cast<uint8_t*>(rect.mpBits);
            record.mLockedPitch = rect.mPitch;
            // Rows laid out as in the file: the request reads straight into the level.
            if (uint64_t(rect.mPitch) == geometry.mRowBytes)
                description.mpBuffer = rect.mpBits;
        }
    }
    AsyncFileRequest* request = FileSysBase::GetRoot()->QueueAsyncRequest(description);
    if (!request) {
        // No completion will come for a request that was not queued, so the lock has to be undone
        // here.
        if (record.mpLockedBits)
            mpD3DTexture->UnlockRect(geometry.mDeviceLevel);
        record = LevelRecord{};
        return false;
    }
    request->mCallbacks.Add(new LevelLoadedCallback(this));
    // The completion has to run after these two assignments; they would otherwise overwrite the
    // state it sets and leave the level marked as requested.
    record.mpRequest = request;
    record.mState = eLevelRequested;
    return true;
}

void Z6Texture::OnLevelLoaded(const AsyncFileResult& result)
{
    const uint32_t level = result.mUserData[0];
    if (level >= kMaxTrackedLevels || !IsStreamed())
        return;
    LevelRecord& record = mLevels[level];
    record.mpRequest = nullptr;
    const StreamedLevel geometry = GetStreamedLevel(level);
    uint8_t* locked = record.mpLockedBits;
    const int32_t lockedPitch = record.mLockedPitch;
    // Cleared at once so that the sweep in StopStreaming does not unlock the same level a second
    // time.
    record.mpLockedBits = nullptr;
    // A short read is a failure too: the level would hold stale texels.
    const bool ok = result.mbDone && result.mpBuffer && result.mSize == geometry.mBytes && mpD3DTexture;
    // Stays this way on every failure below, which lets a later RequestLevel try again.
    record.mState = eLevelNotLoaded;
    if (locked) {
        // When the request read straight into the level the two pointers are equal and nothing is
        // left to copy. Otherwise rows are copied singly, because the device pitch may be wider
        // than a row of the file.
        if (ok && result.mpBuffer != locked)
            for (uint32_t row = 0; row < geometry.mRows; ++row)
                std::memcpy(locked + size_t(row) * lockedPitch,
                            static_cast<const uint8_t*>(result.mpBuffer) + row * geometry.mRowBytes,
                            size_t(geometry.mRowBytes));
        // Unlocked after a failed read as well, since the lock was taken when the request was
        // made.
        if (mpD3DTexture)
            mpD3DTexture->UnlockRect(geometry.mDeviceLevel);
        if (ok)
            record.mState = eLevelLoaded;
    } else if (ok && LoadStreamedLevel(geometry, result.mpBuffer)) {
        record.mState = eLevelLoaded;
    }
    if (record.mState == eLevelLoaded)
        UpdateLod();
}

bool Z6Texture::LoadStreamedLevel(const StreamedLevel& geometry, const void* data)
{
    GfxSurfaceDesc desc;
    GfxLockedRect rect;
    // The description is fetched before locking, so a failure of either call leaves no lock
    // behind.
    if (GfxFailed(mpD3DTexture->GetLevelDesc(geometry.mDeviceLevel, desc)) ||
        GfxFailed(mpD3DTexture->LockRect(geometry.mDeviceLevel, rect, nullptr, 0)))
        return false;
    const ConstSurfaceView source{mStreamFormat, geometry.mWidth, geometry.mHeight, static_cast<const uint8_t*>(data),
                                  size_t(geometry.mRowBytes)};
    // Size and format come from the device level, which may differ from the file's; LoadSurface
    // bridges the difference.
    const SurfaceView target{desc.mFormat, desc.mWidth, desc.mHeight, static_cast<uint8_t*>(rect.mpBits),
                             size_t(rect.mPitch)};
    const bool loaded = LoadSurface(target, nullptr, source, nullptr, eImageFilterDefault);
    mpD3DTexture->UnlockRect(geometry.mDeviceLevel);
    return loaded;
}

// Finds the unbroken run of loaded levels at the small end and lets sampling start at its largest.
// With file levels 2 to 6 and only 5 and 6 loaded, the walk stops at 4 and gives 4 - 2 + 1 = 3,
// the device level of file level 5. A loaded level 3 would not count while 4 is absent.
void Z6Texture::UpdateLod()
{
    if (!mpD3DTexture || !IsStreamed())
        return;
    int level = int(mStreamLevelCount) - 1;
    // Signed, because with a first level of 0 and everything loaded the walk ends at -1, giving
    // LOD 0.
    while (level >= int(mStreamFirstLevel) && mLevels[level].mState == eLevelLoaded)
        --level;
    const int lod = std::max(level - int(mStreamFirstLevel) + 1, 0);
    // With nothing loaded the formula points one past the last level, so it is held to the
    // smallest that exists.
    mpD3DTexture->SetLOD(uint32_t(std::min(lod, std::max(int(mNumMipLevels) - 1, 0))));
}

bool Z6Texture::LoadLevel(uint32_t level)
{
    if (!IsStreamed() || level < mStreamFirstLevel || level >= mStreamLevelCount)
        return false;
    // RequestLevel supplies the request, new or already pending, and the outcome is then read from
    // the level's state, which OnLevelLoaded sets.
    if (mLevels[level].mState != eLevelLoaded && RequestLevel(level) && FileSysBase::GetRoot())
        FileSysBase::GetRoot()->FinishRequest(mLevels[level].mpRequest);
    return mLevels[level].mState == eLevelLoaded;
}

void Z6Texture::RequestLevels(float count)
{
    // Scripts and level-of-detail code pass this: a value that is not a
    // number asks for nothing rather than for an undefined count.
    if (!std::isfinite(count))
        return;
    // Rounds to the nearest whole number and adds one: 2.0 gives 3, 2.6 gives 4 and 0 gives 1,
    // while -0.6 gives 0 and asks for nothing.
    const float wanted = std::trunc(count + 1.5f);
    if (!(wanted > 0.0f))
        return;
    // Compared as a float first, because converting a value too large for uint32_t is undefined.
    const uint32_t n = wanted >= float(kMaxTrackedLevels) ? kMaxTrackedLevels : uint32_t(wanted);
    for (Z6Texture* texture = this; texture; texture = texture->mpCompanionTexture.get()) {
        if (!texture->IsStreamed() || !texture->mbIsMipMapped)
            continue;
        const uint32_t available = texture->mStreamLevelCount - texture->mStreamFirstLevel;
        const uint32_t take = std::min(n, available);
        // Runs from the smallest level upwards, so each arrival can extend the run UpdateLod looks
        // for. With 10 levels and take at 3 the order is 9, 8, 7.
        for (uint32_t i = 0; i < take; ++i)
            texture->RequestLevel(texture->mStreamLevelCount - 1 - i);
    }
}

// Cancelling must come before the stream fields are reset: OnLevelLoaded returns early once the
// texture is no longer streamed, and it needs mStreamFirstLevel to find the device level to
// unlock.
void Z6Texture::StopStreaming()
{
    if (!IsStreamed())
        return;
    // Every pending request is delivered unread, and its completion unlocks its level.
    if (FileSysBase::GetRoot())
        FileSysBase::GetRoot()->CancelRequestsFor(this);
    for (uint32_t level = 0; level < kMaxTrackedLevels; ++level) {
        LevelRecord& record = mLevels[level];
        // Requests the file system dropped without delivering them.
        if (record.mpLockedBits && mpD3DTexture)
            mpD3DTexture->UnlockRect(level - mStreamFirstLevel);
        // Loaded levels keep their state, so IsLevelLoaded still answers true for them afterwards.
        if (record.mState == eLevelRequested)
            record.mState = eLevelNotLoaded;
        record.mpRequest = nullptr;
        record.mpLockedBits = nullptr;
    }
    mStreamOffset = -1;
    mStreamFirstLevel = 0;
    mStreamLevelCount = 0;
    mStreamFileName.clear();
    mbStreamDirectCopy = false;
}
