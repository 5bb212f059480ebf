// Softens shadow map 5 before the shadow buffer reads it.
#pragma velmora_effect FX_ShadowMap5Blur
#pragma velmora_ship

#include "include/ShadowMapBlur.glsl"
