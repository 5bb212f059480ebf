// Softens shadow map 2 before the shadow buffer reads it.
#pragma velmora_effect FX_ShadowMap2Blur
#pragma velmora_ship

#include "include/ShadowMapBlur.glsl"
