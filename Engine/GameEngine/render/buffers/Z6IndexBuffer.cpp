/*
 * Owns a device index buffer, gives locked access to its indices and loads or saves them through a
 * stream. SerializeMembers must run before SerializeIndexData, which takes the count, format,
 * usage and compressed flag from the members. Loading decodes into a plain byte vector first and
 * only then creates, locks and fills the device buffer, so bad data never reaches it. GetIndex and
 * SetIndex work only between Lock and Unlock, while mpData is set.
 */
#include "render/buffers/Z6IndexBuffer.h"

#include <cstring>

#include "meta/MetaStream.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxIndexBuffer.h"
#include "render/buffers/CompressedIndexStream.h"
#include "render/buffers/DeviceBufferReuse.h"
#include "render/buffers/VertexBitBlock.h"
#include "render/device/RenderDevice.h"
#include "render/device/ReportD3DAllocFailure.h"

Z6IndexBuffer::Z6IndexBuffer() = default;

// The copy shares the device buffer and holds its own reference. While both live, Create refuses
// to refill the buffer in place, as ReusableBufferBytes then counts more than one owner.
Z6IndexBuffer::Z6IndexBuffer(const Z6IndexBuffer& other)
    : Z6RenderResource(other), mbLocked(other.mbLocked), mFormat(other.mFormat), mNumIndicies(other.mNumIndicies),
      mpBuffer(other.mpBuffer), mIndexSize(other.mIndexSize)
{
    if (mpBuffer)
        mpBuffer->AddRef();
}

Z6IndexBuffer::~Z6IndexBuffer()
{
    ReleaseBuffer();
}

void Z6IndexBuffer::ReleaseBuffer()
{
    if (mpBuffer) {
        // The lock has to end before the reference goes, since the buffer may not survive the
        // Release.
        if (mbLocked && mpData)
            mpBuffer->Unlock();
        mpBuffer->Release();
    }
    mpBuffer = nullptr;
    mbLocked = false;
    mpData = nullptr;
}

// True does not promise a device buffer: with no device, or a count out of range, only the members
// are set. Lock is what tells, being false without a buffer.
bool Z6IndexBuffer::Create(int32_t count, int32_t format, int32_t usage)
{
    // A device buffer of the same format and use that holds as many indices
    // is kept (unless it is shared or of another device): text whose words
    // change is refilled, not remade.
    if (!mbLocked && count > 0 && format == mFormat && usage == mUsage &&
        int64_t(count) * (format == kFormat16 ? 2 : 4) <= int64_t(ReusableBufferBytes(mpBuffer))) {
        // Only the count changes: 100 16-bit indices need 200 bytes, so a 256-byte buffer stays,
        // with its old contents until it is refilled.
        mNumIndicies = count;
        return true;
    }
    ReleaseBuffer();
    mFormat = format;
    mNumIndicies = count;
    mUsage = usage;
    mIndexSize = format == kFormat16 ? 2 : 4;
    GfxDevice* device = RenderDevice::GetDevice();
    if (count <= 0 || count > kMaxIndexCount || !device)
        return true;
    uint32_t flags = usage == kUsageWriteOnly ? uint32_t(eUsageWriteOnly) : 0u;
    if (RenderDevice::State().mSoftwareVertexProcessing)
        flags |= eUsageSoftwareProcessing;
    // Widened first, so the product cannot overflow 32 bits.
    const int64_t bytes = int64_t(mIndexSize) * count;
    const SurfaceFormat gfxFormat = format == kFormat16 ? eFormatIndex16 : eFormatIndex32;
    const GfxPool pool = usage == kUsageWriteOnly ? ePoolDefault : ePoolManaged;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const GfxResult result = device->CreateIndexBuffer(uint32_t(bytes), flags, gfxFormat, pool, &mpBuffer);
        if (GfxSucceeded(result) && mpBuffer)
            break;
        mpBuffer = nullptr;
        // Tries again only while the failure report returns true, and at most kCreateAttempts
        // times.
        if (!ReportD3DAllocFailure(result, bytes))
            break;
    }
    SetVramSize(int32_t(bytes));
    return true;
}

// Locks do not nest: a second call just succeeds, and a single Unlock ends them all.
bool Z6IndexBuffer::Lock()
{
    if (!mpBuffer)
        return false;
    if (mbLocked)
        return true;
    void* data = nullptr;
    if (GfxSucceeded(mpBuffer->Lock(0, 0, &data, 0)) && data) {
        mbLocked = true;
        mpData = static_cast<uint8_t*>(data);
    }
    return mbLocked;
}

bool Z6IndexBuffer::Unlock()
{
    // When the device refuses the unlock, the flag and pointer stay, so the buffer still counts as
    // locked and the call returns false. A buffer that was never locked gives true.
    if (mpBuffer && mbLocked && mpData && GfxSucceeded(mpBuffer->Unlock())) {
        mbLocked = false;
        mpData = nullptr;
    }
    return !mbLocked;
}

// Returns 0 when unlocked or out of range, which a caller cannot tell from a stored index 0.
uint32_t Z6IndexBuffer::GetIndex(int i) const
{
    if (!mpData || i < 0 || i >= mNumIndicies)
        return 0;
    if (mIndexSize == 2) {
        uint16_t value;
        std::memcpy(&value, mpData + size_t(i) * 2, 2);
        return value;
    }
    if (mIndexSize == 4) {
        uint32_t value;
        std::memcpy(&value, mpData + size_t(i) * 4, 4);
        return value;
    }
    return 0;
}

void Z6IndexBuffer::SetIndex(int i, uint32_t value)
{
    if (!mpData || i < 0 || i >= mNumIndicies)
        return;
    if (mIndexSize == 2) {
        // Keeps the low 16 bits: 65537 is stored as 1.
        const uint16_t narrow = uint16_t(value);
        std::memcpy(mpData + size_t(i) * 2, &narrow, 2);
    } else if (mIndexSize == 4) {
        std::memcpy(mpData + size_t(i) * 4, &value, 4);
    }
}

bool Z6IndexBuffer::SerializeMembers(MetaStream& stream)
{
    bool locked = mbLocked;
    // The order of these four values after the flag is the stored layout, shared by reading and
    // writing.
    int32_t values[4] = {mFormat, mNumIndicies, int32_t(mFlags.mFlags), mUsage};
    stream.SerializeBool(locked);
    stream.Serialize(values, sizeof(values));
    if (stream.HasFailed())
        return false;
    if (stream.IsWriting())
        return true;
    // Checked before ReleaseBuffer, so refused values leave the present buffer and members as they
    // were.
    if ((values[0] != kFormat16 && values[0] != kFormat32) || values[1] < 0 || values[1] > kMaxIndexCount) {
        stream.SetFailed();
        return false;
    }
    ReleaseBuffer();
    // The stored flag says nothing about this buffer, which is not locked.
    mFormat = values[0];
    mNumIndicies = values[1];
    mFlags.mFlags = uint32_t(values[2]);
    mUsage = values[3];
    mIndexSize = mFormat == kFormat16 ? 2 : 4;
    return true;
}

bool Z6IndexBuffer::SerializeIndexData(MetaStream& stream, std::vector<uint8_t>* copy)
{
    const bool compressed = mFlags.Test(kFlagCompressed);
    if (stream.IsWriting()) {
        // There is no encoder here, so a buffer flagged as compressed cannot be written.
        if (compressed)
            return false;
        const int bytes = mNumIndicies * mIndexSize;
        if (bytes <= 0)
            return true;
        if (!Lock())
            return false;
        const bool written = stream.WriteData(mpData, bytes) == bytes;
        Unlock();
        return written;
    }
    const int32_t indexSize = mFormat == kFormat16 ? 2 : 4;
    const int64_t bytes = int64_t(mNumIndicies) * indexSize;
    if (mNumIndicies < 0 || mNumIndicies > kMaxIndexCount) {
        stream.SetFailed();
        return false;
    }
    std::vector<uint8_t> indices;
    if (!compressed) {
        // Tested before the resize, so a count the stream cannot back allocates nothing.
        if (bytes > stream.GetBytesLeftInBlock()) {
            stream.SetFailed();
            return false;
        }
        indices.resize(size_t(bytes));
        if (bytes > 0 && stream.ReadData(indices.data(), int(bytes)) != int(bytes))
            return false;
    } else {
        CompressedIndexStream block;
        if (!block.Read(stream))
            return false;
        // Compressed indices are 16-bit, and each after the first takes a bit at least.
        if (mFormat != kFormat16 || uint64_t(mNumIndicies) > block.MaxIndices()) {
            stream.SetFailed();
            return false;
        }
        indices.resize(size_t(bytes));
        if (!DecodeIndexStream(block, uint32_t(mNumIndicies), reinterpret_cast<uint16_t*>(indices.data()))) {
            stream.SetFailed();
            return false;
        }
    }
    // A file's indices have no other copy: in the write-only default pool
    // they would block every device reset (or be lost to one), so they go
    // to the managed pool whatever the file asks.
    if (mUsage == kUsageWriteOnly)
        mUsage = 0;
    Create(mNumIndicies, mFormat, mUsage);
    if (bytes > 0) {
        // Also the way out when Create made no device buffer; the stream has been read past the
        // indices by then.
        if (!Lock())
            return false;
        std::memcpy(mpData, indices.data(), size_t(bytes));
        Unlock();
    }
    // Moves the bytes away, so it has to follow the memcpy. `copy` is left alone on failure and
    // when writing.
    if (copy)
        *copy = std::move(indices);
    return true;
}
