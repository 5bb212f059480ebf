#include "render/effects/parameters/ShaderParameterGroups.h"

namespace {

using R = Z6EffectParameters::Range;

// Inclusive id ranges, by parameter block slot.
constexpr Z6EffectParameters kGroups[kParameterGroupCount] = {
    // 0 matrices and camera
    {R{49, 56}, R{82, 86}, R{91, 95}, R{180, 180}, R{191, 192}},
    // 1 skinning
    {R{228, 228}},
    // 2 material
    {R{48, 48}, R{168, 179}, R{181, 183}, R{185, 185}, R{190, 190}, R{217, 218}},
    // 3 textures
    {R{81, 81}, R{87, 90}, R{104, 117}, R{119, 119}, R{121, 125}, R{144, 144}, R{167, 167}},
    // 4 lights
    {R{0, 5}, R{10, 31}, R{184, 184}, R{227, 227}},
    // 5 directional shadows
    {R{32, 47}, R{57, 72}, R{136, 143}},
    // 6 spot lights
    {R{6, 9}, R{73, 80}, R{96, 103}, R{158, 162}},
    // 7 screen space (post passes)
    {R{118, 118}, R{120, 120}, R{126, 135}, R{145, 157}, R{163, 164}, R{186, 189}, R{193, 216}, R{219, 226}},
};

// Shadow light k: its intensity, direction, matrix, view matrix and shadow map.
constexpr Z6EffectParameters ShadowLight(int k)
{
    return {R{32 + k, 32 + k}, R{40 + k, 40 + k}, R{57 + k, 57 + k}, R{65 + k, 65 + k}, R{136 + k, 136 + k}};
}

constexpr Z6EffectParameters kSubGroups[kParameterSubGroupCount] = {
    // screen-space constants
    {R{201, 216}},
    // screen-space textures
    {R{118, 118}, R{120, 120}, R{126, 135}, R{145, 157}, R{163, 164}},
    // depth of field
    {R{186, 189}},
    // light constants
    {R{0, 5}, R{10, 12}, R{15, 23}},
    // light 0
    {R{13, 13}, R{15, 16}},
    // light 1
    {R{14, 14}, R{17, 18}},
    // spherical harmonics
    {R{227, 227}},
    // shadow lights 0-7
    ShadowLight(0),
    ShadowLight(1),
    ShadowLight(2),
    ShadowLight(3),
    ShadowLight(4),
    ShadowLight(5),
    ShadowLight(6),
    ShadowLight(7),
    // specular
    {R{170, 171}},
    // environment map axes
    {R{85, 86}},
    // anti-aliasing constants
    {R{213, 216}},
};

constexpr Z6EffectParameters kNone;

} // namespace

const Z6EffectParameters& GetParameterGroup(int group)
{
    return group >= 0 && group < kParameterGroupCount ? kGroups[group] : kNone;
}

const Z6EffectParameters& GetParameterSubGroup(int subGroup)
{
    return subGroup >= 0 && subGroup < kParameterSubGroupCount ? kSubGroups[subGroup] : kNone;
}

uint32_t GroupsUsed(const Z6EffectParameters& parameters)
{
    uint32_t used = 0;
    for (int group = 0; group < kParameterGroupCount; ++group)
        if (parameters.Intersects(kGroups[group]))
            used |= 1u << group;
    return used;
}
