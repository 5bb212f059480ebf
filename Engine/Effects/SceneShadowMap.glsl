// A caster drawn into its shadow map.
#pragma velmora_effect SceneShadowMap
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/ShadowMapCaster.glsl"
