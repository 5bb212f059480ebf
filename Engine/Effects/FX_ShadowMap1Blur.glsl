// Softens shadow map 1 before the shadow buffer reads it.
#pragma velmora_effect FX_ShadowMap1Blur
#pragma velmora_ship

#include "include/ShadowMapBlur.glsl"
