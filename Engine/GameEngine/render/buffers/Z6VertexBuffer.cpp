/*
 * Owns one device vertex buffer and keeps its size, usage and lock state in step with it. Create
 * records the layout and has EnsureCreated ask the device for memory; that can leave no buffer,
 * which shows only when Lock fails. Lock exposes the bytes through mpData, which the copying and
 * reading methods work on, and Unlock withdraws them. A dynamic buffer drops its device buffer in
 * ReleaseDeviceObjects and gets a new one at the next Lock, so its owner must fill it again.
 */
#include "render/buffers/Z6VertexBuffer.h"

#include <algorithm>
#include <cstring>

#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxVertexBuffer.h"
#include "render/buffers/DeviceBufferReuse.h"
#include "render/buffers/VertexElementCodec.h"
#include "render/device/RenderDevice.h"
#include "render/device/ReportD3DAllocFailure.h"

Z6VertexBuffer::Z6VertexBuffer() = default;

Z6VertexBuffer::~Z6VertexBuffer()
{
    ReleaseBuffer();
}

void Z6VertexBuffer::ReleaseBuffer()
{
    if (mpBuffer) {
        // The lock has to end before the reference is given up; afterwards the pointer may no
        // longer be used.
        if (mbLocked)
            mpBuffer->Unlock();
        mpBuffer->Release();
    }
    mpBuffer = nullptr;
    mbLocked = false;
    mpData = nullptr;
}

void Z6VertexBuffer::ReleaseDeviceObjects()
{
    // Static buffers are made in the managed pool, which survives a device reset, so they stay.
    if (mUsage == kUsageDynamic)
        ReleaseBuffer();
}

bool Z6VertexBuffer::Create(int32_t vertexCount, int32_t vertexSize, int32_t type, int32_t usage)
{
    // A device buffer of the same vertex size and use that holds as many
    // vertices is kept (unless it is shared or of another device): text whose
    // words change is refilled, not remade.
    if (!mbLocked && vertexCount > 0 && vertexSize == mVertSize && usage == mUsage &&
        int64_t(vertexCount) * vertexSize <= int64_t(ReusableBufferBytes(mpBuffer))) {
        // With room for 100 vertices of 12 bytes (1200), a request for 80 needs 960 and lands
        // here. Vertex size and usage already match, so only count and type change.
        mNumVerts = vertexCount;
        mType = type;
        return true;
    }
    ReleaseBuffer();
    mNumVerts = vertexCount;
    mVertSize = vertexSize;
    mType = type;
    mUsage = usage;
    EnsureCreated();
    return true;
}

void Z6VertexBuffer::EnsureCreated()
{
    GfxDevice* device = RenderDevice::GetDevice();
    if (mpBuffer || mNumVerts <= 0 || mVertSize <= 0 || !device)
        return;
    const int64_t bytes = int64_t(mNumVerts) * mVertSize;
    // Sizes no file may give are never asked of the device.
    if (bytes > kMaxBytes)
        return;
    const bool dynamic = mUsage == kUsageDynamic;
    uint32_t usage = dynamic ? uint32_t(eUsageWriteOnly | eUsageDynamic) : 0u;
    if (RenderDevice::State().mSoftwareVertexProcessing)
        usage |= eUsageSoftwareProcessing;
    SetVramSize(int32_t(bytes));
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const GfxResult result =
            device->CreateVertexBuffer(uint32_t(bytes), usage, dynamic ? ePoolDefault : ePoolManaged, &mpBuffer);
        if (GfxSucceeded(result) && mpBuffer)
            return;
        mpBuffer = nullptr;
        if (!ReportD3DAllocFailure(result, bytes))
            return;
    }
}

uint32_t Z6VertexBuffer::SetVertexComponent(int slot, uint32_t offset, uint32_t count, int32_t type)
{
    if (slot < 0 || slot >= kVertexSlotCount)
        return 0;
    Z6VertexComponent& component = mVertexComponents[size_t(slot)];
    component = {offset, count, type};
    return GetVertexComponentSize(component);
}

bool Z6VertexBuffer::Lock(bool readOnly)
{
    // Success without vertices leaves mpData null, so callers test the pointer as well as the
    // result.
    if (mbLocked || mNumVerts == 0)
        return true;
    uint32_t flags = readOnly ? uint32_t(eLockReadOnly) : 0u;
    if (mUsage == kUsageDynamic) {
        // A device reset may have taken it.
        EnsureCreated();
        // Discarding gives up the old contents and replaces the read-only flag, so whoever locks a
        // dynamic buffer must write all the vertices it will draw.
        flags = eLockDiscard;
    }
    if (!mpBuffer)
        return false;
    void* data = nullptr;
    if (GfxSucceeded(mpBuffer->Lock(0, 0, &data, flags)) && data) {
        mbLocked = true;
        mpData = static_cast<uint8_t*>(data);
    }
    return mbLocked;
}

bool Z6VertexBuffer::Unlock()
{
    // If the device refuses, the locked state and pointer stay as they were and the result is
    // false.
    if (mbLocked && mNumVerts > 0 && GfxSucceeded(mpBuffer->Unlock())) {
        mbLocked = false;
        mpData = nullptr;
    }
    return !mbLocked;
}

void Z6VertexBuffer::SetVertex(int index, const void* data)
{
    if (mpData && index >= 0 && index < mNumVerts)
        std::memcpy(mpData + size_t(index) * size_t(mVertSize), data, size_t(mVertSize));
}

void Z6VertexBuffer::CopyStrided(const void* source, uint32_t sourceStride, Z6VertexBuffer& target,
                                 uint32_t targetOffset, uint32_t targetStride, uint32_t count)
{
    // A lock the caller already holds is used as it is, and the Unlock at the end closes it too.
    if (!target.Lock() || !target.mpData)
        return;
    // Never past the target's vertices, nor past the end of its buffer.
    const size_t bytes = size_t(target.mNumVerts) * size_t(target.mVertSize);
    const auto* from = static_cast<const uint8_t*>(source);
    size_t to = targetOffset;
    // For 2 target vertices of 20 bytes (40 in all), offset 12 and an 8-byte source, writes land
    // at 12 and 32. The next would start at 52, so the loop stops whatever count says.
    for (uint32_t i = 0; i < count && to + sourceStride <= bytes; ++i, from += sourceStride, to += targetStride)
        std::memcpy(target.mpData + to, from, sourceStride);
    target.Unlock();
}

bool Z6VertexBuffer::ReadComponent(std::vector<float>& out, uint32_t& stride, uint32_t maxCount, int slot)
{
    if (slot < 0 || slot >= kVertexSlotCount)
        return false;
    const Z6VertexComponent& component = mVertexComponents[size_t(slot)];
    if (component.mCount == 0 || component.mType == eVTypeNone || !Lock(true) || !mpData)
        return false;
    // The stride counts floats, not bytes, and is capped at 4, the width of the scale array below.
    stride = std::min<uint32_t>(component.mCount, 4);
    const uint32_t count = std::min<uint32_t>(uint32_t(mNumVerts), maxCount);
    out.assign(size_t(count) * stride, 0.0f);
    float largest[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < count; ++i)
        VertexElementCodec::DecodeComponent(component, mpData + size_t(i) * size_t(mVertSize), &out[size_t(i) * stride],
                                            largest);
    Unlock();
    return true;
}
