#pragma once

#include <cstdint>

#include "core/text/String.h"
#include "Platform/gfx/GfxCaps.h"
#include "Platform/gfx/GfxDisplayMode.h"
#include "Platform/gfx/GfxObject.h"
#include "Platform/gfx/GfxPresentParams.h"
#include "Platform/gfx/GfxResourceDesc.h"
#include "Platform/gfx/GfxResult.h"

class GfxDevice;

struct GfxAdapterIdentifier {
    String mDescription; // the adapter's name as a person reads it
    String mDriver;
    uint32_t mVendorId = 0;
    uint32_t mDeviceId = 0;
    uint64_t mVideoMemory = 0; // bytes; 0 when unknown
    uint64_t mDedicatedVideoMemory = 0;
};

// The display adapters and what they can do, and the maker of devices: what
// the renderer asks before it has a device. Main thread only.
class GfxSystem : public GfxObject {
public:
    virtual uint32_t GetAdapterCount() = 0;
    virtual GfxResult GetAdapterIdentifier(uint32_t adapter, GfxAdapterIdentifier& out) = 0;
    virtual GfxResult GetDeviceCaps(uint32_t adapter, GfxCaps& out) = 0;
    // The display modes of `format`, in the adapter's order.
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, SurfaceFormat format) = 0;
    virtual GfxResult EnumAdapterModes(uint32_t adapter, SurfaceFormat format, uint32_t index, GfxDisplayMode& out) = 0;
    // The mode the display shows now.
    virtual GfxResult GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode& out) = 0;
    // True when nobody sees the adapter's display (a headless video
    // driver): its modes and desktop are made up and bound no size.
    virtual bool IsHeadless(uint32_t /*adapter*/) { return false; }
    // eResultOk when a resource of `type` (a GfxResourceType) in `format`,
    // with the GfxUsage bits of `usage`, works while the display runs
    // `displayFormat`; eResultNotAvailable when not.
    virtual GfxResult CheckDeviceFormat(uint32_t adapter, SurfaceFormat displayFormat, uint32_t usage,
                                        GfxResourceType type, SurfaceFormat format) = 0;
    // eResultOk when surfaces of `format` can be multisampled with `type`
    // (1: non-maskable with quality levels, 2..16 samples); `qualityLevels`
    // (may be null) then gets the number of quality levels, at least 1.
    virtual GfxResult CheckDeviceMultiSampleType(uint32_t adapter, SurfaceFormat format, bool windowed, uint32_t type,
                                                 uint32_t* qualityLevels) = 0;
    // A device for `window` (GfxCreateFlags in `flags`); the device's back
    // buffer follows `params`, whose unknown back-buffer format becomes the
    // display's. Failures: eResultNotAvailable, eResultOutOfVideoMemory,
    // eResultDeviceLost, eResultInvalidCall.
    virtual GfxResult CreateDevice(uint32_t adapter, void* window, uint32_t flags, GfxPresentParams& params,
                                   GfxDevice** out) = 0;
};
