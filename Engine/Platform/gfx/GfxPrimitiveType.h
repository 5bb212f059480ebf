#pragma once

#include <cstdint>

// What a draw's vertices or indices form. The numbers are the ones render
// lists and mesh data carry.
enum GfxPrimitiveType : uint32_t {
    ePrimitivePointList = 1,
    ePrimitiveLineList = 2,
    ePrimitiveLineStrip = 3,
    ePrimitiveTriangleList = 4,
    ePrimitiveTriangleStrip = 5,
    ePrimitiveTriangleFan = 6,
};

constexpr bool GfxIsValidPrimitiveType(uint32_t type)
{
    return type >= ePrimitivePointList && type <= ePrimitiveTriangleFan;
}

// Vertices (or indices) that `primitives` primitives of the type use.
constexpr uint32_t GfxVerticesForPrimitives(GfxPrimitiveType type, uint32_t primitives)
{
    if (primitives == 0)
        return 0;
    switch (type) {
    case ePrimitivePointList: return primitives;
    case ePrimitiveLineList: return primitives * 2;
    case ePrimitiveLineStrip: return primitives + 1;
    case ePrimitiveTriangleList: return primitives * 3;
    case ePrimitiveTriangleStrip:
    case ePrimitiveTriangleFan: return primitives + 2;
    }
    return 0;
}

// "PointList", ... "TriangleFan"; "?" for anything else.
const char* GfxPrimitiveTypeName(uint32_t type);
