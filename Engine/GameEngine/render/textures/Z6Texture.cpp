/*
 * Manages the life of a texture object: copying, release, creation of the device texture with
 * retries, locking, and the members that describe the image. The device texture is reference
 * counted and may be shared between copies, while nested textures are owned and copied deeply.
 * After the device texture changes, RefreshDescription brings size, format and level count in
 * line, and MarkAllLevelsLoaded relies on that count. Releasing stops streaming before the device
 * texture is let go, because pending requests may hold its levels locked.
 */
#include "render/textures/Z6Texture.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxSurface.h"
#include "render/textures/TextureDeviceLink.h"

Z6Texture::Z6Texture() = default;

Z6Texture& Z6Texture::operator=(const Z6Texture& other)
{
    // Without this test, self-assignment would destroy its own source. For the same reason `other`
    // must not be a texture nested in this one. The object gets a new serial, and its old load
    // callbacks run during the destruction.
    if (this != &other) {
        // The device links and the registry entry belong to the object, so a
        // fresh copy in place keeps them sound; the class has no subclasses.
        this->~Z6Texture();
        new (this) Z6Texture(other);
    }
    return *this;
}

// Members left out of this list start at their defaults: the copy has its own serial, no load
// callbacks, no lock and no streaming bounds.
Z6Texture::Z6Texture(const Z6Texture& other)
    : Z6RenderResource(other), mSamplerState(other.mSamplerState), mName(other.mName), mImportName(other.mImportName),
      mToolProps(other.mToolProps), mbHasTextureData(other.mbHasTextureData), mbIsMipMapped(other.mbIsMipMapped),
      mNumMipLevels(other.mNumMipLevels), mD3DFormat(other.mD3DFormat), mWidth(other.mWidth), mHeight(other.mHeight),
      mFlags(other.mFlags), mWiiForceWidth(other.mWiiForceWidth), mWiiForceHeight(other.mWiiForceHeight),
      mbWiiForceUncompressed(other.mbWiiForceUncompressed), mType(other.mType),
      mTextureDataFormats(other.mTextureDataFormats), mTplTexutreDataSize(other.mTplTexutreDataSize),
      mTplAlphaDataSize(other.mTplAlphaDataSize), mJPEGTextureDataSize(other.mJPEGTextureDataSize),
      mAlphaMode(other.mAlphaMode), mExactAlphaMode(other.mExactAlphaMode), mColorMode(other.mColorMode),
      mWiiTextureFormat(other.mWiiTextureFormat), mbAlphaHDR(other.mbAlphaHDR), mbEncrypted(other.mbEncrypted),
      mDetailMapBrightness(other.mDetailMapBrightness), mNormalMapFmt(other.mNormalMapFmt), mUVOffset(other.mUVOffset),
      mUVScale(other.mUVScale), mbForcePreviewRebuild(other.mbForcePreviewRebuild),
      mTplTextureData(other.mTplTextureData), mTplAlphaData(other.mTplAlphaData),
      mJPEGTextureData(other.mJPEGTextureData), mOpaqueData{other.mOpaqueData[0], other.mOpaqueData[1]},
      mpCacheInfo(other.mpCacheInfo), mpD3DTexture(other.mpD3DTexture), mpBackBufferSurface(other.mpBackBufferSurface),
      mbOpaqueTexels(other.mbOpaqueTexels), mLoadedWidth(other.mLoadedWidth), mLoadedHeight(other.mLoadedHeight),
      mCollisionWidth(other.mCollisionWidth), mCollisionHeight(other.mCollisionHeight),
      mCollisionTexels(other.mCollisionTexels)
{
    // Each nested texture is copied by this same constructor, so the whole tree is duplicated
    // while the device textures in it stay shared.
    if (other.mpBumpMap)
        mpBumpMap = std::make_unique<Z6Texture>(*other.mpBumpMap);
    if (other.mpCompanionTexture)
        mpCompanionTexture = std::make_unique<Z6Texture>(*other.mpCompanionTexture);
    for (const auto& [brightness, detail] : other.mDetailMaps)
        mDetailMaps[brightness] = detail ? std::make_unique<Z6Texture>(*detail) : nullptr;
    // The copy shares the device texture but not the source's streaming: its
    // requests and held levels stay the source's, so only loaded levels count.
    for (uint32_t level = 0; level < kMaxTrackedLevels; ++level)
        mLevels[level].mState = other.mLevels[level].mState == eLevelLoaded ? eLevelLoaded : eLevelNotLoaded;
}

Z6Texture::~Z6Texture()
{
    ReleaseAll();
    mpCacheInfo = nullptr;
    mLoadCallbacks.Clear();
}

void Z6Texture::ReleaseAll()
{
    // Callbacks may ask the texture about itself: call them before anything goes.
    mLoadCallbacks.Call(this, GetMetaClassDescription<Z6Texture>());
    // Emptied after the call, so a later release, such as the destructor's after an explicit
    // ReleaseAll, does not report the same data twice.
    mLoadCallbacks.Clear();
    _ReleaseD3DTexture();
    for (LevelRecord& record : mLevels)
        record.mState = eLevelNotLoaded;
    mTplTextureData.clear();
    mTplAlphaData.clear();
    mJPEGTextureData.clear();
    mTplTexutreDataSize = 0;
    mTplAlphaDataSize = 0;
    mJPEGTextureDataSize = 0;
    mpBumpMap.reset();
    mpCompanionTexture.reset();
    mDetailMaps.clear();
    mbHasTextureData = false;
    mTextureDataFormats.mFlags = 0;
    mD3DFormat = 0;
    mWidth = 0;
    mHeight = 0;
    mNumMipLevels = 0;
    mType = eTypeOrdinary;
    mbAlphaHDR = false;
    // eFlagNeverSkipLevels is not cleared, so that choice outlasts the release.
    mFlags.Clear(eFlagLevelsSkipped | eFlagMaySkipLevels);
}

void Z6Texture::_ReleaseD3DTexture()
{
    // No request may go on reading into levels of a texture about to go.
    StopStreaming();
    mbLocked = false;
    mbOpaqueTexels = false;
    // Detach empties the member before the reference is given up. Release returns the references
    // left, so the line is printed only when no copy or other holder still uses the texture.
    if (GfxTexture* texture = mpD3DTexture.Detach()) {
        if (texture->Release() == 0)
            ConsolePrintf(2, "Render", "Z6Texture::_ReleaseD3DTexture: Released \"%s\"\n", mName.c_str());
    }
    mpBackBufferSurface = nullptr;
}

// Size, format and level members keep their old values until RefreshDescription runs, and
// streaming is not stopped here.
void Z6Texture::SetDeviceTexture(GfxRef<GfxTexture> texture)
{
    mpD3DTexture = std::move(texture);
    mpBackBufferSurface = nullptr;
    mbOpaqueTexels = false;
}

// A device texture takes precedence over a back-buffer surface. With neither, only
// mbHasTextureData changes and the last size and format stay.
void Z6Texture::RefreshDescription()
{
    GfxSurfaceDesc desc;
    if (mpD3DTexture) {
        mpD3DTexture->GetLevelDesc(0, desc);
        mTextureDataFormats.Set(eDataImage);
        mbHasTextureData = true;
        mD3DFormat = desc.mFormat;
        mWidth = desc.mWidth;
        mHeight = desc.mHeight;
        mNumMipLevels = mpD3DTexture->GetLevelCount();
        mbIsMipMapped = mNumMipLevels > 1;
    } else if (mpBackBufferSurface) {
        mpBackBufferSurface->GetDesc(desc);
        mbHasTextureData = false;
        mD3DFormat = desc.mFormat;
        mWidth = desc.mWidth;
        mHeight = desc.mHeight;
        mNumMipLevels = 1;
        mbIsMipMapped = false;
    } else {
        mbHasTextureData = false;
    }
}

GfxRef<GfxTexture> Z6Texture::CreateDeviceTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                                  SurfaceFormat format, GfxPool pool)
{
    GfxRef<GfxTexture> texture;
    GfxDevice* device = TextureDeviceLink::GetDevice();
    if (!device)
        return texture;
    // At most three rounds; another one follows only when the failure report says that memory was
    // freed.
    for (int attempt = 0; attempt < 3; ++attempt) {
        GfxResult result =
            device->CreateTexture(width, height, levels, usage, format, pool, texture.ReleaseAndGetAddressOf());
        // Devices without 24-bit texels get the 32-bit layout, as the image helpers did.
        if (result == eResultInvalidCall && format == eFormatR8G8B8)
            result = device->CreateTexture(width, height, levels, usage, eFormatX8R8G8B8, pool,
                                           texture.ReleaseAndGetAddressOf());
        if (GfxSucceeded(result))
            return texture;
        // An estimate for the report: four bytes per texel of the top level, whatever the format
        // or chain. It is computed in 64 bits and capped, so 32768 x 32768 gives 4294967296 and is
        // reported as 2147483647.
        const uint64_t bytes = uint64_t(width) * height * 4;
        if (!TextureDeviceLink::ReportAllocFailure(result, int64_t(std::min<uint64_t>(bytes, INT32_MAX))))
            break;
    }
    texture.Reset();
    return texture;
}

// With streaming begun at file level 2, device level 1 is file level 3, which is loaded before the
// lock. The return value tells of the lock, not of that load.
bool Z6Texture::LockRect(uint32_t level, void** outData, int32_t* outPitch)
{
    if (!mpD3DTexture)
        return false;
    // `level` is a device level; streaming counts the file's levels.
    if (IsStreamed())
        LoadLevel(level + mStreamFirstLevel);
    GfxLockedRect locked;
    if (GfxFailed(mpD3DTexture->LockRect(level, locked, nullptr, 0)))
        return false;
    mbLocked = true;
    // The caller may write any alpha through the address, so what was known of the texels no
    // longer holds.
    mbOpaqueTexels = false;
    if (outData)
        *outData = locked.mpBits;
    if (outPitch)
        *outPitch = locked.mPitch;
    return true;
}

void Z6Texture::UnlockRect(uint32_t level)
{
    // One flag serves the whole texture, so lock one level at a time: the first unlock clears it,
    // and an unlock without a lock does nothing.
    if (!mbLocked)
        return;
    if (mpD3DTexture)
        mpD3DTexture->UnlockRect(level);
    mbLocked = false;
}

int Z6Texture::GetMipSkipCount() const
{
    if (mFlags.Test(eFlagNeverSkipLevels))
        return 0;
    // A negative quality counts as 0, so the skip count is never below zero.
    return std::max(TextureDeviceLink::GetTextureQuality(), 0);
}

Z6Texture* Z6Texture::GetCompanionTexture(int) const
{
    return mpCompanionTexture.get();
}

// Needs mNumMipLevels up to date: with 7 levels, records 0 to 6 become loaded and 7 to 15 not
// loaded.
void Z6Texture::MarkAllLevelsLoaded()
{
    for (uint32_t level = 0; level < kMaxTrackedLevels; ++level)
        mLevels[level].mState = level < mNumMipLevels ? eLevelLoaded : eLevelNotLoaded;
}
