#include "render/textures/TextureDeviceLink.h"

#include "Platform/gfx/GfxSystem.h"
#include "render/device/RenderDevice.h"
#include "render/device/ReportD3DAllocFailure.h"

namespace TextureDeviceLink {

GfxDevice* GetDevice()
{
    return RenderDevice::sDevice;
}

int GetTextureQuality()
{
    return RenderDevice::sTextureQuality;
}

SurfaceFormat GetBumpMapFormat()
{
    return RenderDevice::sBumpMapFormat;
}

bool GetDisplayMode(GfxDisplayMode& out)
{
    if (RenderDevice::sD3D && GfxSucceeded(RenderDevice::sD3D->GetAdapterDisplayMode(RenderDevice::sAdapter, out)))
        return true;
    // Without the graphics system, the mode the device was created in.
    out = RenderDevice::sDisplayMode;
    return out.mWidth != 0 && out.mHeight != 0;
}

bool IsWindowed()
{
    return RenderDevice::sWindowed;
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
