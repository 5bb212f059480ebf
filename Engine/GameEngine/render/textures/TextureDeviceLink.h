#pragma once

#include <cstdint>

#include "Platform/gfx/GfxResult.h"
#include "Platform/image/SurfaceFormat.h"

class GfxDevice;

// What textures take from the render device: the device, the texture-quality
// setting (top levels skipped at load), the bump-map format, and the report
// that frees memory after a failed allocation. Kept to one place so that the
// texture code does not reach into the device's statics everywhere.
namespace TextureDeviceLink {
// Until the render device's display set-up owns them.
inline int sTextureQualityStandIn = 0;
inline SurfaceFormat sBumpMapFormatStandIn = eFormatX8R8G8B8;
GfxDevice* GetDevice();
int GetTextureQuality();
SurfaceFormat GetBumpMapFormat();
// True when memory was freed and the allocation may be tried again.
bool ReportAllocFailure(GfxResult result, int64_t bytes);
} // namespace TextureDeviceLink
