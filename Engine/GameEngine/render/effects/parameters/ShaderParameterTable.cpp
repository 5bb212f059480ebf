/*
 * Expands the parameter list into rows indexed by id, so a lookup by id is one bounds-checked read
 * while a lookup by name scans the rows.
 */
#include "render/effects/parameters/ShaderParameters.h"

namespace {

struct ShaderParameterRow {
    const char* mName;
    ShaderParameterType mType;
};

constexpr ShaderParameterRow kRows[] = {
#define VELMORA_SHADER_PARAMETER(name, type) {#name, type},
#include "render/effects/parameters/ShaderParameterTable.inc"
#undef VELMORA_SHADER_PARAMETER
};
// IsShaderParameterId checks against this constant alone, so a shorter table would be read past
// its end.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kShaderParameterCount);

constexpr std::string_view kSamplerPrefix = "Sampler_";

// Both bounds are inclusive, and the lowest matching id wins if a name occurs twice.
int FindIn(std::string_view name, int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (name == kRows[id].mName)
            return id;
    return -1;
}

} // namespace

const char* GetShaderParameterName(int id)
{
    return IsShaderParameterId(id) ? kRows[id].mName : nullptr;
}

ShaderParameterType GetShaderParameterType(int id)
{
    return IsShaderParameterId(id) ? kRows[id].mType : eShaderUnknown;
}

int FindParameterId(std::string_view name)
{
    if (name.starts_with(kSamplerPrefix)) {
        const int id = FindIn(name.substr(kSamplerPrefix.size()), kFirstTextureParameter, kLastTextureParameter);
        if (id >= 0)
            return id;
    }
    return FindIn(name, 0, kShaderParameterCount - 1);
}
