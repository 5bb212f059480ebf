#pragma once

#include <vector>

#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxSystem.h"
#include "Platform/gfx/recording/RecordingAdapter.h"

// The graphics system of the recording device: adapters whose answers the
// test scripts, and devices that keep their resources in CPU memory and
// record every call. Make it with GfxRef<RecordingSystem>::Adopt(new RecordingSystem).
class RecordingSystem : public GfxSystem {
public:
    RecordingSystem();

    // One adapter by default; tests add more or change their answers.
    std::vector<RecordingAdapter> mAdapters;
    // What the next CreateDevice answers (eResultOk: a device is made).
    GfxResult mCreateDeviceResult = eResultOk;

    uint32_t GetAdapterCount() override;
    GfxResult GetAdapterIdentifier(uint32_t adapter, GfxAdapterIdentifier& out) override;
    GfxResult GetDeviceCaps(uint32_t adapter, GfxCaps& out) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, SurfaceFormat format) override;
    GfxResult EnumAdapterModes(uint32_t adapter, SurfaceFormat format, uint32_t index, GfxDisplayMode& out) override;
    GfxResult GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode& out) override;
    bool IsHeadless(uint32_t adapter) override;
    GfxResult CheckDeviceFormat(uint32_t adapter, SurfaceFormat displayFormat, uint32_t usage, GfxResourceType type,
                                SurfaceFormat format) override;
    GfxResult CheckDeviceMultiSampleType(uint32_t adapter, SurfaceFormat format, bool windowed, uint32_t type,
                                         uint32_t* qualityLevels) override;
    // Makes a RecordingDevice with a copy of the adapter's answers.
    GfxResult CreateDevice(uint32_t adapter, void* window, uint32_t flags, GfxPresentParams& params,
                           GfxDevice** out) override;

private:
    const RecordingAdapter* FindAdapter(uint32_t adapter) const;
};
