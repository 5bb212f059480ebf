#pragma once

#include <cstdint>

#include "render/effects/parameters/Z6EffectParameters.h"

// Group k holds the parameters that the parameter block in slot k of a render
// instance is responsible for; a pass applies only the blocks of the groups
// its parameters touch.
enum ShaderParameterGroup : int {
    eParameterGroupMatrices = 0,
    eParameterGroupSkinning = 1,
    eParameterGroupMaterial = 2,
    eParameterGroupTextures = 3,
    eParameterGroupLights = 4,
    eParameterGroupShadows = 5,
    eParameterGroupSpotLights = 6,
    eParameterGroupScreenSpace = 7,
};
constexpr int kParameterGroupCount = 8;

// Parts of the groups that let a block skip work for parameters a pass does not use.
enum ShaderParameterSubGroup : int {
    eSubGroupScreenSpaceConstants,
    eSubGroupScreenSpaceTextures,
    eSubGroupDepthOfField,
    eSubGroupLightConstants,
    eSubGroupLight0,
    eSubGroupLight1,
    eSubGroupSphericalHarmonics,
    eSubGroupShadowLight0, // shadow light k is eSubGroupShadowLight0 + k, k = 0-7
    eSubGroupSpecular = eSubGroupShadowLight0 + 8,
    eSubGroupEnvMapAxes,
    eSubGroupAntiAliasConstants,
};
constexpr int kParameterSubGroupCount = eSubGroupAntiAliasConstants + 1;

// The ids of a group or sub-group; the empty set for an index outside the tables.
const Z6EffectParameters& GetParameterGroup(int group);
const Z6EffectParameters& GetParameterSubGroup(int subGroup);

// Bit k set when `parameters` shares an id with group k. A pass's needed
// interface is exactly this value for its parameters.
uint32_t GroupsUsed(const Z6EffectParameters& parameters);
