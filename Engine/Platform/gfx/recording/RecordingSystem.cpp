/*
 * Answers adapter queries from the entries in mAdapters and creates recording devices from them.
 * Each call that takes an adapter index resolves it through FindAdapter first; an unknown index
 * gives eResultInvalidCall, a count of 0 or false, depending on the return type. Scripted failures
 * are returned before any output is filled in. Since the entries are public and read anew on each
 * call, a change to them shows in the next answer.
 */
#include "Platform/gfx/recording/RecordingSystem.h"

#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/recording/RecordingDevice.h"

RecordingSystem::RecordingSystem() : mAdapters(1) {}

// The pointer leads into the vector, so it must not be kept across a change to the size of
// mAdapters.
const RecordingAdapter* RecordingSystem::FindAdapter(uint32_t adapter) const
{
    return adapter < mAdapters.size() ? &mAdapters[adapter] : nullptr;
}

uint32_t RecordingSystem::GetAdapterCount()
{
    return uint32_t(mAdapters.size());
}

GfxResult RecordingSystem::GetAdapterIdentifier(uint32_t adapter, GfxAdapterIdentifier& out)
{
    const RecordingAdapter* found = FindAdapter(adapter);
    if (!found)
        return eResultInvalidCall;
    out = found->mIdentifier;
    return eResultOk;
}

GfxResult RecordingSystem::GetDeviceCaps(uint32_t adapter, GfxCaps& out)
{
    const RecordingAdapter* found = FindAdapter(adapter);
    if (!found)
        return eResultInvalidCall;
    if (GfxFailed(found->mCapsResult))
        return found->mCapsResult;
    out = found->mCaps;
    // The ordinal comes from the index asked for, so a copied entry still reports its own
    // position.
    out.mAdapterOrdinal = adapter;
    return eResultOk;
}

uint32_t RecordingSystem::GetAdapterModeCount(uint32_t adapter, SurfaceFormat format)
{
    const RecordingAdapter* found = FindAdapter(adapter);
    uint32_t count = 0;
    // Uses the same format filter as EnumAdapterModes, so each index below this count finds a mode
    // there.
    if (found)
        for (const GfxDisplayMode& mode : found->mModes)
            count += mode.mFormat == format;
    return count;
}

GfxResult RecordingSystem::EnumAdapterModes(uint32_t adapter, SurfaceFormat format, uint32_t index, GfxDisplayMode& out)
{
    const RecordingAdapter* found = FindAdapter(adapter);
    if (!found)
        return eResultInvalidCall;
    for (const GfxDisplayMode& mode : found->mModes) {
        if (mode.mFormat != format)
            continue;
        // The index counts only modes of the wanted format. For formats A, B, A, index 1 of A is
        // the third entry. The function returns when the index reaches 0, so the decrement never
        // carries on from a wrapped value.
        if (index-- == 0) {
            out = mode;
            return eResultOk;
        }
    }
    return eResultInvalidCall;
}

GfxResult RecordingSystem::GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode& out)
{
    const RecordingAdapter* found = FindAdapter(adapter);
    if (!found)
        return eResultInvalidCall;
    if (GfxFailed(found->mDisplayModeResult))
        return found->mDisplayModeResult;
    out = found->mDisplayMode;
    return eResultOk;
}

bool RecordingSystem::IsHeadless(uint32_t adapter)
{
    const RecordingAdapter* found = FindAdapter(adapter);
    return found && found->mbHeadless;
}

GfxResult RecordingSystem::CheckDeviceFormat(uint32_t adapter, SurfaceFormat /*displayFormat*/, uint32_t usage,
                                             GfxResourceType type, SurfaceFormat format)
{
    const RecordingAdapter* found = FindAdapter(adapter);
    if (!found)
        return eResultInvalidCall;
    return found->CheckFormat(usage, type, format);
}

GfxResult RecordingSystem::CheckDeviceMultiSampleType(uint32_t adapter, SurfaceFormat format, bool /*windowed*/,
                                                      uint32_t type, uint32_t* qualityLevels)
{
    const RecordingAdapter* found = FindAdapter(adapter);
    // The type is used as an array index below, so it is limited to 0 through 16 first.
    if (!found || type > 16)
        return eResultInvalidCall;
    GfxFormatLayout layout;
    // Depth formats pass without a layout lookup; for the others only the lookup's success
    // matters, and the layout itself is dropped.
    bool surfaceFormat = IsGfxDepthFormat(format) || GetGfxFormatLayout(format, layout);
    uint32_t levels = found->mMultisampleLevels[type];
    if (!surfaceFormat || levels == 0)
        return eResultNotAvailable;
    if (qualityLevels)
        *qualityLevels = levels;
    return eResultOk;
}

GfxResult RecordingSystem::CreateDevice(uint32_t adapter, void* window, uint32_t flags, GfxPresentParams& params,
                                        GfxDevice** out)
{
    if (out == nullptr)
        return eResultInvalidCall;
    *out = nullptr;
    const RecordingAdapter* found = FindAdapter(adapter);
    if (!found)
        return eResultInvalidCall;
    // The scripted result is not reset here, so it applies to each call until it is changed. It is
    // returned before the caller's parameters are touched.
    if (GfxFailed(mCreateDeviceResult))
        return mCreateDeviceResult;
    // Written into the caller's own parameters, so the caller sees which window was chosen.
    if (params.mpDeviceWindow == nullptr)
        params.mpDeviceWindow = window;
    // Create fills a RecordingDevice pointer, which cannot be passed as a GfxDevice**, so a local
    // takes it and is converted on assignment.
    RecordingDevice* device = nullptr;
    GfxResult result = RecordingDevice::Create(*found, flags, params, &device);
    *out = device;
    return result;
}
