/*
 * Translates between format codes and their text names with one static table, searched from the
 * top in both directions. Since a code and a name each appear in one row, a name returned by
 * GetSurfaceFormatName gives the same code back through FindSurfaceFormat.
 */
#include "Platform/image/SurfaceFormatName.h"

#include <strings.h>

namespace {

struct NamedFormat {
    SurfaceFormat mFormat;
    const char* mName;
};

// A new enumerator needs a row here, or it has no name and cannot be found by one. eFormatUnknown
// has no row, so its name is null. Some names are not the enumerator's spelling:
// eFormatD16Lockable is D16_LOCKABLE, and D16Lockable finds nothing.
constexpr NamedFormat kNames[] = {
    {eFormatR8G8B8, "R8G8B8"},
    {eFormatA8R8G8B8, "A8R8G8B8"},
    {eFormatX8R8G8B8, "X8R8G8B8"},
    {eFormatR5G6B5, "R5G6B5"},
    {eFormatX1R5G5B5, "X1R5G5B5"},
    {eFormatA1R5G5B5, "A1R5G5B5"},
    {eFormatA4R4G4B4, "A4R4G4B4"},
    {eFormatR3G3B2, "R3G3B2"},
    {eFormatA8, "A8"},
    {eFormatA8R3G3B2, "A8R3G3B2"},
    {eFormatX4R4G4B4, "X4R4G4B4"},
    {eFormatA2B10G10R10, "A2B10G10R10"},
    {eFormatA8B8G8R8, "A8B8G8R8"},
    {eFormatX8B8G8R8, "X8B8G8R8"},
    {eFormatG16R16, "G16R16"},
    {eFormatA2R10G10B10, "A2R10G10B10"},
    {eFormatA16B16G16R16, "A16B16G16R16"},
    {eFormatA8P8, "A8P8"},
    {eFormatP8, "P8"},
    {eFormatL8, "L8"},
    {eFormatA8L8, "A8L8"},
    {eFormatA4L4, "A4L4"},
    {eFormatV8U8, "V8U8"},
    {eFormatL6V5U5, "L6V5U5"},
    {eFormatX8L8V8U8, "X8L8V8U8"},
    {eFormatQ8W8V8U8, "Q8W8V8U8"},
    {eFormatV16U16, "V16U16"},
    {eFormatA2W10V10U10, "A2W10V10U10"},
    {eFormatD16Lockable, "D16_LOCKABLE"},
    {eFormatD32, "D32"},
    {eFormatD15S1, "D15S1"},
    {eFormatD24S8, "D24S8"},
    {eFormatD24X8, "D24X8"},
    {eFormatD24X4S4, "D24X4S4"},
    {eFormatD16, "D16"},
    {eFormatL16, "L16"},
    {eFormatD32FLockable, "D32F_LOCKABLE"},
    {eFormatD24FS8, "D24FS8"},
    {eFormatD32Lockable, "D32_LOCKABLE"},
    {eFormatS8Lockable, "S8_LOCKABLE"},
    {eFormatVertexData, "VERTEXDATA"},
    {eFormatIndex16, "INDEX16"},
    {eFormatIndex32, "INDEX32"},
    {eFormatQ16W16V16U16, "Q16W16V16U16"},
    {eFormatR16F, "R16F"},
    {eFormatG16R16F, "G16R16F"},
    {eFormatA16B16G16R16F, "A16B16G16R16F"},
    {eFormatR32F, "R32F"},
    {eFormatG32R32F, "G32R32F"},
    {eFormatA32B32G32R32F, "A32B32G32R32F"},
    {eFormatCxV8U8, "CxV8U8"},
    {eFormatDXT1, "DXT1"},
    {eFormatDXT2, "DXT2"},
    {eFormatDXT3, "DXT3"},
    {eFormatDXT4, "DXT4"},
    {eFormatDXT5, "DXT5"},
    {eFormatUYVY, "UYVY"},
    {eFormatYUY2, "YUY2"},
    {eFormatR8G8_B8G8, "R8G8_B8G8"},
    {eFormatG8R8_G8B8, "G8R8_G8B8"},
    {eFormatMulti2ARGB8, "MULTI2_ARGB8"},
    {eFormatYV12, "YV12"},
    {eFormatIA44, "IA44"},
    {eFormatAI44, "AI44"},
};

} // namespace

// The text is a string literal, so callers may keep the pointer and must not free it. The null for
// other codes has to be tested before printing, as FormatName in ImageFromDds.cpp does.
const char* GetSurfaceFormatName(SurfaceFormat format)
{
    for (const NamedFormat& named : kNames) {
        if (named.mFormat == format)
            return named.mName;
    }
    return nullptr;
}

SurfaceFormat FindSurfaceFormat(const char* name)
{
    if (!name)
        return eFormatUnknown;
    for (const NamedFormat& named : kNames) {
        // Compares whole names: dxt5 finds eFormatDXT5, while DXT finds nothing.
        if (strcasecmp(named.mName, name) == 0)
            return named.mFormat;
    }
    return eFormatUnknown;
}
