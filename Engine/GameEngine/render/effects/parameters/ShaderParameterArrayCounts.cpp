/*
 * Sizes a parameter in bytes by multiplying the size of one element, taken from its type, by an
 * element count that depends on the platform kind for two array ids.
 */
#include "render/effects/parameters/ShaderParameters.h"

namespace {

struct ArrayCounts {
    int32_t mSHParam;
    int32_t mSkinningMatrices;
};

// Per platform kind. Skinning takes 3 float4 registers per bone of
// GetShaderParameterCount.
constexpr ArrayCounts kArrayCounts[kShaderPlatformKindCount] = {
    {8, 66}, // 0
    {8, 66}, // 1
    {8, 66}, // 2
    {8, 66}, // 3
    {8, 66}, // 4
    {8, 66}, // 5
    {8, 66}, // 6
    {8, 84}, // 7
    {1, 66}, // 8
};

uint32_t ElementSize(ShaderParameterType type)
{
    switch (type) {
    case eShaderFloat: return 4;
    case eShaderFloat4: return 16;
    case eShaderFloat4x4: return 64;
    case eShaderTexture: return 4;
    default: return 0;
    }
}

} // namespace

int GetShaderParameterCount(int platformKind)
{
    return platformKind == 7 ? 28 : 22;
}

int GetShaderParameterArrayCount(int id, int platformKind)
{
    // Both indices are checked before the table is read, and the 0 returned here makes
    // ParameterSize 0 as well.
    if (!IsShaderParameterId(id) || platformKind < 0 || platformKind >= kShaderPlatformKindCount)
        return 0;
    if (id == eShaderParam_sSHParam)
        return kArrayCounts[platformKind].mSHParam;
    if (id == eShaderParam_sSkinningMatrices)
        return kArrayCounts[platformKind].mSkinningMatrices;
    return 1;
}

// A float4 array of 84 elements, for example, gives 16 * 84 = 1344 bytes; an unknown id gives 0
// through both factors.
uint32_t ParameterSize(int id, int platformKind)
{
    return ElementSize(GetShaderParameterType(id)) * uint32_t(GetShaderParameterArrayCount(id, platformKind));
}
