#pragma once

#include <cstdint>
#include <string_view>

// Shader constants and textures are addressed by a fixed parameter id, never
// by name at draw time: an effect binary stores per pass which ids its shaders
// use and at which register or sampler stage each lives, and the parameter
// blocks write their values by id. The table is constant data, so nothing has
// to fill it before use.

// The type of a parameter's elements.
enum ShaderParameterType : int32_t {
    eShaderUnknown = 0,
    eShaderFloat = 1,    // 4 bytes, one register
    eShaderFloat4 = 2,   // 16 bytes, one register
    eShaderFloat4x4 = 3, // 64 bytes, four registers
    eShaderTexture = 4,  // 4 bytes, bound to a sampler stage instead of a register
};

enum ShaderParameterId : int32_t {
#define VELMORA_SHADER_PARAMETER(name, type) eShaderParam_##name,
#include "render/effects/parameters/ShaderParameterTable.inc"
#undef VELMORA_SHADER_PARAMETER
};

constexpr int kShaderParameterCount = 229;
static_assert(eShaderParam_sSkinningMatrices + 1 == kShaderParameterCount);

// The texture parameters are exactly these ids; every other id is a constant.
constexpr int kFirstTextureParameter = eShaderParam_sDiffuseMap;
constexpr int kLastTextureParameter = eShaderParam_sVelocityMapPrev;
static_assert(kFirstTextureParameter == 107 && kLastTextureParameter == 164);

// The shader platform kinds of an effect variant (0-8); they decide the
// element counts of the two array parameters.
constexpr int kShaderPlatformKindCount = 9;

constexpr bool IsShaderParameterId(int id)
{
    return id >= 0 && id < kShaderParameterCount;
}
constexpr bool IsTextureParameter(int id)
{
    return id >= kFirstTextureParameter && id <= kLastTextureParameter;
}

// The shader variable name of an id; null for an id outside the table.
const char* GetShaderParameterName(int id);
// The element type of an id; eShaderUnknown for an id outside the table.
ShaderParameterType GetShaderParameterType(int id);

// The bones a platform kind's skinning matrices hold: 28 for kind 7, 22 for
// every other kind (unknown kinds included).
int GetShaderParameterCount(int platformKind);
// Elements of an id for a platform kind: sSHParam 8 (kind 8: 1),
// sSkinningMatrices 66 (kind 7: 84), every other id 1. Ids and kinds come from
// effect files, so either outside its table gives 0.
int GetShaderParameterArrayCount(int id, int platformKind);
// Bytes of an id: its element size times its element count; 0 when either is unknown.
uint32_t ParameterSize(int id, int platformKind);
// The consecutive float4 constant registers an id occupies.
inline uint32_t ParameterRegisterCount(int id, int platformKind)
{
    return (ParameterSize(id, platformKind) + 15) / 16;
}

// The id of a shader variable name (case-sensitive), or -1. A name starting
// with "Sampler_" is first looked for without the prefix among the texture
// ids, then, like every other name, as a whole among all ids.
int FindParameterId(std::string_view name);
