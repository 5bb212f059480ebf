#pragma once

#include <string>

// Whether the OpenGL device offers anisotropic filtering in its caps. On a
// software rasteriser every extra tap is processor time on every pixel of
// every pass that reads a texture (the after effects read whole targets), for
// a picture the player barely tells apart: there the device offers none, so
// the renderer's own rule picks linear filters. The setting forces either
// way: VELMORA_ANISOTROPIC_FILTERING=1 offers it wherever the driver has it,
// =0 never does.
namespace GLAnisotropy {

constexpr const char* kSettingName = "VELMORA_ANISOTROPIC_FILTERING";

enum class Setting { eAutomatic, eOn, eOff };

// "1" on, "0" off; unset or empty automatic. Any other text is automatic
// too, and `known` (when given) is then false.
Setting ReadSetting(const char* value, bool* known = nullptr);
// The setting as the environment holds it now; the first value it does not
// know gets one "Render" line.
Setting CurrentSetting();
// Mesa's llvmpipe, softpipe and swrast, by the driver's GL_RENDERER text.
bool IsSoftwareRasteriser(const std::string& renderer);
// Whether the device offers anisotropic filtering: never where the driver
// lacks it, else as the setting says, and automatically everywhere but on a
// software rasteriser.
bool Offered(bool driverHasIt, const std::string& renderer, Setting setting);

} // namespace GLAnisotropy
