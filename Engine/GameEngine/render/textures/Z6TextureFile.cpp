// The texture file: the members, the image section and the blocks that follow.
#include <algorithm>
#include <cstring>

#include "core/codec/Blowfish.h"
#include "core/console/ConsoleBase.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/image/dds/DdsFile.h"
#include "Platform/image/dds/DdsHeader.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/ImageFromDds.h"
#include "render/textures/TextureDeviceLink.h"
#include "render/textures/Z6Texture.h"

namespace {

// Only the head of an image is enciphered: enough to make it unreadable
// without the key, cheap for large images.
uint32_t EncipheredHeadSize(size_t imageSize)
{
    return uint32_t(std::min<size_t>(imageSize & ~size_t(7), 2048));
}

bool StartsWithDdsMagic(const uint8_t* data, size_t size)
{
    return size >= 4 && data[0] == 'D' && data[1] == 'D' && data[2] == 'S' && data[3] == ' ';
}

void ReportBadFile(MetaStream& stream, const Z6Texture& texture, const char* reason)
{
    ConsolePrintf(0, "Render", "Texture \"%s\" in \"%s\": %s.\n", texture.mName.c_str(), stream.GetFileName().c_str(),
                  reason);
    stream.SetFailed();
}

// A count of bytes announced by the file, checked against what is left.
bool FitsInStream(MetaStream& stream, uint64_t bytes)
{
    return int64_t(bytes) >= 0 && uint64_t(stream.GetBytesRemaining()) >= bytes;
}

// A raw byte block announced by a size member (blocks of bits 1, 8 and 2).
// A transfer that fails sets the size to 0; a size the stream cannot hold
// fails the read before anything is allocated.
void SerializeByteBlock(MetaStream& stream, Z6Texture& texture, bool present, int32_t& size, std::vector<uint8_t>& data)
{
    if (!present || size <= 0)
        return;
    if (stream.IsWriting()) {
        if (stream.WriteData(data.data(), size) != size)
            size = 0;
        return;
    }
    if (!FitsInStream(stream, uint64_t(size))) {
        ReportBadFile(stream, texture, "a data block is larger than the file");
        size = 0;
        data.clear();
        return;
    }
    data.assign(size_t(size), 0);
    if (stream.ReadData(data.data(), size) != size) {
        size = 0;
        data.clear();
    }
}

void SerializeOpaqueBuffer(MetaStream& stream, Z6Texture& texture, std::vector<uint8_t>& data)
{
    uint32_t length = uint32_t(data.size());
    stream.Serialize(&length, 4);
    if (stream.IsReading()) {
        if (stream.HasFailed() || !FitsInStream(stream, length)) {
            ReportBadFile(stream, texture, "a data buffer is larger than the file");
            data.clear();
            return;
        }
        data.assign(length, 0);
        if (stream.ReadData(data.data(), int(length)) != int(length))
            data.clear();
        return;
    }
    stream.WriteData(data.data(), int(length));
}

} // namespace

struct Z6TextureFileAccess {
    static bool SerializeCollision(MetaStream& stream, Z6Texture& t)
    {
        uint32_t size[2] = {t.mCollisionWidth, t.mCollisionHeight};
        stream.Serialize(size, 8);
        if (stream.IsWriting()) {
            std::vector<uint8_t> bytes(t.mCollisionTexels.size() * 4);
            for (size_t i = 0; i < t.mCollisionTexels.size(); ++i)
                for (int b = 0; b < 4; ++b)
                    bytes[i * 4 + b] = uint8_t(t.mCollisionTexels[i] >> (8 * b));
            stream.WriteData(bytes.data(), int(bytes.size()));
            return true;
        }
        const uint64_t count = uint64_t(size[0]) * size[1];
        if (stream.HasFailed() || !FitsInStream(stream, count * 4)) {
            ReportBadFile(stream, t, "the collision image is larger than the file");
            return false;
        }
        std::vector<uint8_t> bytes(count * 4);
        if (stream.ReadData(bytes.data(), int(bytes.size())) != int(bytes.size()))
            return false;
        // Old texels that fit are kept, as the resize before the read did.
        t.mCollisionTexels.resize(count);
        for (size_t i = 0; i < count; ++i)
            t.mCollisionTexels[i] = uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 |
                                    uint32_t(bytes[i * 4 + 2]) << 16 | uint32_t(bytes[i * 4 + 3]) << 24;
        t.mCollisionWidth = size[0];
        t.mCollisionHeight = size[1];
        return true;
    }
};

MetaOpResult Z6Texture::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData)
{
    auto* texture = static_cast<Z6Texture*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!texture || !stream)
        return eMetaOp_Fail;
    return texture->SerializePayload(*stream, 0) ? eMetaOp_Succeed : eMetaOp_Fail;
}

bool Z6Texture::SerializePayload(MetaStream& stream, int depth)
{
    if (depth > kMaxNestingDepth) {
        ReportBadFile(stream, *this, "textures are nested too deep");
        return false;
    }
    if (stream.IsWriting()) {
        // What is written must be what the bits and sizes announce: a bit
        // whose texture is missing is cleared, a size follows its buffer.
        if (!mpBumpMap)
            mTextureDataFormats.Clear(eDataBumpMap);
        if (!mpCompanionTexture)
            mTextureDataFormats.Clear(eDataCompanion);
        auto detail = mDetailMaps.find(mDetailMapBrightness);
        if (detail == mDetailMaps.end() || !detail->second)
            mTextureDataFormats.Clear(eDataDetailMap);
        mTplTexutreDataSize = int32_t(mTplTextureData.size());
        mTplAlphaDataSize = int32_t(mTplAlphaData.size());
        mJPEGTextureDataSize = int32_t(mJPEGTextureData.size());
    }
    if (stream.IsWriting() && !mStoredImage.empty()) {
        // The stored image is written, so the members describe it, not the
        // reduced texture the device holds.
        const uint32_t width = mWidth, height = mHeight, levels = mNumMipLevels, flags = mFlags.mFlags;
        mWidth = mLoadedWidth;
        mHeight = mLoadedHeight;
        mNumMipLevels = mLoadedLevels;
        mFlags.Clear(eFlagLevelsSkipped);
        ::MetaOperation_Serialize(this, GetMetaClassDescription<Z6Texture>(), nullptr, &stream);
        mWidth = width;
        mHeight = height;
        mNumMipLevels = levels;
        mFlags.mFlags = flags;
    } else {
        ::MetaOperation_Serialize(this, GetMetaClassDescription<Z6Texture>(), nullptr, &stream);
    }
    if (stream.HasFailed())
        return false;
    if (mbHasTextureData) {
        if (stream.IsWriting()) {
            if (!WriteTextureData(stream))
                return false;
        } else {
            _ReleaseD3DTexture();
            if (!ReadTextureData(stream))
                return false;
        }
    }
    return SerializeBlocks(stream, depth) && !stream.HasFailed();
}

bool Z6Texture::SerializeBlocks(MetaStream& stream, int depth)
{
    const uint32_t bits = mTextureDataFormats.mFlags;
    SerializeByteBlock(stream, *this, bits & eDataTplTexture, mTplTexutreDataSize, mTplTextureData);
    SerializeByteBlock(stream, *this, bits & eDataTplAlpha, mTplAlphaDataSize, mTplAlphaData);
    SerializeByteBlock(stream, *this, bits & eDataJPEG, mJPEGTextureDataSize, mJPEGTextureData);
    if (bits & eDataOpaque0)
        SerializeOpaqueBuffer(stream, *this, mOpaqueData[0]);
    if (bits & eDataOpaque1)
        SerializeOpaqueBuffer(stream, *this, mOpaqueData[1]);
    if (stream.HasFailed())
        return false;
    if ((bits & eDataBumpMap) && !SerializeNested(stream, mpBumpMap, eTypeBumpMap, depth))
        return false;
    if ((bits & eDataCompanion) && !SerializeNested(stream, mpCompanionTexture, eTypeCompanion, depth))
        return false;
    if (bits & eDataDetailMap) {
        std::unique_ptr<Z6Texture>& slot = mDetailMaps[mDetailMapBrightness];
        // The detail map keeps the type it was made with.
        const int32_t type = slot ? slot->mType : eTypeOrdinary;
        if (!SerializeNested(stream, slot, type, depth))
            return false;
    }
    if ((bits & eDataCollision) && !Z6TextureFileAccess::SerializeCollision(stream, *this))
        return false;
    return true;
}

bool Z6Texture::SerializeNested(MetaStream& stream, std::unique_ptr<Z6Texture>& slot, int32_t type, int depth)
{
    if (stream.IsWriting()) {
        slot->mType = type;
        return slot->SerializePayload(stream, depth + 1);
    }
    auto nested = std::make_unique<Z6Texture>();
    nested->mType = type;
    if (!nested->SerializePayload(stream, depth + 1))
        return false;
    slot = std::move(nested);
    return true;
}

bool Z6Texture::SaveImage(std::vector<uint8_t>& out)
{
    out.clear();
    if (!mStoredImage.empty()) {
        out = mStoredImage;
        return true;
    }
    if (!mpD3DTexture)
        return false;
    EnsureMipLevelsLoaded();
    const uint32_t levelCount = std::min(mpD3DTexture->GetLevelCount(), kMaxTrackedLevels);
    ConstSurfaceView levels[kMaxTrackedLevels];
    uint32_t locked = 0;
    bool ok = levelCount > 0;
    for (; ok && locked < levelCount; ++locked) {
        GfxSurfaceDesc desc;
        GfxLockedRect rect;
        if (GfxFailed(mpD3DTexture->GetLevelDesc(locked, desc)) ||
            GfxFailed(mpD3DTexture->LockRect(locked, rect, nullptr, eLockReadOnly))) {
            ok = false;
            break;
        }
        levels[locked] = {desc.mFormat, desc.mWidth, desc.mHeight, static_cast<const uint8_t*>(rect.mpBits),
                          size_t(rect.mPitch)};
    }
    ok = ok && DdsFile::Write(levels, levelCount, out);
    for (uint32_t level = 0; level < locked; ++level)
        mpD3DTexture->UnlockRect(level);
    return ok;
}

bool Z6Texture::WriteTextureData(MetaStream& stream)
{
    if (!mTextureDataFormats.Test(eDataImage)) {
        int32_t none = 0;
        stream.WriteData(&none, 4);
        return true;
    }
    std::vector<uint8_t> image;
    if (!SaveImage(image)) {
        ConsolePrintf(0, "Render", "Texture \"%s\": its image cannot be read back for writing.\n", mName.c_str());
        stream.SetFailed();
        return false;
    }
    if (mbEncrypted && image.size() >= 8) {
        // The key is the configured one; without it nothing half-enciphered is written.
        Blowfish cipher;
        if (!cipher.Initialize()) {
            ConsolePrintf(0, "Render", "Texture \"%s\": no cipher key, the image cannot be enciphered.\n",
                          mName.c_str());
            stream.SetFailed();
            return false;
        }
        cipher.EncryptBuffer(image.data(), EncipheredHeadSize(image.size()));
    }
    int32_t size = int32_t(image.size());
    stream.WriteData(&size, 4);
    stream.WriteData(image.data(), size);
    return true;
}

bool Z6Texture::ReadTextureData(MetaStream& stream)
{
    int32_t size = 0;
    if (stream.ReadData(&size, 4) != 4)
        return false;
    mLoadedWidth = mWidth;
    mLoadedHeight = mHeight;
    mLoadedLevels = mNumMipLevels;
    int skip = (mbIsMipMapped && mFlags.Test(eFlagMaySkipLevels)) ? GetMipSkipCount() : 0;
    mFlags.Set(eFlagLevelsSkipped, skip > 0);
    if (size > 0) {
        if (!FitsInStream(stream, uint64_t(size))) {
            ReportBadFile(stream, *this, "the image is larger than the file");
            return false;
        }
        std::vector<uint8_t> data(static_cast<size_t>(size));
        if (stream.ReadData(data.data(), size) != size)
            return false;
        // Written enciphered, read deciphered; an image that already reads as
        // a DDS file was stored plain despite its flag and is taken as it is.
        if (mbEncrypted && !StartsWithDdsMagic(data.data(), data.size())) {
            Blowfish cipher;
            if (!cipher.Initialize()) {
                ReportBadFile(stream, *this, "no cipher key to read its enciphered image");
                return false;
            }
            cipher.DecryptBuffer(data.data(), EncipheredHeadSize(data.size()));
        }
        if (CreateFromImageBytes(data.data(), data.size(), skip)) {
            if (skip > 0 && mpD3DTexture)
                mStoredImage = std::move(data);
            SetVramSize(size);
        }
    }
    RefreshDescription();
    return true;
}

bool Z6Texture::CreateFromImageBytes(const uint8_t* data, size_t size, int skip)
{
    ImageRequest request;
    const int shift = mbIsMipMapped ? std::min(skip, 31) : 0;
    request.mWidth = mWidth ? std::max(mWidth >> shift, 1u) : 0;
    request.mHeight = mHeight ? std::max(mHeight >> shift, 1u) : 0;
    request.mLevels = mbIsMipMapped ? 0 : 1;
    request.mFormat = SurfaceFormat(mD3DFormat);
    // The common case needs no conversion: the file holds the levels asked
    // for in the format asked for, and they go to the device as they are.
    DdsFile::Contents contents;
    const ConstSurfaceView* levels = nullptr;
    uint32_t levelCount = 0;
    if (DdsFile::Read(data, size, contents, nullptr) &&
        (request.mFormat == eFormatUnknown || request.mFormat == contents.mFormat)) {
        const uint32_t width = request.mWidth ? request.mWidth : contents.mWidth;
        const uint32_t height = request.mHeight ? request.mHeight : contents.mHeight;
        const uint32_t wanted = mbIsMipMapped ? GetFullMipLevelCount(width, height) : 1;
        for (uint32_t k = 0; k < contents.mLevelCount; ++k)
            if (contents.mLevels[k].mWidth == width && contents.mLevels[k].mHeight == height &&
                contents.mLevelCount - k >= wanted) {
                levels = &contents.mLevels[k];
                levelCount = wanted;
                break;
            }
    }
    Image image;
    if (!levels) {
        if (!CreateImageFromDds(data, size, request, image, mName.c_str()))
            return false;
        levelCount = image.GetLevelCount();
    }
    if (levelCount > kMaxTrackedLevels)
        return false;
    const ConstSurfaceView top = levels ? levels[0] : ConstSurfaceView(image.GetLevel(0));
    GfxRef<GfxTexture> texture = CreateDeviceTexture(top.mWidth, top.mHeight, levelCount, 0, top.mFormat, ePoolManaged);
    if (!texture)
        return false;
    for (uint32_t level = 0; level < levelCount; ++level) {
        GfxLockedRect rect;
        if (GfxFailed(texture->LockRect(level, rect, nullptr, 0)))
            return false;
        const ConstSurfaceView source = levels ? levels[level] : ConstSurfaceView(image.GetLevel(level));
        uint64_t rowBytes = 0;
        uint32_t rows = 0;
        GetSurfaceSize(source.mWidth, source.mHeight, source.mFormat, nullptr, &rowBytes, &rows);
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(static_cast<uint8_t*>(rect.mpBits) + size_t(row) * rect.mPitch,
                        source.mpData + row * source.mPitch, rowBytes);
        texture->UnlockRect(level);
    }
    SetDeviceTexture(std::move(texture));
    mNumMipLevels = levelCount;
    MarkAllLevelsLoaded();
    return true;
}

bool Z6Texture::CreateFromDdsImage(const uint8_t* data, size_t size)
{
    ReleaseAll();
    DdsFile::Contents contents;
    const char* reason = nullptr;
    if (!DdsFile::Read(data, size, contents, &reason)) {
        ConsolePrintf(0, "Render", "Texture \"%s\": the image cannot be read: %s.\n", mName.c_str(), reason);
        return false;
    }
    mWidth = contents.mWidth;
    mHeight = contents.mHeight;
    mD3DFormat = contents.mFormat;
    mbIsMipMapped = contents.mLevelCount > 1;
    mLoadedWidth = mWidth;
    mLoadedHeight = mHeight;
    if (!CreateFromImageBytes(data, size, 0))
        return false;
    SetVramSize(int32_t(std::min<size_t>(size, INT32_MAX)));
    RefreshDescription();
    return true;
}
