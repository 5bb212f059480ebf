// A caster drawn into its shadow map for soft shadows: the soft buffers read
// the depth squared beside the depth.
#pragma velmora_effect SceneSoftShadowMap
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/ShadowMapCaster.glsl"
