#include "render/textures/TextureDeviceLink.h"

#include "core/console/ConsoleBase.h"
#include "render/device/RenderDevice.h"
#include "render/resources/Z6RenderResource.h"

namespace TextureDeviceLink {

GfxDevice* GetDevice()
{
    return RenderDevice::sDevice;
}

// Stand-ins until the render device's display set-up owns these settings.
int GetTextureQuality()
{
    return sTextureQualityStandIn;
}

SurfaceFormat GetBumpMapFormat()
{
    return sBumpMapFormatStandIn;
}

bool ReportAllocFailure(GfxResult result, int64_t bytes)
{
    if (result != eResultOutOfMemory && result != eResultOutOfVideoMemory)
        return false;
    ConsolePrintf(0, "Render", "*** D3D allocation of %lld bytes failed.  This is NOT a fatal error.\n",
                  static_cast<long long>(bytes));
    ConsolePrintf(0, "Render", "    Vram usage is currently at %lld bytes\n",
                  static_cast<long long>(Z6RenderResource::GetVramTotal()));
    return true;
}

} // namespace TextureDeviceLink
