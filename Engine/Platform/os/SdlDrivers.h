#pragma once

// SDL's video drivers that show nothing on a screen: the dummy and the
// offscreen driver. A window made with them never gets the focus, and no
// message box can be shown.
namespace SdlDrivers {

// Whether a video driver name (SDL_GetCurrentVideoDriver, SDL_VIDEODRIVER)
// is a headless one; false for null.
bool IsHeadless(const char* videoDriver);

} // namespace SdlDrivers
