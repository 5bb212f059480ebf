#pragma once

#include <cstdint>
#include <vector>

#include "meta/Flags.h"
#include "render/resources/Z6RenderResource.h"

class GfxIndexBuffer;
class MetaStream;

// One device index buffer of 16-bit (format 101) or 32-bit (102) indices.
// Main thread only.
class Z6IndexBuffer : public Z6RenderResource {
public:
    static constexpr int32_t kFormat16 = 101;
    static constexpr int32_t kFormat32 = 102;
    static constexpr uint32_t kFlagCompressed = 1;
    // mUsage: a write-only buffer in the default pool.
    static constexpr int32_t kUsageWriteOnly = 1;
    static constexpr int32_t kMaxIndexCount = 1 << 26;
    static constexpr int kCreateAttempts = 3;

    Z6IndexBuffer();
    // Shares the other's device buffer (one more reference); not locked.
    Z6IndexBuffer(const Z6IndexBuffer& other);
    Z6IndexBuffer& operator=(const Z6IndexBuffer&) = delete;
    ~Z6IndexBuffer() override;

    // Stores format, count and usage and makes the device buffer. True.
    bool Create(int32_t count, int32_t format, int32_t usage);
    // True when locked (already, or now); false without a device buffer.
    bool Lock();
    bool Unlock();
    bool IsLocked() const { return mbLocked; }
    // The index at i (0 outside the buffer or unlocked).
    uint32_t GetIndex(int i) const;
    void SetIndex(int i, uint32_t value);
    int32_t GetIndexSize() const { return mIndexSize; }
    GfxIndexBuffer* GetDeviceBuffer() const { return mpBuffer; }

    // The stored header: the locked flag as a stored bool ('0' or '1'; the
    // older four-byte form is read too), then format, count, flags and usage,
    // 17 bytes as written. Reading refuses formats other than 101 and 102 and
    // counts above kMaxIndexCount (false, stream failed).
    bool SerializeMembers(MetaStream& stream);
    // The index data, raw or compressed (16-bit only, read only). Reading
    // checks the count against the stream before anything is made, makes a
    // managed buffer whatever usage the header gave, and hands the indices
    // to `copy` when given.
    bool SerializeIndexData(MetaStream& stream, std::vector<uint8_t>* copy = nullptr);

    bool mbLocked = false;
    int32_t mFormat = kFormat16;
    int32_t mNumIndicies = 0;
    Flags mFlags;
    int32_t mUsage = 0;

private:
    void ReleaseBuffer();

    GfxIndexBuffer* mpBuffer = nullptr;
    int32_t mIndexSize = 0;
    uint8_t* mpData = nullptr;
};
