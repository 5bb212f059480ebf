/*
 * Forwards the texture code's questions to the render device's static state and keeps nothing
 * itself, so an answer follows the current device and settings.
 */
#include "render/textures/TextureDeviceLink.h"

#include "Platform/gfx/GfxSystem.h"
#include "render/device/RenderDevice.h"
#include "render/device/ReportD3DAllocFailure.h"

namespace TextureDeviceLink {

GfxDevice* GetDevice()
{
    return RenderDevice::GetDevice();
}

int GetTextureQuality()
{
    return RenderDevice::State().mTextureQuality;
}

SurfaceFormat GetBumpMapFormat()
{
    return RenderDevice::State().mBumpMapFormat;
}

bool GetDisplayMode(GfxDisplayMode& out)
{
    // The graphics system is tested for null before it is asked; a failed query also falls through
    // to the stored mode.
    if (RenderDevice::State().mD3D &&
        GfxSucceeded(RenderDevice::State().mD3D->GetAdapterDisplayMode(RenderDevice::State().mAdapter, out)))
        return true;
    // Without the graphics system, the mode the device was created in.
    out = RenderDevice::State().mDisplayMode;
    // A zero width or height means no mode; `out` has been overwritten even then.
    return out.mWidth != 0 && out.mHeight != 0;
}

bool IsWindowed()
{
    return RenderDevice::State().mWindowed;
}

void GetGameWindowRect(Rect& out)
{
    RenderDevice::GetGameWindowRect(out);
}

bool ReportAllocFailure(GfxResult result, int64_t bytes)
{
    return ReportD3DAllocFailure(result, bytes);
}

} // namespace TextureDeviceLink
