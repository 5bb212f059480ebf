#pragma once

#include <cstdint>

// One attribute of a vertex declaration: 8 bytes laid out as below, so a
// declaration's elements can be hashed and compared as bytes. A declaration
// is an array of elements ended by kGfxVertexElementEnd.
struct GfxVertexElement {
    uint16_t mStream; // 0..kGfxMaxStreams-1; 0xFF in the end marker
    uint16_t mOffset; // bytes from the start of the stream's vertex
    uint8_t mType;    // GfxDeclType
    uint8_t mMethod;  // always 0 (plain)
    uint8_t mUsage;   // GfxDeclUsage
    uint8_t mUsageIndex;

    bool operator==(const GfxVertexElement&) const = default;
};
static_assert(sizeof(GfxVertexElement) == 8);

enum GfxDeclType : uint8_t {
    eDeclFloat1,
    eDeclFloat2,
    eDeclFloat3,
    eDeclFloat4,
    eDeclColor, // 4 bytes B, G, R, A read as 0..1 in R, G, B, A order
    eDeclUByte4,
    eDeclShort2,
    eDeclShort4,
    eDeclUByte4N,
    eDeclShort2N, // signed 16-bit / 32767
    eDeclShort4N,
    eDeclUShort2N, // unsigned 16-bit / 65535
    eDeclUShort4N,
    eDeclTypeCount,
    eDeclUnused = 0xFF, // the end marker's type; no attribute
};

// What an attribute means to the shaders: vertex shaders read an attribute by
// (usage, usage index), whatever stream and offset it comes from.
enum GfxDeclUsage : uint8_t {
    eDeclUsagePosition,
    eDeclUsageBlendWeight,
    eDeclUsageBlendIndices,
    eDeclUsageNormal,
    eDeclUsageTexCoord,
    eDeclUsageTangent,
    eDeclUsageBinormal,
    eDeclUsageColor,
    eDeclUsageCount
};

constexpr uint32_t kGfxMaxStreams = 16;
// At most this many elements before the end marker.
constexpr uint32_t kGfxMaxVertexElements = 64;

constexpr GfxVertexElement kGfxVertexElementEnd = {0xFF, 0, eDeclUnused, 0, 0, 0};

// Bytes one attribute of the type takes; 0 for eDeclUnused or a bad type.
uint32_t GfxDeclTypeSize(uint32_t type);

// The fixed-function vertex formats of user-memory draws (SetFVF): the bits
// name what each vertex holds, in this order: position (3 floats), diffuse
// colour (4 bytes, as eDeclColor), texture coordinates (2 floats per set).
enum GfxVertexFormat : uint32_t {
    eVertexFormatPosition = 1 << 0,
    eVertexFormatDiffuse = 1 << 1,
    eVertexFormatTex1 = 1 << 2,
};

// Bytes per vertex of a vertex format; 0 when it holds bits not listed above.
uint32_t GfxVertexFormatSize(uint32_t format);
