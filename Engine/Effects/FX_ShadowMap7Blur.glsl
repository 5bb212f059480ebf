// Softens shadow map 7 before the shadow buffer reads it.
#pragma velmora_effect FX_ShadowMap7Blur
#pragma velmora_ship

#include "include/ShadowMapBlur.glsl"
