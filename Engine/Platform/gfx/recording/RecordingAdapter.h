#pragma once

#include <cstdint>
#include <vector>

#include "Platform/gfx/GfxCaps.h"
#include "Platform/gfx/GfxDisplayMode.h"
#include "Platform/gfx/GfxResourceDesc.h"
#include "Platform/gfx/GfxResult.h"
#include "Platform/gfx/GfxSystem.h"

// What a recording adapter answers; tests set the fields before they ask.
// The defaults describe a capable adapter: shader model 3 with both shader
// languages, every optional texture operation, filter and attribute type,
// 16x anisotropy, textures up to 8192, four render targets; a 1280 x 720
// desktop of X8R8G8B8 and five modes of that format; every format with a
// memory layout supported (depth formats for depth buffers); no multisampling.
struct RecordingAdapter {
    RecordingAdapter();

    GfxAdapterIdentifier mIdentifier;
    GfxCaps mCaps;
    GfxResult mCapsResult = eResultOk; // what GetDeviceCaps answers
    GfxDisplayMode mDisplayMode;
    GfxResult mDisplayModeResult = eResultOk;
    // A display nobody sees: its modes bound no size.
    bool mbHeadless = false;
    // Every mode in the adapter's order; each format's list is filtered from it.
    std::vector<GfxDisplayMode> mModes;

    // A format check that CheckDeviceFormat refuses: `format` for a resource of
    // `type` (0: any) asked with all bits of `usage` (0: any usage).
    struct RefusedFormat {
        SurfaceFormat mFormat;
        uint32_t mUsage;
        uint32_t mType;
    };
    std::vector<RefusedFormat> mRefusedFormats;
    void RefuseFormat(SurfaceFormat format, uint32_t usage = 0, uint32_t type = 0)
    {
        mRefusedFormats.push_back({format, usage, type});
    }

    // Row pitches of locked surfaces are rounded up to a multiple of this, so
    // tests can check that callers step rows by the pitch, not the row's bytes.
    uint32_t mPitchAlignment = 1;

    // Quality levels of each multisample type 0..16 (0: not supported; type 0,
    // no multisampling, is always supported with one level).
    uint32_t mMultisampleLevels[17] = {};

    // What CheckDeviceFormat answers for these arguments.
    GfxResult CheckFormat(uint32_t usage, GfxResourceType type, SurfaceFormat format) const;
};
