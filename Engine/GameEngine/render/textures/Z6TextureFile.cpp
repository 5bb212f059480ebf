// The texture file: the members, the image section and the blocks that follow.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/codec/Blowfish.h"
#include "core/console/ConsoleBase.h"
#include "core/memory/HeapMeasure.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/image/dds/DdsFile.h"
#include "Platform/image/dds/DdsHeader.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/ImageFromDds.h"
#include "Platform/image/SurfaceLoad.h"
#include "render/textures/TextureDeviceLink.h"
#include "render/textures/TextureOpaqueTexels.h"
#include "render/textures/Z6Texture.h"
#include "resource/ObjCacheMgr.h"

namespace {

// Only the head of an image is enciphered: enough to make it unreadable
// without the key, cheap for large images.
uint32_t EncipheredHeadSize(size_t imageSize)
{
    // Blowfish works on blocks of 8 bytes, so the length is rounded down to a multiple of 8 and
    // the odd bytes stay plain. An image of 1003 bytes gives 1000, one of 100000 gives 2048, and
    // one below 8 gives 0.
    return uint32_t(std::min<size_t>(imageSize & ~size_t(7), 2048));
}

bool StartsWithDdsMagic(const uint8_t* data, size_t size)
{
    return size >= 4 && data[0] == 'D' && data[1] == 'D' && data[2] == 'S' && data[3] == ' ';
}

// Besides printing the reason, this marks the stream as failed. Helpers that return nothing rely
// on that mark: their callers learn of the failure through HasFailed.
void ReportBadFile(MetaStream& stream, const Z6Texture& texture, const char* reason)
{
    ConsolePrintf(0, "Render", "Texture \"%s\" in \"%s\": %s.\n", texture.mName.c_str(), stream.GetFileName().c_str(),
                  reason);
    stream.SetFailed();
}

// A count of bytes announced by the file, checked against what is left.
bool FitsInStream(MetaStream& stream, uint64_t bytes)
{
    // The first test turns away a count with its top bit set, which is what a negative size
    // becomes when cast to uint64_t.
    return int64_t(bytes) >= 0 && uint64_t(stream.GetBytesRemaining()) >= bytes;
}

// A raw byte block announced by a size member (blocks of bits 1, 8 and 2).
// A transfer that fails sets the size to 0; a size the stream cannot hold
// fails the read before anything is allocated.
void SerializeByteBlock(MetaStream& stream, Z6Texture& texture, bool present, int32_t& size, std::vector<uint8_t>& data)
{
    // A clear bit or a size of 0 means the stream holds no bytes for this block, so the position
    // does not move and the buffer is left alone.
    if (!present || size <= 0)
        return;
    if (stream.IsWriting()) {
        // SerializePayload has set the size from the buffer before the members were written, so
        // the buffer holds exactly this many bytes.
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

// Unlike the byte blocks, whose sizes are members, this buffer carries its own 4-byte length in
// front of its bytes. A short read empties the buffer.
void SerializeOpaqueBuffer(MetaStream& stream, Z6Texture& texture, std::vector<uint8_t>& data)
{
    uint32_t length = uint32_t(data.size());
    stream.Serialize(&length, 4);
    if (stream.IsReading()) {
        // Before the transfer, length holds the size of the old buffer, so the failure test has to
        // come before the length is used.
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

// The image section of a file, read front to back without holding it whole:
// the head (deciphered when the file enciphered it) from memory, the rest
// straight from the stream into wherever the caller wants it.
struct ImageSectionReader {
    ImageSectionReader(MetaStream& stream, uint32_t size) : mStream(stream), mSize(size) {}

    // False when a read fails, or the head is enciphered and there is no key.
    bool ReadHead(bool enciphered)
    {
        // An enciphered image needs the longest head that can be enciphered, 2048 bytes; a plain
        // one needs only what comes before the texel data. A shorter image is held whole.
        const size_t headSize = std::min<size_t>(mSize, enciphered ? 2048 : kDdsDataOffset);
        mHead.assign(headSize, 0);
        if (mStream.ReadData(mHead.data(), int(headSize)) != int(headSize))
            return false;
        // Written enciphered, read deciphered; an image that already reads as
        // a DDS file was stored plain despite its flag and is taken as it is.
        if (enciphered && !StartsWithDdsMagic(mHead.data(), mHead.size())) {
            Blowfish cipher;
            if (!cipher.Initialize())
                return false;
            // The length comes from the size of the whole image, as it does in WriteTextureData,
            // so both sides cover the same bytes.
            cipher.DecryptBuffer(mHead.data(), EncipheredHeadSize(mSize));
        }
        return true;
    }

    const uint8_t* Head() const { return mHead.data(); }
    size_t HeadSize() const { return mHead.size(); }
    uint64_t Size() const { return mSize; }

    // Copies from the head as long as it lasts and takes the rest from the stream. With a head of
    // 2048 and a position of 2000, a read of 100 bytes takes 48 from the head and 52 from the
    // stream.
    bool Read(uint8_t* out, uint64_t bytes)
    {
        // mPosition never exceeds mSize, so the subtraction cannot wrap, whereas a sum with a
        // large count could.
        if (bytes > mSize - mPosition)
            return false;
        if (mPosition < mHead.size()) {
            const uint64_t fromHead = std::min<uint64_t>(bytes, mHead.size() - mPosition);
            std::memcpy(out, mHead.data() + mPosition, size_t(fromHead));
            out += fromHead;
            bytes -= fromHead;
            mPosition += fromHead;
        }
        if (bytes == 0)
            return true;
        if (mStream.ReadData(out, int(bytes)) != int(bytes))
            return false;
        mPosition += bytes;
        return true;
    }

    // Moves forward to `position` (counted from the start of the image)
    // without copying what lies between, where the stream can seek.
    bool SkipTo(uint64_t position)
    {
        if (position < mPosition || position > mSize)
            return false;
        // The stream stands after the head, or where reading left it.
        const uint64_t streamAt = std::max<uint64_t>(mPosition, mHead.size());
        // The stream has to move only for the part beyond its own place. With a head of 2048,
        // going from 500 to 5000 moves it by 2952 bytes; a target inside the head does not move it
        // at all.
        mPosition = position;
        if (position <= streamAt)
            return true;
        uint64_t bytes = position - streamAt;
        // An encrypted stream is read through instead of being repositioned. The same loop takes
        // over when the target does not fit the int that Seek expects or the seek ends elsewhere.
        if (!mStream.IsEncrypted()) {
            const int64_t target = int64_t(mStream.Tell()) + int64_t(bytes);
            if (target <= INT32_MAX && mStream.Seek(int(target), 0) == target)
                return true;
        }
        uint8_t sink[4096];
        while (bytes > 0) {
            const int take = int(std::min<uint64_t>(bytes, sizeof sink));
            if (mStream.ReadData(sink, take) != take)
                return false;
            bytes -= uint64_t(take);
        }
        return true;
    }

    // The whole image into `out`; only before anything was read.
    bool ReadAll(std::vector<uint8_t>& out)
    {
        // The reader moves only forward, so once something has been read the start of the image
        // can no longer be supplied.
        if (mPosition != 0)
            return false;
        out.resize(mSize);
        return Read(out.data(), mSize);
    }

    // Past whatever of the image is left unread.
    bool Finish() { return SkipTo(mSize); }

    // Held by reference: the stream must outlive the reader and stand at the first byte of the
    // image when ReadHead is called.
    MetaStream& mStream;
    uint64_t mSize;
    // Bytes of the image handed out or skipped so far. Once the head is read, the stream stands at
    // the larger of this and the head's size.
    uint64_t mPosition = 0;
    std::vector<uint8_t> mHead;
};

struct Z6TextureFileAccess {
    // The stream holds width, height and then four bytes for each texel, lowest byte first:
    // 0x11223344 is written as 44 33 22 11. Shifts build and split the values, so the texel bytes
    // do not depend on the machine's byte order.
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
        // Each factor is below 2^32, so the product fits; the four bytes a
        // texel are checked by division, which cannot wrap.
        const uint64_t count = uint64_t(size[0]) * size[1];
        // A negative remainder is raised to 0, since the cast would otherwise turn it into a huge
        // number that lets any count pass.
        const uint64_t remaining = uint64_t(std::max<int64_t>(stream.GetBytesRemaining(), 0));
        // Dividing by 4 turns the bytes left into texels: 1000 bytes allow at most 250. INT32_MAX
        // is a second bound because ReadData takes its length as an int.
        if (stream.HasFailed() || count > std::min<uint64_t>(remaining, INT32_MAX) / 4) {
            ReportBadFile(stream, t, "the collision image is larger than the file");
            return false;
        }
        // Read into a separate buffer so that a short read leaves the old texels and dimensions
        // unchanged.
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

// Transfers a whole texture in either direction: members, then the image section, then the blocks
// and nested textures. The members must come first because they hold the bits and sizes by which
// the later parts are read. Nested textures come back here through SerializeNested with a greater
// depth.
bool Z6Texture::SerializePayload(MetaStream& stream, int depth)
{
    // Each nested texture may announce more of its own, so the recursion needs a limit that does
    // not depend on the file.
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
        // Looked up with find, so that a missing brightness does not add an empty entry to the
        // map. SerializeBlocks uses the same key.
        auto detail = mDetailMaps.find(mDetailMapBrightness);
        if (detail == mDetailMaps.end() || !detail->second)
            mTextureDataFormats.Clear(eDataDetailMap);
        mTplTexutreDataSize = int32_t(mTplTextureData.size());
        mTplAlphaDataSize = int32_t(mTplAlphaData.size());
        mJPEGTextureDataSize = int32_t(mJPEGTextureData.size());
    }
    if (stream.IsWriting() && mbHasTextureData && mTextureDataFormats.Test(eDataImage) &&
        mFlags.Test(eFlagLevelsSkipped) && IsResolutionReduced()) {
        // The skipped levels were never read, and writing the reduced image
        // would lose them for good: such a texture is not written.
        ConsolePrintf(0, "Render",
                      "Texture \"%s\": its top levels were skipped at load; it cannot be written at this texture "
                      "quality.\n",
                      mName.c_str());
        stream.SetFailed();
        return false;
    }
    ::MetaOperation_Serialize(this, GetMetaClassDescription<Z6Texture>(), nullptr, &stream);
    if (stream.HasFailed())
        return false;
    if (mbHasTextureData) {
        if (stream.IsWriting()) {
            if (!WriteTextureData(stream))
                return false;
        } else {
            // The object may already hold a texture from earlier use; it goes before the new image
            // is built.
            _ReleaseD3DTexture();
            if (!ReadTextureData(stream))
                return false;
        }
    }
    return SerializeBlocks(stream, depth) && !stream.HasFailed();
}

// Nothing in the stream marks where a block begins or which one it is. Reader and writer stay in
// step only because both follow this order and the same bits, so changing the order changes the
// format.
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
    // The calls above return nothing, so their failures are collected here, before a nested
    // texture is read from the wrong place.
    if (stream.HasFailed())
        return false;
    if ((bits & eDataBumpMap) && !SerializeNested(stream, mpBumpMap, eTypeBumpMap, depth))
        return false;
    if ((bits & eDataCompanion) && !SerializeNested(stream, mpCompanionTexture, eTypeCompanion, depth))
        return false;
    if (bits & eDataDetailMap) {
        // When reading, this adds an empty slot if there is none. Should the read fail, the slot
        // stays empty, and GetDetailMap treats an empty slot as a missing map. When writing, the
        // slot is filled, since SerializePayload clears the bit otherwise.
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

// Writing requires a filled slot, which SerializePayload ensures by clearing the bits of missing
// textures. Reading builds a new texture and replaces the slot only on success, so a failed read
// keeps what was there.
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

// Writes the device levels out as one DDS image. All levels are locked together because
// DdsFile::Write takes them as an array of views into the locked memory, so unlocking has to wait
// until it returns.
bool Z6Texture::SaveImage(std::vector<uint8_t>& out)
{
    out.clear();
    if (!mpD3DTexture)
        return false;
    EnsureMipLevelsLoaded();
    const uint32_t levelCount = std::min(mpD3DTexture->GetLevelCount(), kMaxTrackedLevels);
    ConstSurfaceView levels[kMaxTrackedLevels];
    // Goes up only after a level has been locked, so it also tells how many to unlock: a failure
    // at level 3 leaves it at 3, and levels 0 to 2 are released.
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

// Writes a 4-byte size followed by that many bytes. Without an image the size is 0 and stands
// alone, which ReadTextureData accepts as a texture with no image.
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
    // An image shorter than one cipher block has nothing to encipher, so it needs no key and is
    // written plain.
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

// Reads the size, decides how many top levels to skip, asks the cache for room and only then
// builds the device texture. A size of 0 or less counts as success without an image.
bool Z6Texture::ReadTextureData(MetaStream& stream)
{
    int32_t size = 0;
    if (stream.ReadData(&size, 4) != 4)
        return false;
    // Taken before RefreshDescription runs, so these keep the dimensions that the members
    // announced.
    mLoadedWidth = mWidth;
    mLoadedHeight = mHeight;
    int skip = (mbIsMipMapped && mFlags.Test(eFlagMaySkipLevels)) ? GetMipSkipCount() : 0;
    // Set or cleared on each read, so that a later load without skipping removes the mark.
    // SerializePayload checks it before it agrees to write.
    mFlags.Set(eFlagLevelsSkipped, skip > 0);
    if (size > 0) {
        if (!FitsInStream(stream, uint64_t(size))) {
            ReportBadFile(stream, *this, "the image is larger than the file");
            return false;
        }
        // The device's copy and the copy it keeps for locks: both count
        // against the cache's budget, and what does not fit is not loaded.
        ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
        // Asks for twice the size in the file: an image of 10 MB needs room for 20 MB. Without a
        // global cache there is no such check.
        if (cache && !cache->MakeRoom(2 * int64_t(size))) {
            ReportBadFile(stream, *this,
                          String::Format("no memory for its image of %lld KB (%lld of %lld MB in use)",
                                         static_cast<long long>((int64_t(size) + 1023) / 1024),
                                         static_cast<long long>(ObjCacheMgr::GetHeapInUse() >> 20),
                                         static_cast<long long>(HeapMeasure::Get().GetBudget() >> 20))
                              .c_str());
            return false;
        }
        ImageSectionReader reader(stream, uint32_t(size));
        if (!reader.ReadHead(mbEncrypted)) {
            if (!stream.HasFailed())
                ReportBadFile(stream, *this, "no cipher key to read its enciphered image");
            return false;
        }
        // The result is kept until Finish has moved the stream past unread levels; the blocks that
        // follow start right after the image.
        const bool created = CreateFromImageSection(reader, skip);
        if (!reader.Finish())
            return false;
        // A texture without the image its file holds is not a loaded texture.
        if (!created) {
            ReportBadFile(stream, *this, "its image was refused");
            return false;
        }
        SetVramSize(size);
    }
    RefreshDescription();
    return true;
}

// Tries first to stream the levels straight into a device texture, which needs no copy of the
// whole image in memory. That works when the file holds a run of levels in the wanted size and
// format; otherwise the image is read whole and converted.
bool Z6Texture::CreateFromImageSection(ImageSectionReader& reader, int skip)
{
    // Limited to 31 because shifting a 32-bit value by 32 or more is undefined. A texture without
    // mip levels has nothing to skip.
    const int shift = mbIsMipMapped ? std::min(skip, 31) : 0;
    DdsFile::Layout layout;
    const SurfaceFormat wantedFormat = SurfaceFormat(mD3DFormat);
    if (DdsFile::ReadLayout(reader.Head(), reader.HeadSize(), reader.Size(), layout, nullptr) &&
        (wantedFormat == eFormatUnknown || wantedFormat == layout.mFormat)) {
        // A side never drops below 1, so 2 shifted by 2 gives 1 instead of 0. A member of 0 leaves
        // the choice to the file's own size.
        const uint32_t width = mWidth ? std::max(mWidth >> shift, 1u) : layout.mWidth;
        const uint32_t height = mHeight ? std::max(mHeight >> shift, 1u) : layout.mHeight;
        const uint32_t wanted = mbIsMipMapped ? GetFullMipLevelCount(width, height) : 1;
        // Looks for the level that has the reduced size with enough levels after it. In a 1024 by
        // 1024 image with 11 levels and a skip of 2, level 2 is 256 by 256 and the 9 levels from
        // there make the full chain.
        for (uint32_t k = 0; k < layout.mLevelCount; ++k)
            if (GetMipLevelSide(layout.mWidth, k) == width && GetMipLevelSide(layout.mHeight, k) == height &&
                layout.mLevelCount - k >= wanted && wanted <= kMaxTrackedLevels) {
                const int direct = ReadLevelsIntoDevice(reader, layout, k, wanted);
                // Only a negative answer leads on to the conversion. A 0 is final, since the image
                // may be partly read by then and ReadAll would refuse it.
                if (direct >= 0)
                    return direct > 0;
                break;
            }
    }
    // Anything else (another size or format, a chain to make) is decoded and
    // converted from the whole image.
    std::vector<uint8_t> data;
    if (!reader.ReadAll(data))
        return false;
    return CreateFromImageBytes(data.data(), data.size(), skip);
}

// Returns 1 when the texture is in place, 0 on a failure that ends the load, and -1 when the
// device offered something else and the caller should convert. The object's members change only at
// the very end, so a failure leaves them as they were.
int Z6Texture::ReadLevelsIntoDevice(ImageSectionReader& reader, const DdsFile::Layout& layout, uint32_t first,
                                    uint32_t count)
{
    const uint32_t width = GetMipLevelSide(layout.mWidth, first), height = GetMipLevelSide(layout.mHeight, first);
    GfxRef<GfxTexture> texture = CreateDeviceTexture(width, height, count, 0, layout.mFormat, ePoolManaged);
    if (!texture)
        return 0;
    GfxSurfaceDesc desc;
    // A device that gave another format or size takes the converting road;
    // nothing of the image has been read yet.
    if (GfxFailed(texture->GetLevelDesc(0, desc)) || desc.mFormat != layout.mFormat || desc.mWidth != width ||
        desc.mHeight != height || texture->GetLevelCount() != count)
        return -1;
    bool opaque = true;
    for (uint32_t level = 0; level < count; ++level) {
        const uint32_t k = first + level;
        GfxLockedRect rect;
        // Skips to the level before locking it, so neither failure leaves this level locked.
        if (!reader.SkipTo(layout.mLevelOffset[k]) || GfxFailed(texture->LockRect(level, rect, nullptr, 0)))
            return 0;
        auto* bits = static_cast<uint8_t*>(rect.mpBits);
        const uint64_t rowBytes = layout.mLevelRowBytes[k];
        bool ok = true;
        // Levels without padding go over in one read. Otherwise each row is placed at the device's
        // pitch: with rows of 100 bytes and a pitch of 128, row 2 starts at byte 256.
        if (uint64_t(rect.mPitch) == rowBytes) {
            ok = reader.Read(bits, layout.mLevelBytes[k]);
        } else {
            // Counted from bytes and not from the height, so it also holds where one stored row
            // covers several lines of texels. The test avoids a division by zero.
            const uint64_t rows = rowBytes ? layout.mLevelBytes[k] / rowBytes : 0;
            for (uint64_t row = 0; ok && row < rows; ++row)
                ok = reader.Read(bits + row * uint64_t(rect.mPitch), rowBytes);
        }
        // Checked while the level is still locked, as the pointer is valid only until then. After
        // the first level that is not opaque, the later ones are no longer scanned.
        opaque = ok && opaque &&
                 AreTexelsOpaque(layout.mFormat, bits, GetMipLevelSide(layout.mWidth, k),
                                 GetMipLevelSide(layout.mHeight, k), size_t(rect.mPitch));
        texture->UnlockRect(level);
        if (!ok)
            return 0;
    }
    SetDeviceTexture(std::move(texture));
    mbOpaqueTexels = opaque;
    mNumMipLevels = count;
    MarkAllLevelsLoaded();
    return 1;
}

// Builds the device texture from a complete image in memory, with the same choice of levels as
// CreateFromImageSection. Levels that match are copied as they are; anything else goes through
// CreateImageFromDds first.
bool Z6Texture::CreateFromImageBytes(const uint8_t* data, size_t size, int skip)
{
    ImageRequest request;
    const int shift = mbIsMipMapped ? std::min(skip, 31) : 0;
    // Zero stands for the file's own side here; the search below replaces it with the size found
    // in the image.
    request.mWidth = mWidth ? std::max(mWidth >> shift, 1u) : 0;
    request.mHeight = mHeight ? std::max(mHeight >> shift, 1u) : 0;
    request.mLevels = mbIsMipMapped ? 0 : 1;
    request.mFormat = SurfaceFormat(mD3DFormat);
    // The common case needs no conversion: the file holds the levels asked
    // for in the format asked for, and they go to the device as they are.
    DdsFile::Contents contents;
    // Decides the source for the rest of the method: when set, it points into contents, and when
    // null, the levels come from image. Both objects must live until the copying is done.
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
    bool opaque = true;
    for (uint32_t level = 0; level < levelCount; ++level) {
        GfxLockedRect rect;
        if (GfxFailed(texture->LockRect(level, rect, nullptr, 0)))
            return false;
        const ConstSurfaceView source = levels ? levels[level] : ConstSurfaceView(image.GetLevel(level));
        uint64_t rowBytes = 0;
        uint32_t rows = 0;
        // The copy goes row by row with the bytes a row really uses, because source and device may
        // pad their rows differently.
        GetSurfaceSize(source.mWidth, source.mHeight, source.mFormat, nullptr, &rowBytes, &rows);
        GfxSurfaceDesc desc;
        texture->GetLevelDesc(level, desc);
        bool ok = true;
        if (desc.mFormat == source.mFormat) {
            for (uint32_t row = 0; row < rows; ++row)
                std::memcpy(static_cast<uint8_t*>(rect.mpBits) + size_t(row) * rect.mPitch,
                            source.mpData + row * source.mPitch, rowBytes);
        } else {
            // The device gave the nearest format it has (24-bit texels as 32-bit).
            const SurfaceView target{desc.mFormat, desc.mWidth, desc.mHeight, static_cast<uint8_t*>(rect.mpBits),
                                     size_t(rect.mPitch)};
            ok = LoadSurface(target, nullptr, source, nullptr, eImageFilterNone);
        }
        // Looks at the device's copy in the device's format, so the answer also holds after a
        // conversion.
        opaque = ok && opaque &&
                 AreTexelsOpaque(desc.mFormat, static_cast<const uint8_t*>(rect.mpBits), desc.mWidth, desc.mHeight,
                                 size_t(rect.mPitch));
        texture->UnlockRect(level);
        if (!ok)
            return false;
    }
    SetDeviceTexture(std::move(texture));
    mbOpaqueTexels = opaque;
    mNumMipLevels = levelCount;
    MarkAllLevelsLoaded();
    return true;
}

// Takes size, format and mip state from the image itself, before CreateFromImageBytes reads those
// members as its request. An incomplete chain is converted: a 256 by 256 image with 3 levels is
// short of the 9 wanted.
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
    // The size is held at INT32_MAX because a larger one would not fit the int32_t passed on.
    SetVramSize(int32_t(std::min<size_t>(size, INT32_MAX)));
    RefreshDescription();
    return true;
}
