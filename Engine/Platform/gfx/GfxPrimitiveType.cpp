/*
 * Names a primitive type, checking the range first because the numbers start at 1, not 0.
 */
#include "Platform/gfx/GfxPrimitiveType.h"

const char* GfxPrimitiveTypeName(uint32_t type)
{
    static constexpr const char* kNames[] = {"PointList",    "LineList",      "LineStrip",
                                             "TriangleList", "TriangleStrip", "TriangleFan"};
    return GfxIsValidPrimitiveType(type) ? kNames[type - 1] : "?";
}
