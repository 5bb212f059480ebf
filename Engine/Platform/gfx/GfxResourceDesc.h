#pragma once

#include <cstdint>

#include "Platform/image/SurfaceFormat.h"

// Where a resource's memory lives.
//   Default: the device's own memory. Lost with the device: every default-pool
//            resource must be released before Reset, and made again after it.
//   Managed: the device keeps a copy and restores it; survives Reset.
//   SystemMem: CPU memory the device can copy from or into (screen captures).
enum GfxPool : uint32_t {
    ePoolDefault = 0,
    ePoolManaged = 1,
    ePoolSystemMem = 2,
};

// Creation usage flags, and the two format-query flags of CheckDeviceFormat.
enum GfxUsage : uint32_t {
    eUsageRenderTarget = 1 << 0,
    eUsageDepthStencil = 1 << 1,
    eUsageWriteOnly = 1 << 2,          // buffers: never read back through Lock
    eUsageSoftwareProcessing = 1 << 3, // buffers: read by software vertex processing
    eUsageDynamic = 1 << 4,            // buffers: refilled often, locked with eLockDiscard
    eUsageQuerySRGBRead = 1 << 8,      // CheckDeviceFormat: sampled as sRGB
    eUsageQuerySRGBWrite = 1 << 9,     // CheckDeviceFormat: written as sRGB
};

enum GfxLock : uint32_t {
    eLockReadOnly = 1 << 0,
    eLockNoOverwrite = 1 << 1,
    // Dynamic buffers: the old contents are dropped and the lock never waits.
    eLockDiscard = 1 << 2,
};

enum GfxResourceType : uint32_t {
    eResourceSurface = 1,
    eResourceTexture = 2,
    eResourceVertexBuffer = 3,
    eResourceIndexBuffer = 4,
};

enum GfxClear : uint32_t {
    eClearTarget = 1,
    eClearZBuffer = 2,
    eClearStencil = 4,
};

// A colour as 0xAARRGGBB.
constexpr uint32_t GfxColorARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// Pixels from (mLeft, mTop) up to but not including (mRight, mBottom).
struct GfxRect {
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mRight = 0;
    int32_t mBottom = 0;

    bool operator==(const GfxRect&) const = default;
};

// The device viewport in pixels of the render target, and its depth range.
struct GfxViewport {
    uint32_t mX = 0;
    uint32_t mY = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    float mMinZ = 0.0f;
    float mMaxZ = 1.0f;

    bool operator==(const GfxViewport&) const = default;
};

struct GfxSurfaceDesc {
    SurfaceFormat mFormat = eFormatUnknown;
    GfxResourceType mType = eResourceSurface;
    uint32_t mUsage = 0;
    GfxPool mPool = ePoolDefault;
    uint32_t mMultiSampleType = 0; // 0 none, 1 non-maskable (quality levels), 2..16 samples
    uint32_t mMultiSampleQuality = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};

struct GfxBufferDesc {
    SurfaceFormat mFormat = eFormatVertexData; // eFormatIndex16 or eFormatIndex32 for indices
    GfxResourceType mType = eResourceVertexBuffer;
    uint32_t mUsage = 0;
    GfxPool mPool = ePoolManaged;
    uint32_t mSize = 0; // bytes
};

// A locked rectangle: its first row and the bytes from one row to the next
// (at least the row's bytes; rows of block-compressed formats are rows of 4x4 blocks).
struct GfxLockedRect {
    int32_t mPitch = 0;
    void* mpBits = nullptr;
};
