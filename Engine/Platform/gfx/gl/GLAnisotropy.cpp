/*
 * Decides whether anisotropic filtering is offered, from the driver's ability, the renderer's name
 * and an environment variable. CurrentSetting reads the variable through ReadSetting, and Offered
 * weighs the result against the other two.
 */
#include "Platform/gfx/gl/GLAnisotropy.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/console/ConsoleBase.h"

namespace GLAnisotropy {

Setting ReadSetting(const char* value, bool* known)
{
    if (known)
        *known = true;
    if (value == nullptr || value[0] == '\0')
        return Setting::eAutomatic;
    // The whole text must match: "01" or "true" counts as unknown.
    if (std::strcmp(value, "1") == 0)
        return Setting::eOn;
    if (std::strcmp(value, "0") == 0)
        return Setting::eOff;
    if (known)
        *known = false;
    return Setting::eAutomatic;
}

Setting CurrentSetting()
{
    const char* value = std::getenv(kSettingName);
    bool known = true;
    const Setting setting = ReadSetting(value, &known);
    // Every device reads it (the adapter's probe too): one line is enough.
    static bool sbWarned = false;
    // An unset variable counts as known, so `value` is not null when it is printed.
    if (!known && !sbWarned) {
        sbWarned = true;
        ConsolePrintf(0, "Render",
                      "%s=\"%s\" is neither 1 nor 0: anisotropic filtering is chosen as if it were unset\n",
                      kSettingName, value);
    }
    return setting;
}

bool IsSoftwareRasteriser(const std::string& renderer)
{
    std::string lower(renderer);
    // The lambda takes unsigned char because tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(name) != std::string::npos)
            return true;
    return false;
}

bool Offered(bool driverHasIt, const std::string& renderer, Setting setting)
{
    // A missing driver feature outweighs eOn, so the setting can't force what the driver lacks.
    if (!driverHasIt || setting == Setting::eOff)
        return false;
    return setting == Setting::eOn || !IsSoftwareRasteriser(renderer);
}

} // namespace GLAnisotropy
