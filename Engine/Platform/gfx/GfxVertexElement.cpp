/*
 * Computes the byte sizes of vertex attributes and of whole fixed-function vertices.
 */
#include "Platform/gfx/GfxVertexElement.h"

uint32_t GfxDeclTypeSize(uint32_t type)
{
    // In GfxDeclType order; the end marker's 0xFF fails the range test and gives 0.
    static constexpr uint8_t kSizes[eDeclTypeCount] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8};
    return type < eDeclTypeCount ? kSizes[type] : 0;
}

uint32_t GfxVertexFormatSize(uint32_t format)
{
    constexpr uint32_t known = eVertexFormatPosition | eVertexFormatDiffuse | eVertexFormatTex1;
    if ((format & ~known) != 0)
        return 0;
    uint32_t size = 0;
    if (format & eVertexFormatPosition)
        size += 12;
    if (format & eVertexFormatDiffuse)
        size += 4;
    if (format & eVertexFormatTex1)
        size += 8;
    // Position, diffuse and one texture set make 12 + 4 + 8 = 24.
    return size;
}
