#pragma once

#include <cstdint>

#include "Platform/gfx/GfxResult.h"
#include "Platform/image/SurfaceFormat.h"

class GfxDevice;
struct GfxDisplayMode;
struct Rect;

// What textures take from the render device: the device, the texture-quality
// setting (top levels skipped at load), the bump-map format, and the report
// that frees memory after a failed allocation. Kept to one place so that the
// texture code does not reach into the device's statics everywhere.
namespace TextureDeviceLink {
GfxDevice* GetDevice();
int GetTextureQuality();
SurfaceFormat GetBumpMapFormat();
// The adapter's current display mode (the size of the device's front buffer);
// false when there is none to read.
bool GetDisplayMode(GfxDisplayMode& out);
bool IsWindowed();
// The game window's client area; the devices keep the window's last image at
// the front buffer's origin, so these are its coordinates there.
void GetGameWindowRect(Rect& out);
// True when memory was freed and the allocation may be tried again.
bool ReportAllocFailure(GfxResult result, int64_t bytes);
} // namespace TextureDeviceLink
