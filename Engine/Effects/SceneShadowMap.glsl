// A caster drawn into its shadow map.
#pragma velmora_effect SceneShadowMap
#pragma velmora_ship
#pragma velmora_ship _SKN
// The nearest caster surface is the one kept, written as it is.
#pragma velmora_state ZEnable 1 ZWrite 1 AlphaBlendEnable 0 ColorWriteMask 15

#include "include/ShadowMapCaster.glsl"
