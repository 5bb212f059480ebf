#pragma once

#include <cstdint>

#include "Platform/image/SurfaceFormat.h"

enum GfxSwapEffect : uint32_t {
    eSwapDiscard = 1, // the back buffer's contents are undefined after Present
};

enum GfxPresentFlags : uint32_t {
    // The depth-stencil contents are undefined after Present.
    ePresentDiscardDepthStencil = 1 << 0,
};

enum GfxPresentInterval : uint32_t {
    ePresentIntervalDefault = 0,
    ePresentIntervalOne = 1,       // waits for the display's refresh
    ePresentIntervalImmediate = 2, // never waits
};

// Device creation flags (GfxSystem::CreateDevice).
enum GfxCreateFlags : uint32_t {
    eCreateFpuPreserve = 1 << 0,
    eCreateSoftwareVertexProcessing = 1 << 1,
    eCreateHardwareVertexProcessing = 1 << 2,
    // Either, switched with GfxDevice::SetSoftwareVertexProcessing.
    eCreateMixedVertexProcessing = 1 << 3,
};

// How a device presents: the back buffer, its depth-stencil buffer, the window.
struct GfxPresentParams {
    uint32_t mBackBufferWidth = 0;
    uint32_t mBackBufferHeight = 0;
    // eFormatUnknown: the display's format (windowed only).
    SurfaceFormat mBackBufferFormat = eFormatUnknown;
    uint32_t mBackBufferCount = 1;
    uint32_t mMultiSampleType = 0; // 0 none, 1 non-maskable (quality levels), 2..16 samples
    uint32_t mMultiSampleQuality = 0;
    GfxSwapEffect mSwapEffect = eSwapDiscard;
    // The platform window (an SDL window for the OpenGL device); may be null
    // for a device that only records.
    void* mpDeviceWindow = nullptr;
    bool mbWindowed = true;
    bool mbEnableAutoDepthStencil = false;
    SurfaceFormat mAutoDepthStencilFormat = eFormatUnknown;
    uint32_t mFlags = 0; // GfxPresentFlags
    uint32_t mFullScreenRefreshRate = 0;
    GfxPresentInterval mPresentationInterval = ePresentIntervalDefault;
};
