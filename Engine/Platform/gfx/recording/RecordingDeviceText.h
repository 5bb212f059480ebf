/*
 * Turns pool values, formats, rectangles and clear flags into the short strings used in trace
 * text, and tells the two 32-bit color formats apart from the rest. The functions keep no state.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Platform/gfx/GfxDevice.h"
#include "Platform/image/SurfaceFormat.h"

// What the recording device's files share: how its trace writes values.
namespace recording_device {

inline const char* PoolName(GfxPool pool)
{
    switch (pool) {
    case ePoolDefault: return "Default";
    case ePoolManaged: return "Managed";
    case ePoolSystemMem: return "SystemMem";
    }
    return "?";
}

// Four-character codes as their text, other formats as their number.
inline std::string FormatText(SurfaceFormat format)
{
    uint32_t code = uint32_t(format);
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char c = char((code >> (8 * i)) & 0xFF);
        // Bytes are read lowest first, so 0x31545844 gives "DXT1". A small number such as 21 fails
        // on its first byte and is written as "21".
        if (c < '0' || c > 'Z')
            return std::to_string(code);
        text += c;
    }
    return text;
}

inline std::string RectText(const GfxRect& rect)
{
    return std::to_string(rect.mLeft) + " " + std::to_string(rect.mTop) + " " + std::to_string(rect.mRight) + " " +
           std::to_string(rect.mBottom);
}

inline std::string ClearFlagsText(uint32_t flags)
{
    std::string text;
    auto add = [&](uint32_t bit, const char* name) {
        if (flags & bit) {
            if (!text.empty())
                text += '|';
            text += name;
        }
    };
    add(eClearTarget, "Target");
    add(eClearZBuffer, "ZBuffer");
    add(eClearStencil, "Stencil");
    // Bits other than these three add nothing, so flags holding only such bits also read "0".
    return text.empty() ? "0" : text;
}

inline bool IsColorFormat32(SurfaceFormat format)
{
    return format == eFormatA8R8G8B8 || format == eFormatX8R8G8B8;
}

} // namespace recording_device
