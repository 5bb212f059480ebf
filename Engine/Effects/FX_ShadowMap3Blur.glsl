// Softens shadow map 3 before the shadow buffer reads it.
#pragma velmora_effect FX_ShadowMap3Blur
#pragma velmora_ship

#include "include/ShadowMapBlur.glsl"
